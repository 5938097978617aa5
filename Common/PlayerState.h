#pragma once

#include <cstdint>

#include "Common/TraceResult.h"
#include "Common/Vec3.h"

struct EntityRecord;

// Event ids of a player's event ring; 0 is no event.
enum PlayerEventId {
  TES_EV_SOUND = 16,
  TES_EV_STEP = 128,
  TES_EV_DUCK_DOWN = 129,
  TES_EV_DUCK_UP = 130,
  TES_EV_JUMP = 131,
  TES_EV_FALLING = 132,
  TES_EV_FOOTSTEP = 134,
  TES_EV_FOOTSTEP_METAL = 135,
  TES_EV_FOOTSPLASH = 136,
  TES_EV_FOOTWADE = 137,
  TES_EV_WATER_ENTER = 138,
  TES_EV_WATER_LEAVE = 139,
  TES_EV_WATER_UNDER = 140,
  TES_EV_WATER_CLEAR = 141,
  TES_EV_LAND = 144,
  TES_EV_FALL_MEDIUM = 145,
  TES_EV_FALL_FAR = 146,
  TES_EV_GLOBAL_SOUND = 147,
  TES_EV_GLOBAL_SOUND2 = 148,
};

// Movement flags of a player.
enum PlayerMoveFlags {
  TES_PMF_JUMP_HELD = 1,
  TES_PMF_DUCKED = 2,
};

// Something that happened to a player during a move, for the client's sounds and view.
struct PlayerEvent {
  int32_t id;  // PlayerEventId
  Vec3 origin;  // (0, 0, 0) for events without a place
  float param1;
  int32_t param1Int;  // param1 rounded to the nearest, ties to even
  float param2;
  int32_t param2Int;
};

static_assert(sizeof(PlayerEvent) == 32, "PlayerEvent is 32 bytes in every deliverable");

enum { TES_PLAYER_EVENTS = 8 };

// The complete movement state of one player. The server keeps one in each client record; the
// game reads the local player's in place and hands copies to the client. Every deliverable
// compiles this definition; it never goes to a file as it is.
struct PlayerState {
  EntityRecord* entity;  // the player's entity in the server's table
  PlayerEvent events[TES_PLAYER_EVENTS];
  int32_t eventCount;  // events since the ring was emptied; the next goes to slot count mod 8
  int32_t commandTime;  // milliseconds: time of the last command applied
  int32_t pmFlags;      // PlayerMoveFlags
  bool groundPlane;
  TraceResult groundTrace;  // the last downward trace that found walkable ground
  int32_t waterLevel;       // 0 dry to 3 head under
  int32_t previousWaterLevel;
  int32_t bobCycle;  // 0 to 255
  float xySpeed;
  float speedLimit;
  Vec3 origin;
  Vec3 previousOrigin;
  Vec3 velocity;
  Vec3 previousVelocity;
  Vec3 wishDir;
  Vec3 deltaAngles;  // in command units
  Vec3 viewAngles;   // degrees: [0] pitch, [1] yaw, [2] roll
  int32_t viewHeight;
  bool walking;
  bool fallingEventSent;
  Vec3 mins;
  Vec3 maxs;
};
