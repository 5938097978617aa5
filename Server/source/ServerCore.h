#pragma once

#include <cstdint>

struct EntityRecord;
struct Vec3;

// The behaviour of the map's entities: the think list, what each listed type does when it
// spawns and when it thinks, and the lookups by type and by name over the list.

// Chains the listed entities of table[0 .. count - 1] in table order, runs their spawn
// operations and returns the head of the chain (null when none is listed).
EntityRecord* SpawnEntities(EntityRecord* table, int32_t count);
// Runs the think operation of the entity's type when the entity is active and its time has come.
void ThinkEntity(EntityRecord* ent);
// Offered by the players' touch query: the trigger types' touch operations, which do nothing.
void TouchEntity(EntityRecord* ent, EntityRecord* player);

EntityRecord* FindEntityByType(int32_t type);
EntityRecord* FindEntityByTargetname(const char* name);
// Resolves ent->targetEnt once; takes ent out of play with a warning when there is no target.
void FindTarget(EntityRecord* ent);
// The first info_player_start, else the first info_player_deathmatch: origin 9 units above it
// and its yaw. Without one, origin and angles stay as they are.
void SelectSpawnPoint(Vec3& origin, Vec3& angles);

// A random value in [-1, 1].
float CRandom();
// The server's clock in milliseconds, for the think operations.
int32_t ServerTime();
