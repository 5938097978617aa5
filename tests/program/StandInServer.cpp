// A stand-in for the server library, for running a map before the real one exists: it keeps
// no entities and moves nobody, and its one client is number 0.
#include <new>

#include "Common/ModuleImport.h"
#include "Common/TesIServer.h"

#define SERVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class StandInServer final : public TesIServer {
 public:
  int32_t GetVersion() override { return 0x00000001; }
  void Init(int32_t) override {}
  void Shutdown() override {}
  void Frame(int32_t) override {}
  int32_t ClientConnect() override { return 0; }
  void ClientDisconnect(int32_t) override {}
  void ClientBegin(int32_t) override {}
  void ClientThink(int32_t) override {}
};

StandInServer* made = nullptr;

}  // namespace

SERVER_EXPORT void CreateServer(TesIServer** server, const ModuleImport*) {
  if (made == nullptr) made = new (std::nothrow) StandInServer();
  *server = made;
}

SERVER_EXPORT void DeleteServer(TesIServer* server) {
  if (server != made) return;
  delete made;
  made = nullptr;
}
