#pragma once

#include "Common/TesIModule.h"

class Box3;
struct EntityRecord;
struct InputEvent;
struct PlayerState;
struct UserCmd;
struct Vec3;
struct ViewSetup;

// The game: the shell of play that the main loop drives once per frame, and the services the
// ui, server and client libraries call back (from ClearUserCmd on). Slot order is shared by
// every deliverable.
class TesIGame : public TesIModule {
 public:
  int GetType() override { return TES_MODULE_GAME; }
  int GetVersion() override = 0;
  virtual int Init() = 0;
  virtual int Shutdown() = 0;
  // 1 go on, 0 quit, 2 restart the video.
  virtual int Frame() = 0;
  virtual void OnInputEvent(InputEvent* event) = 0;
  virtual void ClearUserCmd(int clientNum) = 0;
  virtual void GetUserCmd(UserCmd* cmd) = 0;
  virtual void GetPlayerState(PlayerState* ps) = 0;
  virtual void LinkEntity(EntityRecord* ent) = 0;
  virtual void UnlinkEntity(EntityRecord* ent) = 0;
  virtual void ClearLinkedEntities() = 0;
  // The map names, owned by the game and valid until its Shutdown.
  virtual void GetMapList(const char* const** names, int* count) = 0;
  // Copies every record of the map; the caller has room for all of them (at most 2016).
  virtual void GetMapEntities(EntityRecord* entities, int* num) = 0;
  // The linked entities found in bounds (relative to origin), at most max of them.
  virtual void EntitiesInBox(const Vec3* origin, const Box3* bounds, EntityRecord** list, int* count,
                             int max) = 0;
  virtual void RenderView(ViewSetup* view) = 0;
  // Runs the command at the end of the frame; args may be null.
  virtual void QueueCommand(const char* name, const char* args) = 0;

 protected:
  ~TesIGame() = default;
};
