#pragma once

#include <cstdint>

struct EntityRecord;

// What one listed entity type does: at spawn, when it thinks and when a player touches it.
// A null operation does nothing.
struct EntityOps {
  int32_t type;
  void (*spawn)(EntityRecord* ent);
  void (*think)(EntityRecord* ent);
  void (*touch)(EntityRecord* ent, EntityRecord* player);
  bool listed;  // chained into the think list at spawn
};

// The operations of a type; null for the types the server gives no behaviour (worldspawn,
// lights, items, players and the unsupported ones).
const EntityOps* FindEntityOps(int32_t type);

// The types with real work, in Func.cpp and Target.cpp.
void TimerSpawn(EntityRecord* ent);
void TimerThink(EntityRecord* ent);
void DelaySpawn(EntityRecord* ent);
void DelayThink(EntityRecord* ent);
void SpeakerSpawn(EntityRecord* ent);
void SpeakerThink(EntityRecord* ent);
