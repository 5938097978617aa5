#pragma once

#include <cstdint>

struct ModuleImport;

// The client library's object: shows the local player's view each frame. Slot order is
// shared with the client library.
class TesIClient {
 public:
  // (major << 16) | minor; printed, never compared.
  virtual int32_t GetVersion() = 0;
  // remote: the map runs without a server (demo playback).
  virtual void Init(bool remote) = 0;
  virtual void Shutdown() = 0;
  virtual void Frame(int32_t timeMs) = 0;

 protected:
  ~TesIClient() = default;
};

// The client library's exports. CreateClient stores the new object in *client (null when it
// made none).
extern "C" {
typedef void (*CreateClientFunc)(TesIClient** client, const ModuleImport* import);
typedef void (*DeleteClientFunc)(TesIClient* client);
}
