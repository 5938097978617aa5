/*
 * Holds the running map: Init builds the entity table and the think list, Frame advances the clock
 * and drives one tick, and the client calls bring players in, place them and take in their
 * commands. Player n, record clients[n] and entry entities[n] belong together, so a client number
 * indexes both tables. A tick lets the listed entities think and then offers the players' boxes to
 * the triggers. Movement runs inside Frame or inside ClientThink, depending on a console variable.
 * Init has to come before frames and client calls, since it creates the pool and links players to
 * their records.
 */
#include "Server/source/Server.h"

#include <cmath>
#include <cstring>

#include "Common/Box3.h"
#include "Common/Report.h"
#include "Common/TesIGame.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesIVarSystem.h"
#include "Common/library/LibraryObject.h"
#include "Server/source/MapNumbers.h"
#include "Server/source/PlayerMove.h"
#include "Server/source/ServerCore.h"
#include "Server/source/ServerImport.h"
#include "Server/source/ServerVariables.h"

ModuleImport serverImport = {};
Server* pServer = nullptr;

namespace {

const char kPath[] = "Server/source/Server";
const int32_t kVersion = (1 << 16) | 2;

// Entity flags the frame acts on.
enum {
  ENT_FLAG_TEMPORARY = 1,
  ENT_FLAG_UNLINK = 2,
  // Set by PlacePlayer. In RunThinkList it only makes the flags nonzero, so an entity with just
  // this flag still reaches ThinkEntity.
  ENT_FLAG_PLAYER = 4,
  ENT_FLAG_SKIP_ONCE = 8,
};

// Read anew at each call, so a change of the variable takes effect while the map runs. Frame and
// ClientThink test it in opposite senses, which keeps one command from being moved in both places.
bool Synchronous() { return serverImport.vars->GetInt("g_syncronousClients") != 0; }

}  // namespace

int32_t Server::GetVersion() { return kVersion; }

// May follow an earlier Init without a Shutdown: the old pool is deleted first, and deleting null
// does nothing. ResetEntities needs the new pool, and CopyMapEntities adds to the count that
// ResetEntities sets, so the order of these calls matters.
void Server::Init(int32_t timeMs) {
  thinkList = nullptr;
  time = timeMs;
  levelTime = 0;
  numClients = 0;
  numMapEntities = 0;
  numEntities = 0;
  delete[] tmp_entities;
  tmp_entities = new EntityRecord[kTempEntities];
  RegisterServerVariables();
  ResetEntities();
  CopyMapEntities();
  // The list is stored only after the spawn operations have run. A lookup by type or name made
  // during a spawn therefore finds nothing, and targets have to be resolved later, as DelayThink
  // does.
  thinkList = SpawnEntities(entities, numEntities);
}

void Server::Shutdown() {
  delete[] tmp_entities;
  // Started() reads this pointer, so setting it to null is what marks the server as stopped.
  tmp_entities = nullptr;
  thinkList = nullptr;
  if (ServerVariablesRegistered()) UnregisterServerVariables();
  memset(entities, 0, sizeof(entities));
  numMapEntities = 0;
  numEntities = 0;
  memset(clients, 0, sizeof(clients));
  numClients = 0;
}

void Server::ResetEntities() {
  TES_ASSERT_AT(tmp_entities != nullptr, "tmp_entities", kPath, __LINE__);
  memset(tmp_entities, 0, sizeof(EntityRecord) * kTempEntities);
  memset(entities, 0, sizeof(entities));
  numMapEntities = 0;
  memset(clients, 0, sizeof(clients));
  numClients = 0;
  for (int32_t n = 0; n < kMaxClients; ++n) {
    // This link is what the loops over players, ClientBegin and ClientThink follow from the entity
    // to its record.
    entities[n].client = &clients[n];
    clients[n].clientNum = n;
  }
  // The player entries count from the start, used or not, so that the map's entities begin at
  // index 32.
  numEntities = kMaxClients;
}

// The game fills the table from entry 32 on. It must hand no more than the table holds; a
// count beyond that is cut (what lies past the table is not the server's to read).
void Server::CopyMapEntities() {
  int32_t count = 0;
  serverImport.game->GetMapEntities(entities + kMaxClients, &count);
  // The limit is 2048 - 32 = 2016: a count of 2100 is reported and cut to 2016, and numEntities
  // then ends at exactly 2048.
  if (count > kMaxMapEntities) {
    ReportError("*** Warning %s/%d: The map has %d entities, the server keeps the first %d.\n", kPath, __LINE__,
                count, kMaxMapEntities);
    count = kMaxMapEntities;
  }
  if (count < 0) count = 0;
  numMapEntities = count;
  // Links of the game's own table mean nothing in this one.
  for (int32_t i = kMaxClients; i < kMaxClients + count; ++i) {
    entities[i].client = nullptr;
    entities[i].targetEnt = nullptr;
    entities[i].activator = nullptr;
  }
  numEntities += numMapEntities;
}

// The step is the difference from the previous time: after Init(5000), Frame(5050) gives frameMsec
// 50 and levelTime 50. The clock is set before anything thinks because ThinkEntity compares
// nextThink with it through ServerTime.
void Server::Frame(int32_t timeMs) {
  frameMsec = timeMs - time;
  time = timeMs;
  levelTime += frameMsec;
  // Players move before the entities think, so that the events the entities give them (a
  // speaker's sound) are still in their states when the game reads them after the tick.
  if (Synchronous()) MovePlayers();
  RunThinkList();
  for (int32_t n = 0; n < kMaxClients; ++n) {
    if (entities[n].inUse && entities[n].client != nullptr) TouchTriggers(entities[n]);
  }
}

void Server::MovePlayers() {
  for (int32_t n = 0; n < kMaxClients; ++n) {
    if (entities[n].inUse && entities[n].client != nullptr) PlayerMove(*entities[n].client, entities[n]);
  }
}

void Server::RunThinkList() {
  EntityRecord* next = nullptr;
  for (EntityRecord* ent = thinkList; ent != nullptr; ent = next) {
    // Read before the entity is handled, because FreeTempEntity clears the whole record, its next
    // pointer included.
    next = ent->next;
    if (!ent->inUse) continue;
    if (ent->flags == 0) {
      ThinkEntity(ent);
      continue;
    }
    ent->flags &= ~ENT_FLAG_SKIP_ONCE;
    if (ent->flags & ENT_FLAG_TEMPORARY) {
      FreeTempEntity(ent);
    } else if (ent->flags & ENT_FLAG_UNLINK) {
      serverImport.game->UnlinkEntity(ent);
    } else {
      ThinkEntity(ent);
    }
  }
}

// Asks the game for the entities within the player's box at its origin and passes the boxed ones
// to TouchEntity. The array touched is shared by all players and holds an answer only until the
// next query.
void Server::TouchTriggers(EntityRecord& player) {
  ServerClient* cl = player.client;
  if (cl == nullptr) return;
  Box3 bounds;
  bounds.min = cl->ps.mins;
  bounds.max = cl->ps.maxs;
  int32_t count = 0;
  serverImport.game->EntitiesInBox(&cl->ps.origin, &bounds, touched, &count, kMaxEntities);
  if (count > kMaxEntities) count = kMaxEntities;
  // The player's nextThink is tested again on each round, so a touch that moves it past the clock
  // ends the remaining touches of this tick.
  for (int32_t i = 0; i < count && player.nextThink <= time; ++i) {
    EntityRecord* other = touched[i];
    if (other == nullptr || !(other->contents & TES_ENT_BOXED)) continue;
    // Types from TES_ET_ITEM up to 63 are left out even when they are boxed.
    if (other->type >= TES_ET_ITEM && other->type < 64) continue;
    TouchEntity(other, &player);
  }
}

// Hands out slots in rising order, with numClients serving as the next index: the first call
// returns 0, the third 2. With 32 counted it returns -1 and changes nothing.
int32_t Server::ClientConnect() {
  serverImport.out->Print("Receiving connection request...\n");
  if (numClients >= kMaxClients) {
    ReportError("*** Error : No room for another client (%d connected).\n", kMaxClients);
    return -1;
  }
  const int32_t n = numClients++;
  entities[n].inUse = 1;
  entities[n].client = &clients[n];
  serverImport.out->Print("Client %d : connected!\n", n);
  return n;
}

// The caller passes its own __LINE__, so the fatal report names the call that got the bad number
// and not this function.
ServerClient& Server::CheckedClient(int32_t clientNum, int line) {
  if (clientNum < 0 || clientNum >= kMaxClients) FatalError(kPath, line, "Invalid client num!\n");
  return clients[clientNum];
}

void Server::ClientDisconnect(int32_t clientNum) {
  CheckedClient(clientNum, __LINE__);
  EntityRecord& ent = entities[clientNum];
  // Takes the slot out of the move and touch loops of Frame. The link to the client record stays.
  ent.inUse = 0;
  if (ent.client != nullptr) {
    ent.client->begun = false;
    ent.client->beginTime = 0;
  }
  serverImport.out->Print("Client %d : disconnected!\n", clientNum);
}

void Server::ClientBegin(int32_t clientNum) {
  CheckedClient(clientNum, __LINE__);
  EntityRecord& ent = entities[clientNum];
  ServerClient* cl = ent.client;
  if (cl == nullptr) return;
  cl->begun = true;
  cl->beginTime = levelTime;
  PlacePlayer(*cl, ent);
  serverImport.out->Print("Client %d : begin game\n", clientNum);
  // Linked last, once PlacePlayer has given the entity its origin, type and contents.
  serverImport.game->LinkEntity(&ent);
}

// Clears only the player state, so the record keeps its clientNum. Where the map has no start,
// SelectSpawnPoint leaves the entity's origin alone, and that origin is copied into the state.
void Server::PlacePlayer(ServerClient& cl, EntityRecord& ent) {
  memset(&cl.ps, 0, sizeof(cl.ps));
  SelectSpawnPoint(ent.origin, ent.angles);
  cl.ps.origin = ent.origin;
  serverImport.game->ClearUserCmd(cl.clientNum);
  // The first command's yaw of 0 looks along the spawn point's yaw (view yaw 0 is the map's 90).
  const float yaw = std::isfinite(ent.angles[1]) ? std::fmod(ent.angles[1], 360.0f) : 0.0f;
  // Angles are kept in 65536 steps to the turn: a spawn yaw of 180 becomes 90 * 65536 / 360 =
  // 16384, and a yaw of 90 becomes 0.
  cl.ps.deltaAngles[1] = static_cast<float>(WrapToUint16((yaw - 90.0f) * 65536.0f / 360.0f));
  ent.flags |= ENT_FLAG_PLAYER;
  cl.ps.groundPlane = false;
  cl.ps.viewHeight = 26;
  cl.ps.entity = &ent;
  ent.inUse = 1;
  ent.type = TES_ET_PLAYER;
  ent.contents = TES_CONT_BODY;
}

void Server::ClientThink(int32_t clientNum) {
  CheckedClient(clientNum, __LINE__);
  EntityRecord& ent = entities[clientNum];
  ServerClient* cl = ent.client;
  if (cl == nullptr) return;
  // The command is fetched in both modes. In synchronous mode it waits in cl->cmd, and the next
  // Frame moves the player by whichever command was stored last.
  serverImport.game->GetUserCmd(&cl->cmd);
  if (!Synchronous()) PlayerMove(*cl, ent);
}

// Does not mark the record as taken: until the caller sets inUse, the next call returns the same
// one.
EntityRecord* Server::TakeTempEntity() {
  TES_ASSERT_AT(tmp_entities != nullptr, "tmp_entities", kPath, __LINE__);
  for (int32_t i = 0; i < kTempEntities; ++i) {
    if (tmp_entities[i].inUse == 0) return &tmp_entities[i];
  }
  return nullptr;
}

// A pointer outside the pool, null included, is ignored. Clearing the record sets inUse to 0,
// which makes it free for TakeTempEntity.
void Server::FreeTempEntity(EntityRecord* ent) {
  if (tmp_entities == nullptr || ent < tmp_entities || ent >= tmp_entities + kTempEntities) return;
  memset(ent, 0, sizeof(*ent));
}

// The library's exports.

const LibraryObjectTexts kServerTexts = {kPath, "*** Error : Only one Server instance is allowed.\n",
                                         "*** Error allocating memory for Server", "pServer",
                                         "( TesIServer * )server == pServer"};

extern "C" __attribute__((visibility("default"))) void CreateServer(TesIServer** out, const ModuleImport* import) {
  CreateLibraryObject(pServer, out, import, serverImport, kServerTexts, __LINE__);
}

extern "C" __attribute__((visibility("default"))) void DeleteServer(TesIServer* server) {
  // A server deleted while it runs would leave its variables with the program after the
  // library is gone.
  DeleteLibraryObject(
      pServer, server,
      [](Server& running) {
        // Either condition is enough, and Shutdown copes with just one of them holding.
        if (running.Started() || ServerVariablesRegistered()) running.Shutdown();
      },
      kServerTexts, __LINE__);
}
