#pragma once

#include <cstdint>

#include "Common/EntityRecord.h"
#include "Common/ServerClient.h"
#include "Common/TesIServer.h"

// The one server object: the entity table, the client records, the think list and the clock
// of a played map. Entries 0 to 31 of the table are the players' entities (entry n belongs to
// client n); the map's entities follow from entry 32 on.
class Server final : public TesIServer {
 public:
  static const int32_t kMaxClients = 32;
  static const int32_t kMaxEntities = 2048;
  static const int32_t kMaxMapEntities = kMaxEntities - kMaxClients;
  static const int32_t kTempEntities = 128;

  Server() = default;
  ~Server() = default;

  int32_t GetVersion() override;
  void Init(int32_t timeMs) override;
  void Shutdown() override;
  void Frame(int32_t timeMs) override;
  int32_t ClientConnect() override;
  void ClientDisconnect(int32_t clientNum) override;
  void ClientBegin(int32_t clientNum) override;
  void ClientThink(int32_t clientNum) override;

  // Whether Init ran without a Shutdown after it.
  bool Started() const { return tmp_entities != nullptr; }
  int32_t Time() const { return time; }
  EntityRecord* ThinkList() const { return thinkList; }
  // Entity n of the table, 0 <= n < kMaxClients: a player's.
  EntityRecord* PlayerEntity(int32_t n) { return &entities[n]; }
  // A free record of the temporary pool, or null when all are in use.
  EntityRecord* TakeTempEntity();
  void FreeTempEntity(EntityRecord* ent);

  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

 private:
  void ResetEntities();
  void CopyMapEntities();
  void PlacePlayer(ServerClient& cl, EntityRecord& ent);
  void TouchTriggers(EntityRecord& player);
  void RunThinkList();
  void MovePlayers();
  ServerClient& CheckedClient(int32_t clientNum, int line);

  int32_t time = 0;
  int32_t frameMsec = 0;
  ServerClient clients[kMaxClients] = {};
  EntityRecord entities[kMaxEntities] = {};
  EntityRecord* tmp_entities = nullptr;
  EntityRecord* thinkList = nullptr;
  int32_t levelTime = 0;
  int32_t numClients = 0;
  int32_t numMapEntities = 0;
  int32_t numEntities = 0;
  // The answer of the touch query, kept here rather than on the stack.
  EntityRecord* touched[kMaxEntities] = {};
};

// The object CreateServer made; null when there is none.
extern Server* pServer;
