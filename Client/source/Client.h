#pragma once

#include <cstdint>

#include "Common/EntityRecord.h"
#include "Common/PlayerState.h"
#include "Common/TesIClient.h"
#include "Common/ViewSetup.h"

class Variable;

// The one client object: shows the local player's view each frame from the state the game
// hands it, smoothed between recorded states while a demo plays, with view bob, the offsets
// of steps, crouching and landings, and the sounds of the player's events.
class Client final : public TesIClient {
 public:
  static const int32_t kMaxEntities = 2048;
  static const int kPlayerSounds = 20;
  static const int kVariables = 5;

  Client() = default;
  ~Client() = default;

  int32_t GetVersion() override;
  void Init(bool remote) override;
  void Shutdown() override;
  void Frame(int32_t timeMs) override;

  // Whether Init ran without a Shutdown after it.
  bool Initialised() const { return initialised; }

  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

 private:
  void CreateVariables();
  void DeleteVariables();
  void CopyMapEntities();
  void LoadMapSounds();
  void ReleaseMapSounds();
  void LoadPlayerSounds();
  void ReleasePlayerSounds();
  void Interpolate();
  void Blend(float f);
  void ViewOffsets();
  void PlayEvents();
  void PlayEvent(const PlayerEvent& event);
  void Play(int channel, int handle, const Vec3* position = nullptr);
  float Var(const char* name) const;

  EntityRecord entities[kMaxEntities] = {};
  int32_t numMapEntities = 0;
  EntityRecord* entityChain = nullptr;
  ViewSetup view = {};
  PlayerState state = {};
  PlayerState prevState = {};
  PlayerState nextState = {};
  int32_t playerSounds[kPlayerSounds] = {};
  int32_t interpState = 0;
  int32_t interpTime = 0;
  bool remote = false;
  int32_t frameMsec = 0;
  int32_t clientTime = 0;
  int32_t stepTime = 0;
  int32_t duckTime = 0;
  int32_t landTime = 0;
  float stepChange = 0.0f;
  float duckChange = 0.0f;
  float landChange = 0.0f;
  // The variables this client made and registered, kept across an Init without a Shutdown.
  Variable* created[kVariables] = {};
  bool initialised = false;
  uint32_t initCount = 0;
};

// The object CreateClient made; null when there is none.
extern Client* pClient;
