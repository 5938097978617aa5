#pragma once

#include <cstdint>

#include "Common/Vec3.h"

struct ServerClient;

// Entity type numbers, from a map entity's classname (the game) or given by the server.
enum EntityType {
  TES_ET_WORLDSPAWN = 1,
  TES_ET_LIGHT = 3,
  TES_ET_PLAYER_START = 5,
  TES_ET_PLAYER_DEATHMATCH = 6,
  TES_ET_TARGET_SPEAKER = 7,
  TES_ET_TARGET_DELAY = 8,
  TES_ET_TARGET_POSITION = 9,
  TES_ET_TARGET_PUSH = 10,
  TES_ET_TRIGGER_MULTIPLE = 11,
  TES_ET_TRIGGER_PUSH = 12,
  TES_ET_TRIGGER_TELEPORT = 13,
  TES_ET_FUNC_TIMER = 16,
  TES_ET_FUNC_DOOR = 17,
  TES_ET_FUNC_BUTTON = 18,
  TES_ET_TELEPORTER_DEST = 26,
  TES_ET_ITEM = 32,
  TES_ET_WEAPON_RAILGUN = 48,
  TES_ET_PLAYER = 80,
  TES_ET_UNSUPPORTED = 255,
};

// Contents bit of an entity that box queries test by its absolute box rather than its origin.
enum EntityContents : int32_t {
  TES_ENT_BOXED = 0x40000000,
};

// One map or game entity. The game builds one for each map entity; the server and the client
// copy them by value into tables of their own, and the server moves and links its copies.
// Every deliverable compiles this definition. The strings point into the engine's entity text
// and stay valid while the map is loaded; an absent key gives "", never null.
struct EntityRecord {
  int32_t type;  // EntityType
  int32_t inUse;
  int32_t contents;  // TES_CONT_BODY on players (server), TES_ENT_BOXED
  int32_t flags;     // the server's own bits
  int32_t nextThink;  // milliseconds
  int32_t thinkActive;
  ServerClient* client;  // the server's record of a player entity, else null
  Vec3 absMin;
  Vec3 absMax;
  Vec3 origin;
  Vec3 angles;  // degrees; [1] (yaw) from the key "angle"
  const char* noise;
  const char* music;
  const char* model;
  const char* targetname;
  const char* target;
  const char* message;
  int32_t spawnflags;
  int32_t soundHandle;
  int32_t soundHandle2;
  EntityRecord* targetEnt;
  EntityRecord* activator;
  float wait;
  float random;
  float speed;
  float lip;
  EntityRecord* prev;
  EntityRecord* next;
};

static_assert(sizeof(EntityRecord) == 192, "EntityRecord is 192 bytes on x86_64");
