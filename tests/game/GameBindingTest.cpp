// The ui, server and client libraries the game binds and unbinds, and what their failures say.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/game/GameFixture.h"

namespace {

using testing::ElementsAre;

// Checks in what order the game lets go of its client, server and ui, and which message ends the
// program when a library cannot be bound. The plain tests start a game and a map, act on them,
// then compare the logged calls and the library pointers. The parameterised test runs one small
// function per case in a death test. Those functions put library names into the game before Init,
// because Init binds the ui and the "map" command binds the server and then the client.
TEST_F(GameTest, UnloadingEndsTheClientThenTheServerThenTellsTheUi) {
  Start();
  StartMap();
  made->UnloadMap();
  // ElementsAre matches the whole log, so an extra, missing or moved call fails the test. The
  // server hears of the disconnect while the client is still there, each module shuts down before
  // it is deleted, and the ui is told last.
  EXPECT_THAT(gameLog, ElementsAre("engine.DrawOverlays", "engine.EndFrame", "engine.UnloadMap",
                                   "[server] ClientDisconnect 0", "[client] Shutdown", "[library] Delete own",
                                   "[server] Shutdown", "[library] Delete own", "[ui] SetState 1 (null)"));
  // Library, module and array pointers must all go back to null, or a later use would reach into
  // something already released.
  EXPECT_EQ(made->serverLib, nullptr);
  EXPECT_EQ(made->clientLib, nullptr);
  EXPECT_EQ(made->serverModule, nullptr);
  EXPECT_EQ(made->clientModule, nullptr);
  EXPECT_EQ(made->mapEntities, nullptr);
  EXPECT_EQ(made->lnkEntities, nullptr);
  EXPECT_EQ(made->lnkCapacity, 0);
  EXPECT_FALSE(made->IsMapRunning());
}

TEST_F(GameTest, EachMapLoadsTheLibrariesAfresh) {
  Start();
  // The number is set before the first map and must still reach the server's calls after the
  // second one.
  varSystem.CreateInt("test_client_num", 4, 0);
  StartMap("a");
  cmdSystem.ExecString("map b");
  // The two deletes belong to map a's pair of libraries; the two version lines show that map b got
  // a newly loaded pair.
  EXPECT_TRUE(Logged({"[library] Delete own", "[library] Delete own", "Server API v1.2\n", "Client API v1.1\n",
                      "[server] ClientConnect 4", "[server] ClientBegin 4"}));
  FrameAt(10);
  EXPECT_TRUE(Has("[server] ClientThink 4: time 10 buttons 0 angles 0 0 moves 0 0 0"));
  EXPECT_TRUE(Has("[client] Frame 10 events 1"));
}

TEST_F(GameTest, RestartingTheClientInitialisesItAgain) {
  // No client exists yet at this point, so the call has to return without ending the program.
  made->RestartClient();
  Start();
  StartMap();
  made->RestartClient();
  // A restart is a second Init alone: the exact match leaves no room for a Shutdown entry before
  // it.
  EXPECT_THAT(gameLog, ElementsAre("[client] Init 0 entities 0"));
}

// Every way a binding fails ends the program with its message.
struct BindingCase {
  const char* name;
  std::function<void(Game&, CmdSystem&)> run;
  // The text uses the game's fixed library names, not the name being loaded: loading
  // "game_test_nothing" as the ui still reports ui.dll. Upper and lower case differ between
  // messages, as in "client.dll" and "Client.dll".
  const char* message;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the struct's raw bytes.
void PrintTo(const BindingCase& c, std::ostream* os) { *os << c.name; }

class BindingDeathTest : public GameTest, public testing::WithParamInterface<BindingCase> {};

TEST_P(BindingDeathTest, EndsTheProgram) {
  // The death test runs its statement in a child process, so the parent's game is left as it was.
  EXPECT_DEATH(GetParam().run(*made, cmdSystem), GameFatal(GetParam().message));
}

void Ui(Game& g, const char* name) {
  g.libraries.ui = name;
  g.Init();
}

// Both names are needed in every case: the server is bound first, so a client failure can only
// show behind a server that works.
void Map(Game& g, CmdSystem& c, const char* server, const char* client) {
  g.libraries.server = server;
  g.libraries.client = client;
  g.Init();
  c.ExecString("map x");
}

void MapAndUnload(Game& g, CmdSystem& c, const char* server, const char* client) {
  Map(g, c, server, client);
  g.UnloadMap();
}

const char* const kServer = "game_test_server";
const char* const kClient = "game_test_client";

INSTANTIATE_TEST_SUITE_P(
    Game, BindingDeathTest,
    testing::Values(
        BindingCase{"UiMissing", [](Game& g, CmdSystem&) { Ui(g, "game_test_nothing"); },
                    "Can't find ui.dll\n"},
        BindingCase{"UiWithoutCreate", [](Game& g, CmdSystem&) { Ui(g, "game_test_ui_no_create"); },
                    "Can't find symbol CreateUI in ui.dll\n"},
        BindingCase{"UiMakesNothing", [](Game& g, CmdSystem&) { Ui(g, "game_test_ui_no_object"); },
                    "Can't create ui module\n"},
        BindingCase{"UiWithoutDelete",
                    [](Game& g, CmdSystem&) {
                      Ui(g, "game_test_ui_no_delete");
                      g.Shutdown();
                    },
                    "Can't find symbol DeleteUI in ui.dll\n"},
        BindingCase{"ServerMissing", [](Game& g, CmdSystem& c) { Map(g, c, "game_test_nothing", kClient); },
                    "Can't find Server.dll\n"},
        BindingCase{"ServerWithoutCreate",
                    [](Game& g, CmdSystem& c) { Map(g, c, "game_test_server_no_create", kClient); },
                    "Can't find symbol CreateServer in Server.dll\n"},
        BindingCase{"ServerMakesNothing",
                    [](Game& g, CmdSystem& c) { Map(g, c, "game_test_server_no_object", kClient); },
                    "Can't create server module\n"},
        BindingCase{"ServerWithoutDelete",
                    [](Game& g, CmdSystem& c) { MapAndUnload(g, c, "game_test_server_no_delete", kClient); },
                    "Can't find symbol DeleteServer in Server.dll\n"},
        BindingCase{"ClientMissing", [](Game& g, CmdSystem& c) { Map(g, c, kServer, "game_test_nothing"); },
                    "Can't find client.dll\n"},
        BindingCase{"ClientWithoutCreate",
                    [](Game& g, CmdSystem& c) { Map(g, c, kServer, "game_test_client_no_create"); },
                    "Can't find symbol CreateClient in Client.dll\n"},
        BindingCase{"ClientMakesNothing",
                    [](Game& g, CmdSystem& c) { Map(g, c, kServer, "game_test_client_no_object"); },
                    "Can't create client module\n"},
        BindingCase{"ClientWithoutDelete",
                    [](Game& g, CmdSystem& c) { MapAndUnload(g, c, kServer, "game_test_client_no_delete"); },
                    "Can't find symbol DeleteClient in Client.dll\n"}),
    [](const testing::TestParamInfo<BindingCase>& info) { return std::string(info.param.name); });

}  // namespace
