// The ui, server and client libraries of the game's tests. One source, built once for each
// kind (TEST_UI, TEST_SERVER, TEST_CLIENT) as a working library and as three broken ones:
// without its Create export (TEST_NO_CREATE), with a Create that makes nothing
// (TEST_NO_OBJECT), and without its Delete export (TEST_NO_DELETE). Each call is printed
// through the game's output device as "[kind] Call arguments", so the tests read one log of
// the game's messages and the libraries' calls in their order.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Common/EntityRecord.h"
#include "Common/ModuleImport.h"
#include "Common/PlayerState.h"
#include "Common/Report.h"
#include "Common/ServerClient.h"
#include "Common/TesIClient.h"
#include "Common/TesIGame.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesIServer.h"
#include "Common/TesIUI.h"
#include "Common/TesIVarSystem.h"
#include "Common/UserCmd.h"
#include "Common/ViewSetup.h"

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

void AssertFailed(const char*, const char*, int) { abort(); }
void ReportError(const char*, ...) {}
void FatalError(const char*, int, const char*) { abort(); }

namespace {

ModuleImport import;

void LOG(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LOG(const char* format, ...) {
  if (import.out == nullptr) return;
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  import.out->Print("%s", text);
}

#if defined(TEST_UI)

class TestUI final : public TesIUI {
 public:
  int GetVersion() override { return 0x00010000; }
  void Init(int timeMs) override { LOG("[ui] Init %d", timeMs); }
  void Shutdown() override { LOG("[ui] Shutdown"); }
  void KeyEvent(int key, int down) override { LOG("[ui] KeyEvent %d %d", key, down); }
  // Active while the test says so.
  bool IsActive() override { return import.vars->GetInt("test_ui_active") != 0; }
  void MouseEvent(float dx, float dy) override { LOG("[ui] MouseEvent %g %g", dx, dy); }
  void Frame(int timeMs) override { LOG("[ui] Frame %d", timeMs); }
  void SetState(int state, const char* map) override {
    LOG("[ui] SetState %d %s", state, map != nullptr ? map : "(null)");
  }
};
using Object = TesIUI;
using Made = TestUI;
#define CREATE CreateUI
#define DELETE DeleteUI

#elif defined(TEST_SERVER)

// Links the local player's entity when the client begins, as the real server does, and
// fetches a command on each think.
class TestServer final : public TesIServer {
 public:
  int32_t GetVersion() override { return 0x00010002; }
  void Init(int32_t timeMs) override { LOG("[server] Init %d", timeMs); }
  void Shutdown() override { LOG("[server] Shutdown"); }
  void Frame(int32_t timeMs) override { LOG("[server] Frame %d", timeMs); }
  int32_t ClientConnect() override {
    const int32_t number = import.vars->GetInt("test_client_num");
    LOG("[server] ClientConnect %d", number);
    return number;
  }
  void ClientDisconnect(int32_t clientNum) override {
    LOG("[server] ClientDisconnect %d", clientNum);
    import.game->UnlinkEntity(&entity);
  }
  void ClientBegin(int32_t clientNum) override {
    LOG("[server] ClientBegin %d", clientNum);
    client.clientNum = clientNum;
    client.ps.eventCount = 1;
    client.ps.events[0].id = TES_EV_JUMP;
    entity.client = &client;
    import.game->LinkEntity(&entity);
  }
  void ClientThink(int32_t clientNum) override {
    UserCmd cmd = {};
    import.game->GetUserCmd(&cmd);
    LOG("[server] ClientThink %d: time %d buttons %d angles %d %d moves %d %d %d", clientNum, cmd.time,
        cmd.buttons, cmd.angles[0], cmd.angles[1], cmd.forwardMove, cmd.rightMove, cmd.upMove);
  }

  ServerClient client = {};
  EntityRecord entity = {};
};
using Object = TesIServer;
using Made = TestServer;
#define CREATE CreateServer
#define DELETE DeleteServer

#elif defined(TEST_CLIENT)

// Shows a view each frame through the game, from the player state it fetches.
class TestClient final : public TesIClient {
 public:
  int32_t GetVersion() override { return 0x00010001; }
  void Init(bool remote) override {
    EntityRecord records[2016];
    int count = 0;
    import.game->GetMapEntities(records, &count);
    LOG("[client] Init %d entities %d", remote ? 1 : 0, count);
  }
  void Shutdown() override { LOG("[client] Shutdown"); }
  void Frame(int32_t timeMs) override {
    PlayerState state;
    import.game->GetPlayerState(&state);
    LOG("[client] Frame %d events %d", timeMs, state.eventCount);
    ViewSetup view = {};
    view.width = 640.0f;
    view.height = 480.0f;
    view.fov = 90.0f;
    import.game->RenderView(&view);
  }
};
using Object = TesIClient;
using Made = TestClient;
#define CREATE CreateClient
#define DELETE DeleteClient

#endif

[[maybe_unused]] Made* made = nullptr;

}  // namespace

#ifndef TEST_NO_CREATE
TEST_EXPORT void CREATE(Object** object, const ModuleImport* from) {
  import = *from;
#ifndef TEST_NO_OBJECT
  made = new Made();
  *object = made;
#endif
}
#endif

#ifndef TEST_NO_DELETE
TEST_EXPORT void DELETE(Object* object) {
  LOG("[library] Delete %s", object == made ? "own" : "other");
  delete made;
  made = nullptr;
}
#endif
