#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Common/Dll.h"
#include "Common/EntityRecord.h"
#include "Common/PlayerState.h"
#include "Common/TesIClient.h"
#include "Common/TesIGame.h"
#include "Common/TesIServer.h"
#include "Common/TesISound.h"
#include "Common/UserCmd.h"
#include "Common/ViewSetup.h"

// The game's side of the server and client libraries: map records handed out from a list,
// the command the test sets, and a log of every entity linked and unlinked. GetPlayerState
// copies the state of the entity linked last with a client and empties its events, as the
// game does; a test may hook it to act inside the client's frame.
class FakeGame final : public TesIGame {
 public:
  int GetVersion() override { return 1; }
  int Init() override { return 1; }
  int Shutdown() override { return 1; }
  int Frame() override { return 1; }
  void OnInputEvent(InputEvent*) override {}
  void ClearUserCmd(int clientNum) override;
  void GetUserCmd(UserCmd* out) override { *out = cmd; }
  void GetPlayerState(PlayerState* ps) override;
  void LinkEntity(EntityRecord* ent) override;
  void UnlinkEntity(EntityRecord* ent) override { unlinked.push_back(ent); }
  void ClearLinkedEntities() override {}
  void GetMapList(const char* const** names, int* count) override;
  void GetMapEntities(EntityRecord* entities, int* num) override;
  void EntitiesInBox(const Vec3*, const Box3*, EntityRecord** list, int* count, int max) override;
  void RenderView(ViewSetup* view) override;
  void QueueCommand(const char*, const char*) override {}

  // A map record with its strings kept here; returns its index in records.
  int AddRecord(int type, Vec3 origin, float yaw = 0.0f, int spawnflags = 0, const char* targetname = "",
                const char* target = "", const char* noise = "", float wait = 0.0f, float random = 0.0f);

  UserCmd cmd{};
  std::vector<EntityRecord> records;
  int handOut = -1;  // when >= 0, the count GetMapEntities reports instead of records.size()
  std::vector<int> clearedCmds;
  std::vector<EntityRecord*> linked;
  std::vector<EntityRecord*> unlinked;
  int boxQueries = 0;
  EntityRecord* player = nullptr;  // the client entity linked last
  std::vector<PlayerState> states;  // what GetPlayerState handed out, in order
  std::vector<ViewSetup> views;     // what RenderView received, in order
  std::vector<PlayerState> script;  // when not empty, GetPlayerState hands these out in turn
  size_t nextScripted = 0;
  void (*onGetPlayerState)(void* context) = nullptr;
  void* hookContext = nullptr;

 private:
  std::deque<std::string> strings;  // never moved once kept
  const char* Keep(const char* text);
};

// A sound layer that names its samples by handle and logs what is played and released.
class FakeSound final : public TesISound {
 public:
  struct Played {
    bool positioned;
    Vec3 position;
    int channel;
    int handle;
  };

  int GetVersion() override { return 1; }
  int Init() override { return 1; }
  int Shutdown() override { return 1; }
  void SetMinMaxDistance(int, float, float) override {}
  void SetVolume(int, int) override {}
  int FindSample(const char* name) override;
  int LoadSample(const char* name, uint32_t mode) override;
  void FreeSample(int) override {}
  void ReleaseSample(int handle) override { released.push_back(handle); }
  void Play(const Vec3* position, int channel, int handle) override;
  void SetListener(const Vec3*, const Vec3*, const Vec3*) override {}
  void FreeAllSamples() override {}

  // The name of a handle; "" for one never given out.
  std::string Name(int handle) const;

  std::vector<std::string> names;  // by handle
  std::vector<uint32_t> modes;     // of each LoadSample, in order
  std::vector<std::string> loads;  // names of each LoadSample, in order
  std::vector<Played> played;
  std::vector<int> released;
};

// A library loaded by name with its Create and Delete functions.
template <typename Create, typename Delete>
struct LoadedLibrary {
  bool Load(const char* name, const char* createName, const char* deleteName);
  void Free();

  DllHandle dll = nullptr;
  Create create = nullptr;
  Delete destroy = nullptr;
};

// Named events for messages.
const char* EventName(int id);
