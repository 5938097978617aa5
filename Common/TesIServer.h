#pragma once

#include <cstdint>

struct ModuleImport;

// The server library's object: the authoritative side of a played map. Slot order is shared
// with the server library.
class TesIServer {
 public:
  // (major << 16) | minor; printed, never compared.
  virtual int32_t GetVersion() = 0;
  virtual void Init(int32_t timeMs) = 0;
  virtual void Shutdown() = 0;
  // One server tick: entities think.
  virtual void Frame(int32_t timeMs) = 0;
  // The new client's number.
  virtual int32_t ClientConnect() = 0;
  virtual void ClientDisconnect(int32_t clientNum) = 0;
  virtual void ClientBegin(int32_t clientNum) = 0;
  // Moves the client by the command it fetches from the game.
  virtual void ClientThink(int32_t clientNum) = 0;

 protected:
  ~TesIServer() = default;
};

// The server library's exports. CreateServer stores the new object in *server (null when it
// made none).
extern "C" {
typedef void (*CreateServerFunc)(TesIServer** server, const ModuleImport* import);
typedef void (*DeleteServerFunc)(TesIServer* server);
}
