#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Common/EntityRecord.h"
#include "Common/ServerClient.h"
#include "Common/TesIVarSystem.h"
#include "tests/server/ServerHarness.h"

// The server frame, its clients and the behaviour of the map's entities, through the loaded
// library on a plain floor.
namespace {

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.AddBox({-1024, -1024, -16}, {1024, 1024, 0}, BoxWorld::SOLID);
    ASSERT_TRUE(world.Load());
    sound.names = {"sound/world/one.wav", "sound/world/two.wav"};
  }

  bool Create() { return harness.Create(); }
  TesIServer* server() { return harness.server; }
  // The entity the server linked for a record added as index i (its copy in the server's table).
  EntityRecord* Copy(int i) {
    const char* name = game.records[static_cast<size_t>(i)].targetname;
    for (EntityRecord* ent : game.linked)
      if (ent->client == nullptr && ent->targetname == name && ent->type == game.records[static_cast<size_t>(i)].type)
        return ent;
    return nullptr;
  }
  // Runs ticks every step ms up to end and returns the times of the ticks after which client 0
  // had a TES_EV_SOUND event; the events are emptied after each tick, as the game does.
  std::vector<int> SoundTicks(int step, int end, std::vector<PlayerEvent>* events = nullptr) {
    std::vector<int> ticks;
    PlayerState& ps = game.player->client->ps;
    for (int t = step; t <= end; t += step) {
      server()->Frame(t);
      for (int e = 0; e < std::min(ps.eventCount, 8); ++e) {
        if (ps.events[e].id != TES_EV_SOUND) continue;
        ticks.push_back(t);
        if (events != nullptr) events->push_back(ps.events[e]);
      }
      ps.eventCount = 0;
    }
    return ticks;
  }
  std::string Output() const { return harness.modules.output.text; }

  BoxWorld world;
  ServerHarness harness{&world.engine};
  FakeGame& game = harness.game;
  FakeSound& sound = harness.sound;
  TesIVarSystem& vars = harness.modules.varSystem;
};

TEST_F(ServerTest, OneServerAtATimeWithItsVersion) {
  ASSERT_TRUE(Create());
  EXPECT_EQ(server()->GetVersion(), 65538);
  TesIServer* second = reinterpret_cast<TesIServer*>(1);
  harness.library.create(&second, &harness.import);
  EXPECT_EQ(second, nullptr);
  EXPECT_TRUE(harness.modules.output.Printed("*** Error : Only one Server instance is allowed.\n"));
  // The first is untouched.
  server()->Init(0);
  EXPECT_EQ(server()->ClientConnect(), 0);
}

TEST_F(ServerTest, ClientsAreNumberedInTurnAndNotReused) {
  ASSERT_TRUE(Create());
  server()->Init(0);
  EXPECT_EQ(server()->ClientConnect(), 0);
  EXPECT_EQ(server()->ClientConnect(), 1);
  server()->ClientDisconnect(0);
  EXPECT_EQ(server()->ClientConnect(), 2);
  EXPECT_TRUE(harness.modules.output.Printed("Receiving connection request...\nClient 0 : connected!\n"));
  EXPECT_TRUE(harness.modules.output.Printed("Client 0 : disconnected!\n"));
  server()->ClientBegin(2);
  EXPECT_TRUE(harness.modules.output.Printed("Client 2 : begin game\n"));
  ASSERT_NE(game.player, nullptr);
  EXPECT_EQ(game.player->client->clientNum, 2);
  EXPECT_EQ(game.player->type, TES_ET_PLAYER);
  EXPECT_EQ(game.player->contents, TES_CONT_BODY);
  EXPECT_EQ(game.player->client->ps.entity, game.player);
  EXPECT_EQ(game.player->client->ps.viewHeight, 26);
  EXPECT_EQ(game.clearedCmds, std::vector<int>{2});
}

TEST_F(ServerTest, NoMoreThan32Clients) {
  ASSERT_TRUE(Create());
  server()->Init(0);
  for (int n = 0; n < 32; ++n) EXPECT_EQ(server()->ClientConnect(), n);
  EXPECT_EQ(server()->ClientConnect(), -1);
  EXPECT_TRUE(harness.modules.output.Printed("*** Error : No room for another client"));
}

using ServerDeathTest = ServerTest;

TEST_F(ServerDeathTest, ThinkForANumberOutsideTheClientsIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int n : {32, -1}) {
    EXPECT_DEATH(
        {
          ASSERT_TRUE(Create());
          server()->Init(0);
          server()->ClientThink(n);
        },
        "\\*\\*\\* Error Server/source/Server/[0-9]+: Invalid client num!");
  }
}

// The exports check what they are handed: an import record, and the one server to delete.
TEST_F(ServerDeathTest, TheExportsAssertWhatTheyAreHanded) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* assertion;
    void (*run)(ServerHarness& harness);
  };
  const Case cases[] = {
      {"import",
       [](ServerHarness& h) {
         TesIServer* made = nullptr;
         if (h.library.Load("server", "CreateServer", "DeleteServer")) h.library.create(&made, nullptr);
       }},
      {"pServer",
       [](ServerHarness& h) {
         if (h.library.Load("server", "CreateServer", "DeleteServer")) h.library.destroy(h.server);
       }},
      {"\\( TesIServer \\* \\)server == pServer",
       [](ServerHarness& h) {
         if (h.Create()) h.library.destroy(reinterpret_cast<TesIServer*>(&h.game));
       }},
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(c.run(harness),
                 std::string("\\*\\*\\* Assertion failed: ") + c.assertion + " / Server/source/Server / [0-9]+")
        << c.assertion;
  }
}

TEST_F(ServerTest, PlayerStartsAtTheFirstSpawnPointLookingAlongItsAngle) {
  game.AddRecord(TES_ET_PLAYER_DEATHMATCH, Vec3{300, 0, 24}, 0);
  game.AddRecord(TES_ET_PLAYER_START, Vec3{100, 200, 24}, 45);
  game.AddRecord(TES_ET_PLAYER_START, Vec3{-100, -200, 24}, 180);
  ASSERT_TRUE(Create());
  ServerClient* cl = harness.StartWithPlayer();
  EXPECT_EQ(cl->ps.origin.x, 100);
  EXPECT_EQ(cl->ps.origin.y, 200);
  EXPECT_EQ(cl->ps.origin.z, 33);
  // The first command's yaw of 0 looks along 45 degrees: a view yaw of -45.
  harness.Think(50);
  EXPECT_FLOAT_EQ(cl->ps.viewAngles[1], -45.0f);
}

TEST_F(ServerTest, DeathmatchSpawnPointWhenThereIsNoStart) {
  game.AddRecord(TES_ET_PLAYER_DEATHMATCH, Vec3{300, 0, 24}, 0);
  ASSERT_TRUE(Create());
  EXPECT_EQ(harness.StartWithPlayer()->ps.origin.x, 300);
}

TEST_F(ServerTest, WithoutSpawnPointsThePlayerStartsAtTheOrigin) {
  ASSERT_TRUE(Create());
  ServerClient* cl = harness.StartWithPlayer();
  EXPECT_TRUE(harness.modules.output.Printed("*** NO info_player_start in this map.\n"));
  EXPECT_EQ(cl->ps.origin.x, 0);
  EXPECT_EQ(cl->ps.origin.z, 0);
}

// Map angles any float can hold reach the integer conversion in range.
TEST_F(ServerTest, HugeSpawnAnglesStillGiveAYaw) {
  for (float yaw : {1e30f, -1e30f, INFINITY, NAN, 405.0f}) {
    game.records.clear();
    game.AddRecord(TES_ET_PLAYER_START, Vec3{0, 0, 24}, yaw);
    ASSERT_TRUE(Create());
    ServerClient* cl = harness.StartWithPlayer();
    harness.Think(50);
    EXPECT_TRUE(std::isfinite(cl->ps.viewAngles[1])) << yaw;
    if (yaw == 405.0f) {
      EXPECT_FLOAT_EQ(cl->ps.viewAngles[1], -45.0f);
    }
    harness.Destroy();
  }
}

TEST_F(ServerTest, PitchStopsAt16000Units) {
  ASSERT_TRUE(Create());
  ServerClient* cl = harness.StartWithPlayer();
  game.cmd.angles[0] = 20000;
  harness.Think(50);
  EXPECT_FLOAT_EQ(cl->ps.viewAngles[0], 16000 * 360.0f / 65536);
  EXPECT_EQ(cl->ps.deltaAngles[0], -4000);
  game.cmd.angles[0] = -20000;
  harness.Think(50);
  EXPECT_FLOAT_EQ(cl->ps.viewAngles[0], -16000 * 360.0f / 65536);
}

// With g_syncronousClients the command fetched by ClientThink is applied in the next tick.
TEST_F(ServerTest, SynchronousClientsMoveInTheTickOnly) {
  ASSERT_TRUE(Create());
  ServerClient* cl = harness.StartWithPlayer();
  harness.Think(50);
  EXPECT_EQ(cl->ps.commandTime, 50);
  server()->Frame(60);
  EXPECT_EQ(cl->ps.commandTime, 50);

  vars.SetInt("g_syncronousClients", 1, 0);
  harness.Think(50);
  EXPECT_EQ(cl->ps.commandTime, 50);
  server()->Frame(110);
  EXPECT_EQ(cl->ps.commandTime, 100);
  EXPECT_EQ(game.boxQueries, 2);  // one touch query for the player in each tick
}

// A speaker's sound given in a tick reaches the game after it, also when the players move in
// the tick (demo recording): they move before the entities think.
TEST_F(ServerTest, SpeakerSoundSurvivesASynchronousTick) {
  game.AddRecord(TES_ET_TARGET_SPEAKER, Vec3{8, 8, 8}, 0, 0, "", "", "sound/world/one.wav");
  ASSERT_TRUE(Create());
  ServerClient* cl = harness.StartWithPlayer();
  vars.SetInt("g_syncronousClients", 1, 0);
  harness.Think(50);
  server()->Frame(50);
  ASSERT_EQ(cl->ps.eventCount, 1);
  EXPECT_EQ(cl->ps.events[0].id, TES_EV_SOUND);
  EXPECT_EQ(cl->ps.commandTime, 50);
}

TEST_F(ServerTest, FlagsOfTheThinkChain) {
  game.AddRecord(TES_ET_TARGET_SPEAKER, Vec3{8, 8, 8}, 0, 0, "a", "", "sound/world/one.wav");
  game.AddRecord(TES_ET_TARGET_SPEAKER, Vec3{8, 8, 8}, 0, 0, "b", "", "sound/world/two.wav");
  ASSERT_TRUE(Create());
  ServerClient* cl = harness.StartWithPlayer();
  EntityRecord* unlinked = Copy(0);
  EntityRecord* skipped = Copy(1);
  ASSERT_TRUE(unlinked != nullptr && skipped != nullptr);
  unlinked->flags = 2;
  skipped->flags = 8;
  game.unlinked.clear();
  server()->Frame(50);
  server()->Frame(100);
  // Flag 2: unlinked on every tick, without thinking; flag 8: cleared, then a normal think.
  EXPECT_EQ(std::count(game.unlinked.begin(), game.unlinked.end(), unlinked), 2);
  EXPECT_EQ(skipped->flags, 0);
  ASSERT_EQ(cl->ps.eventCount, 1);
  EXPECT_EQ(cl->ps.events[0].param2Int, 1);
}

TEST_F(ServerTest, MapEntitiesBeyondTheTableAreCut) {
  game.AddRecord(TES_ET_TARGET_SPEAKER, Vec3{8, 8, 8}, 0, 0, "", "", "sound/world/one.wav");
  game.handOut = 5000;
  ASSERT_TRUE(Create());
  harness.StartWithPlayer();
  EXPECT_TRUE(harness.modules.output.Printed("The map has 5000 entities, the server keeps the first 2016."))
      << Output();
  game.handOut = -7;
  harness.server->Shutdown();
  harness.server->Init(0);
  EXPECT_EQ(harness.server->ClientConnect(), 0);
}

// The server's variables are the program's only while the server runs, and a value set
// before the library is loaded reaches them on every load.
TEST_F(ServerTest, VariablesOnEveryLoadAndNeverAfterUnload) {
  vars.CreateInt("g_jumpspeed", 400, 0);
  for (int load = 0; load < 2; ++load) {
    ASSERT_TRUE(Create());
    ServerClient* cl = harness.StartWithPlayer();
    EXPECT_TRUE(vars.Exists("g_water_gravity"));
    cl->ps.origin = Vec3{0, 0, 24.001f};
    harness.Think(50);
    harness.Think(50, 0, 0, 10);
    EXPECT_EQ(cl->ps.events[0].id, TES_EV_JUMP);
    EXPECT_FLOAT_EQ(cl->ps.velocity.z, 350);  // 400, less a move's gravity
    harness.Destroy();
    // Read after the library is gone: the values are the variable system's own now.
    EXPECT_EQ(vars.GetInt("g_jumpspeed"), 400);
    EXPECT_EQ(vars.GetInt("g_speedscale"), 100);
  }
}

TEST_F(ServerTest, DeletingARunningServerGivesItsVariablesBack) {
  ASSERT_TRUE(Create());
  harness.StartWithPlayer();
  harness.library.destroy(harness.server);
  harness.server = nullptr;
  harness.library.Free();
  EXPECT_EQ(vars.GetInt("g_air_gravity"), 1000);
}

}  // namespace
