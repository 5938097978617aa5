/*
 * Gives the map's entities their behaviour by looking up the operations of each entity's type and
 * calling the spawn, think or touch one where it exists. SpawnEntities links the listed types into
 * a chain through next and prev, which the server keeps as its think list. The lookups by type and
 * name walk that chain through pServer, so they see listed entities only and find nothing while no
 * server exists. Targets and spawn points are found through these lookups.
 */
#include "Server/source/ServerCore.h"

#include <cstdlib>
#include <cstring>

#include "Common/EntityRecord.h"
#include "Common/Report.h"
#include "Common/TesIGame.h"
#include "Common/TesIOutputDev.h"
#include "Server/source/EntityTypes.h"
#include "Server/source/Server.h"
#include "Server/source/ServerImport.h"

namespace {

const char kPath[] = "Server/source/ServerCore";

// An absent key gives ""; a null from a careless caller counts as the same.
const char* Text(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

EntityRecord* SpawnEntities(EntityRecord* table, int32_t count) {
  EntityRecord* head = nullptr;
  EntityRecord* previous = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    EntityRecord* ent = &table[i];
    // Set before it is known whether ent is listed, and overwritten if not: with entries 32 and 34
    // listed and 33 not, entry 32 first points to 33 and then to 34.
    if (previous != nullptr) previous->next = ent;
    ent->prev = previous;
    // Has to precede the spawn operation, which may store a real handle; -1 means the sample has
    // not been looked up yet.
    ent->soundHandle = -1;
    const EntityOps* ops = FindEntityOps(ent->type);
    if (ops == nullptr || !ops->listed) continue;
    if (ops->spawn != nullptr) ops->spawn(ent);
    if (head == nullptr) head = ent;
    previous = ent;
  }
  // The chain ends at its last listed entity, not at whatever followed it in the table.
  if (previous != nullptr) previous->next = nullptr;
  return head;
}

void ThinkEntity(EntityRecord* ent) {
  // An entity is due when nextThink equals the clock, not only once it has passed.
  if (ent->thinkActive == 0 || ent->nextThink > ServerTime()) return;
  const EntityOps* ops = FindEntityOps(ent->type);
  if (ops != nullptr && ops->think != nullptr) ops->think(ent);
}

void TouchEntity(EntityRecord* ent, EntityRecord* player) {
  const EntityOps* ops = FindEntityOps(ent->type);
  if (ops != nullptr && ops->touch != nullptr) ops->touch(ent, player);
}

EntityRecord* FindEntityByType(int32_t type) {
  if (pServer == nullptr) return nullptr;
  for (EntityRecord* ent = pServer->ThinkList(); ent != nullptr; ent = ent->next) {
    if (ent->type == type) return ent;
  }
  return nullptr;
}

EntityRecord* FindEntityByTargetname(const char* name) {
  if (pServer == nullptr) return nullptr;
  for (EntityRecord* ent = pServer->ThinkList(); ent != nullptr; ent = ent->next) {
    // A missing name compares as "", so an empty search name matches the first unnamed entity.
    if (strcmp(Text(ent->targetname), Text(name)) == 0) return ent;
  }
  return nullptr;
}

// An entity without a target key has no target: an empty name would match the first entity
// that has no name either.
void FindTarget(EntityRecord* ent) {
  if (ent->targetEnt != nullptr) return;
  const char* target = Text(ent->target);
  ent->targetEnt = target[0] != '\0' ? FindEntityByTargetname(target) : nullptr;
  if (ent->targetEnt != nullptr) return;
  // With inUse at 0 RunThinkList passes over the entity, so the warning is not repeated from there
  // on each tick.
  ent->inUse = 0;
  serverImport.game->UnlinkEntity(ent);
  ReportError("*** Warning %s/%d: %s\n", kPath, __LINE__, "TesServer : can't find target entity.\n");
}

void SelectSpawnPoint(Vec3& origin, Vec3& angles) {
  EntityRecord* spot = FindEntityByType(TES_ET_PLAYER_START);
  if (spot == nullptr) spot = FindEntityByType(TES_ET_PLAYER_DEATHMATCH);
  if (spot == nullptr) {
    serverImport.out->Print("*** NO info_player_start in this map.\n");
    return;
  }
  origin = spot->origin;
  origin.z += 9.0f;
  angles[1] = spot->angles[1];
}

// Uses the low 15 bits of rand(): 0 gives -1 and 32767 gives 1.
float CRandom() { return static_cast<float>(((rand() & 32767) / 32767.0 - 0.5) * 2.0); }

int32_t ServerTime() { return pServer != nullptr ? pServer->Time() : 0; }
