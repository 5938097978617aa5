#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Common/EntityRecord.h"
#include "Common/ModuleImport.h"
#include "Common/PlayerState.h"
#include "Common/TesIClient.h"
#include "Common/TesIVarSystem.h"
#include "tests/server/GameDoubles.h"
#include "tests/support/ModuleHarness.h"

// The client library loaded as the game loads it, fed player states by a fake game: the view
// it hands back and the sounds it plays.
namespace {

using ClientLibrary = LoadedLibrary<CreateClientFunc, DeleteClientFunc>;

const char kLoop[] = "sound/world/loop.wav";

class ClientTest : public ::testing::Test {
 protected:
  ClientTest() {
    import.game = &game;
    import.sound = &sound;
    import.vars = &modules.varSystem;
    import.out = &modules.output;
    vars.CreateInt("v_width", 640, 0);
    vars.CreateInt("v_height", 480, 0);
    vars.CreateInt("g_timedemo", 0, 0);
  }
  ~ClientTest() override { Unload(); }

  bool Load() {
    if (!library.Load("Client", "CreateClient", "DeleteClient")) return false;
    library.create(&client, &import);
    return client != nullptr;
  }
  void CreateWithoutImport() {
    TesIClient* made = nullptr;
    if (library.Load("Client", "CreateClient", "DeleteClient")) library.create(&made, nullptr);
  }
  void DeleteWithoutClient() {
    if (library.Load("Client", "CreateClient", "DeleteClient")) library.destroy(client);
  }
  void DeleteAnother() {
    if (Load()) library.destroy(reinterpret_cast<TesIClient*>(&game));
  }
  void Unload() {
    if (client != nullptr) {
      client->Shutdown();
      library.destroy(client);
      client = nullptr;
    }
    if (library.dll != nullptr) library.Free();
  }
  // A state standing at (0, 0, 100), eye 26 up.
  static PlayerState Standing(int commandTime = 0) {
    PlayerState ps{};
    ps.commandTime = commandTime;
    ps.origin = Vec3{0, 0, 100};
    ps.viewHeight = 26;
    return ps;
  }
  static PlayerState WithEvent(PlayerState ps, int id, float param1 = 0, float param2 = 0) {
    PlayerEvent& e = ps.events[ps.eventCount++ % 8];
    e = PlayerEvent{};
    e.id = id;
    e.param1 = param1;
    e.param1Int = static_cast<int>(std::lrint(param1));
    e.param2 = param2;
    e.param2Int = static_cast<int>(std::lrint(param2));
    return ps;
  }
  // One frame showing ps; returns the view.
  ViewSetup Show(const PlayerState& ps, int timeMs) {
    game.script = {ps};
    game.nextScripted = 0;
    client->Frame(timeMs);
    return game.views.back();
  }
  float EyeOffset(const ViewSetup& v) const { return v.origin.z - 126.0f; }

  ModuleHarness modules;
  TesIVarSystem& vars = modules.varSystem;
  FakeGame game;
  FakeSound sound;
  ModuleImport import{};
  ClientLibrary library;
  TesIClient* client = nullptr;
};

TEST_F(ClientTest, OneClientAtATimeWithItsVersion) {
  ASSERT_TRUE(Load());
  EXPECT_EQ(client->GetVersion(), 65537);
  TesIClient* second = reinterpret_cast<TesIClient*>(1);
  library.create(&second, &import);
  EXPECT_EQ(second, nullptr);
  EXPECT_TRUE(modules.output.Printed("*** Error : Only one Client instance is allowed.\n"));
}

using ClientDeathTest = ClientTest;

// The exports check what they are handed: an import record, and the one client to delete.
TEST_F(ClientDeathTest, TheExportsAssertWhatTheyAreHanded) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* assertion;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"import", [this] { CreateWithoutImport(); }},
      {"pClient", [this] { DeleteWithoutClient(); }},
      {"\\( TesIClient \\* \\)client == pClient", [this] { DeleteAnother(); }},
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(c.run(),
                 std::string("\\*\\*\\* Assertion failed: ") + c.assertion + " / Client/source/Client / [0-9]+")
        << c.assertion;
  }
}

TEST_F(ClientTest, InitLoadsTheMapsSoundsAndTheTwentyPlayerSounds) {
  game.AddRecord(TES_ET_TARGET_SPEAKER, Vec3{1, 2, 3}, 0, 1, "", "", kLoop);
  game.AddRecord(TES_ET_TARGET_SPEAKER, Vec3{1, 2, 3}, 0, 8, "", "", "sound/world/flat.wav");
  game.AddRecord(TES_ET_TARGET_SPEAKER, Vec3{1, 2, 3}, 0, 0, "", "", "sound/world/at.wav");
  game.AddRecord(TES_ET_TARGET_POSITION, Vec3{0, 0, 0});
  game.AddRecord(TES_ET_TRIGGER_TELEPORT, Vec3{0, 0, 0});
  game.AddRecord(TES_ET_LIGHT, Vec3{0, 0, 0}, 0, 0, "", "", "sound/world/ignored.wav");
  ASSERT_TRUE(Load());
  client->Init(false);
  const std::vector<std::string> maps = {kLoop, "sound/world/flat.wav", "sound/world/at.wav",
                                         "sound/world/jumppad.wav", "sound/world/telein.wav"};
  ASSERT_EQ(sound.loads.size(), maps.size() + 20);
  EXPECT_EQ(std::vector<std::string>(sound.loads.begin(), sound.loads.begin() + 5), maps);
  EXPECT_EQ(std::vector<uint32_t>(sound.modes.begin(), sound.modes.begin() + 5),
            (std::vector<uint32_t>{0x1002, 0x2001, 0x1001, 0x2001, 0x2001}));
  EXPECT_EQ(sound.loads[5], "base/sound/player/step/step1.wav");
  EXPECT_EQ(sound.loads[20], "base/sound/player/misc/gasp1.wav");
  EXPECT_EQ(sound.loads[21], "base/sound/player/misc/jump1.wav");
  EXPECT_EQ(sound.loads[24], "base/sound/player/misc/watr_un.wav");
  for (size_t i = 5; i < sound.modes.size(); ++i) EXPECT_EQ(sound.modes[i], 0x2001u);
  // The loop plays from the start, where the speaker is.
  ASSERT_EQ(sound.played.size(), 1u);
  EXPECT_EQ(sound.played[0].channel, 7);
  EXPECT_EQ(sound.played[0].handle, 0);
  EXPECT_EQ(sound.played[0].position.z, 3);
  // Its handle is 0, a real one, and is given back at the end.
  client->Shutdown();
  EXPECT_EQ(std::count(sound.released.begin(), sound.released.end(), 0), 1);
  EXPECT_EQ(sound.released.size(), 21u);
  client->Init(false);
}

TEST_F(ClientTest, StandingStillTheEyeIsViewHeightAboveTheOrigin) {
  ASSERT_TRUE(Load());
  client->Init(false);
  PlayerState ps = Standing();
  ps.viewAngles = Vec3{10, 20, 0};
  const ViewSetup v = Show(ps, 1000);
  EXPECT_EQ(v.origin.z, 126);
  EXPECT_EQ(v.angles[0], 10);
  EXPECT_EQ(v.angles[1], 20);
  EXPECT_EQ(v.angles[2], 0);
  EXPECT_EQ(v.fov, 90);
  EXPECT_EQ(v.aspect, 1.3333334f);
  EXPECT_EQ(v.width, 640);
  EXPECT_EQ(v.height, 480);
}

// b = |sin((bobCycle & 127) pi / 127)|: 64 gives 0.99992; pitch and roll 0.002 b xySpeed,
// roll against the cycle's second half, height 0.005 b max(xySpeed, 50) up to 6, all three
// bobs but the height tripled while crouched.
TEST_F(ClientTest, BobByCycleAndSpeed) {
  const struct {
    int bobCycle;
    float xySpeed;
    bool ducked;
    float pitch, roll, up;
  } cases[] = {
      {0, 300, false, 0, 0, 0},
      {64, 300, false, 0.59995f, 0.59995f, 1.49988f},
      {192, 300, false, 0.59995f, -0.59995f, 1.49988f},
      {64, 300, true, 1.79986f, 1.79986f, 1.49988f},
      {64, 10, false, 0.019998f, 0.019998f, 0.24998f},
      {64, 2000, false, 3.99969f, 3.99969f, 6},
  };
  ASSERT_TRUE(Load());
  client->Init(false);
  for (const auto& c : cases) {
    PlayerState ps = Standing();
    ps.bobCycle = c.bobCycle;
    ps.xySpeed = c.xySpeed;
    ps.pmFlags = c.ducked ? TES_PMF_DUCKED : 0;
    const ViewSetup v = Show(ps, 1000);
    EXPECT_NEAR(v.angles[0], c.pitch, 1e-4) << c.bobCycle << " " << c.xySpeed;
    EXPECT_NEAR(v.angles[2], c.roll, 1e-4) << c.bobCycle << " " << c.xySpeed;
    EXPECT_NEAR(EyeOffset(v), c.up, 1e-4) << c.bobCycle << " " << c.xySpeed;
  }
}

// Down to the landing's depth in 150 ms and back up in 300 more.
TEST_F(ClientTest, LandingDipsAndComesBack) {
  ASSERT_TRUE(Load());
  client->Init(false);
  const struct {
    int id;
    float depth;
  } falls[] = {{TES_EV_LAND, -8}, {TES_EV_FALL_MEDIUM, -16}, {TES_EV_FALL_FAR, -24}};
  int t = 10000;
  for (const auto& fall : falls) {
    Show(WithEvent(Standing(), fall.id), t);
    for (int d : {75, 150, 300, 450}) {
      const float expected = d == 75 ? fall.depth / 2 : d == 150 ? fall.depth : d == 300 ? fall.depth / 2 : 0;
      EXPECT_NEAR(EyeOffset(Show(Standing(), t + d)), expected, 1e-4) << fall.id << " at " << d;
    }
    t += 1000;
  }
  ASSERT_EQ(sound.played.size(), 3u);
  EXPECT_EQ(sound.Name(sound.played[0].handle), "base/sound/player/misc/land1.wav");
  EXPECT_EQ(sound.Name(sound.played[2].handle), "base/sound/player/misc/fall1.wav");
  EXPECT_EQ(sound.played[2].channel, -1);
}

// Steps of 12 add 24 each but never make more than 32 together; a recorded demo's steps
// are not smoothed.
TEST_F(ClientTest, StepOffsetIsAtMost32) {
  for (bool remote : {false, true}) {
    ASSERT_TRUE(Load());
    client->Init(remote);
    vars.SetInt("g_timedemo", 1, 0);
    float deepest = 0;
    for (int i = 0; i < 3; ++i) {
      deepest = std::min(deepest, EyeOffset(Show(WithEvent(Standing(i * 10), TES_EV_STEP, 12), 5000 + i * 10)));
    }
    EXPECT_FLOAT_EQ(deepest, remote ? 0 : -32) << remote;
    if (!remote) {
      EXPECT_NEAR(EyeOffset(Show(Standing(30), 5120)), -(200 - 100) * 32.0f / 200, 1e-4);
    }
    Unload();
  }
}

// The eye height changes at once by 14; the offset starts 16 the other way and fades over 200 ms.
TEST_F(ClientTest, CrouchOffsetFades) {
  ASSERT_TRUE(Load());
  client->Init(false);
  Show(WithEvent(Standing(), TES_EV_DUCK_DOWN, -16), 3000);
  EXPECT_NEAR(EyeOffset(Show(Standing(), 3000)), 16, 1e-4);
  EXPECT_NEAR(EyeOffset(Show(Standing(), 3100)), 8, 1e-4);
  EXPECT_NEAR(EyeOffset(Show(Standing(), 3200)), 0, 1e-4);
  Show(WithEvent(Standing(), TES_EV_DUCK_UP, 16), 4000);
  EXPECT_NEAR(EyeOffset(Show(Standing(), 4050)), -12, 1e-4);
}

// A 2.5 s swing of one degree either way around 90.
TEST_F(ClientTest, FieldOfViewSwingsUnderWater) {
  ASSERT_TRUE(Load());
  client->Init(false);
  PlayerState ps = Standing();
  ps.waterLevel = 3;
  float low = 100, high = 0;
  for (int t = 0; t < 2500; t += 25) {
    const ViewSetup v = Show(ps, t);
    low = std::min(low, v.fov);
    high = std::max(high, v.fov);
    EXPECT_NEAR(v.aspect, (120 - (v.fov - 90)) / v.fov, 1e-5);
  }
  EXPECT_NEAR(low, 89, 1e-3);
  EXPECT_NEAR(high, 91, 1e-3);
  EXPECT_NEAR(Show(ps, 625).fov, 91, 1e-4);
}

TEST_F(ClientTest, EachEventItsSound) {
  const struct {
    int id;
    const char* sound;  // a name the handle must start with
    int channel;
  } cases[] = {
      {TES_EV_JUMP, "base/sound/player/misc/jump1", 4},
      {TES_EV_FALLING, "base/sound/player/misc/falling1", 2},
      {TES_EV_FOOTSTEP, "base/sound/player/step/step", 4},
      {TES_EV_FOOTSTEP_METAL, "base/sound/player/step/clank", 4},
      {TES_EV_FOOTSPLASH, "base/sound/player/step/splash", 4},
      {TES_EV_FOOTWADE, "base/sound/player/step/splash", 4},
      {TES_EV_WATER_ENTER, "base/sound/player/misc/watr_in", -1},
      {TES_EV_WATER_LEAVE, "base/sound/player/misc/watr_out", -1},
      {TES_EV_WATER_UNDER, "base/sound/player/misc/watr_un", -1},
      {TES_EV_WATER_CLEAR, "base/sound/player/misc/gasp1", -1},
  };
  ASSERT_TRUE(Load());
  client->Init(false);
  for (const auto& c : cases) {
    sound.played.clear();
    Show(WithEvent(Standing(), c.id), 1000);
    ASSERT_EQ(sound.played.size(), 1u) << EventName(c.id);
    EXPECT_EQ(sound.Name(sound.played[0].handle).rfind(c.sound, 0), 0u) << EventName(c.id);
    EXPECT_EQ(sound.played[0].channel, c.channel) << EventName(c.id);
    EXPECT_FALSE(sound.played[0].positioned) << EventName(c.id);
  }
  // A speaker's sound where the event says, on its channel, by its handle.
  sound.played.clear();
  PlayerState ps = WithEvent(Standing(), TES_EV_SOUND, -1, 3);
  ps.events[0].origin = Vec3{5, 6, 7};
  Show(ps, 1000);
  ASSERT_EQ(sound.played.size(), 1u);
  EXPECT_EQ(sound.played[0].handle, 3);
  EXPECT_EQ(sound.played[0].channel, -1);
  EXPECT_EQ(sound.played[0].position.y, 6);
  sound.played.clear();
  Show(WithEvent(WithEvent(Standing(), 999), TES_EV_GLOBAL_SOUND2, 0, 4), 1000);
  ASSERT_EQ(sound.played.size(), 1u);
  EXPECT_EQ(sound.played[0].handle, 4);
}

// Only the ring's eight slots are played, whatever count a recorded state claims.
TEST_F(ClientTest, AtMostEightEvents) {
  ASSERT_TRUE(Load());
  client->Init(false);
  for (int count : {10, 1 << 30, -5}) {
    sound.played.clear();
    PlayerState ps = Standing();
    for (int i = 0; i < 8; ++i) ps = WithEvent(ps, TES_EV_JUMP);
    ps.eventCount = count;
    Show(ps, 1000);
    EXPECT_EQ(sound.played.size(), count < 0 ? 0u : 8u) << count;
  }
}

// A demo's states every 50 ms, frames every 10 ms: the view moves 10 units a frame, one
// state behind. Until the second state comes the first is shown as it is.
TEST_F(ClientTest, PlaybackIsSmoothedBetweenRecordedStates) {
  ASSERT_TRUE(Load());
  client->Init(true);
  std::vector<float> x;
  for (int frame = 0; frame < 16; ++frame) {
    PlayerState ps = Standing(frame / 5 * 50);
    ps.origin.x = static_cast<float>(ps.commandTime);
    x.push_back(Show(ps, 1000 + frame * 10).origin.x);
  }
  const float expected[] = {0, 0, 0, 0, 0, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], expected[i], 1e-4) << i;
}

TEST_F(ClientTest, WithoutPlaybackOrInATimedDemoStatesAreShownAsTheyAre) {
  for (int mode = 0; mode < 2; ++mode) {
    ASSERT_TRUE(Load());
    client->Init(mode == 1);
    vars.SetInt("g_timedemo", mode, 0);
    for (int frame = 0; frame < 8; ++frame) {
      PlayerState ps = Standing(frame / 5 * 50);
      ps.origin.x = static_cast<float>(ps.commandTime);
      EXPECT_EQ(Show(ps, 1000 + frame * 10).origin.x, ps.origin.x);
    }
    Unload();
  }
}

// Recorded states come from files: times far apart, cycles and heights out of range and
// parameters at the ends of the integers are shown without overflow.
TEST_F(ClientTest, RecordedNumbersOutOfRange) {
  ASSERT_TRUE(Load());
  client->Init(true);
  const int32_t times[] = {0, INT32_MAX - 5, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, 0, INT32_MIN + 1};
  for (int frame = 0; frame < 8; ++frame) {
    PlayerState ps = WithEvent(Standing(times[frame]), TES_EV_DUCK_DOWN, 1e9f);
    ps.events[0].param1Int = INT32_MIN;
    ps.bobCycle = frame % 2 ? INT32_MAX : INT32_MIN;
    ps.viewHeight = frame % 2 ? INT32_MIN : INT32_MAX;
    ps.xySpeed = 1e30f;
    Show(ps, frame * 10);
  }
  EXPECT_EQ(game.views.size(), 8u);
}

TEST_F(ClientTest, YawTurnsTheShortWay) {
  ASSERT_TRUE(Load());
  client->Init(true);
  PlayerState from = Standing(0), to = Standing(100);
  from.viewAngles[1] = 350;
  to.viewAngles[1] = 10;
  // The second state starts the blend; 50 ms later it is half way.
  Show(from, 0);
  Show(to, 50);
  Show(to, 60);
  EXPECT_NEAR(game.views.back().angles[1], 360, 1e-3);
}

// Recorded cycles run on through 255 to 0: states every 50 ms stepping the cycle by 40 (200,
// 240, 24, 64) are blended forward by 8 a frame, one state behind, across the wrap as well.
TEST_F(ClientTest, PlaybackBobCycleRunsOnThroughItsWrap) {
  ASSERT_TRUE(Load());
  client->Init(true);
  for (int frame = 0; frame < 20; ++frame) {
    PlayerState ps = Standing(frame / 5 * 50);
    ps.bobCycle = (200 + frame / 5 * 40) & 255;
    ps.xySpeed = 300;
    const ViewSetup v = Show(ps, 1000 + frame * 10);
    const int cycle = 200 + 8 * std::max(frame - 5, 0);
    const float bob = 0.002f * 300 * static_cast<float>(std::fabs(std::sin((cycle & 127) * M_PI / 127)));
    EXPECT_NEAR(v.angles[0], bob, 1e-4) << frame;
    EXPECT_NEAR(v.angles[2], (cycle & 128) != 0 ? -bob : bob, 1e-4) << frame;
  }
}

// A repeated recorded state does not sound again; the second state's events do sound.
TEST_F(ClientTest, PlaybackPlaysEachStatesEventsOnce) {
  ASSERT_TRUE(Load());
  client->Init(true);
  for (int frame = 0; frame < 15; ++frame) Show(WithEvent(Standing(frame / 5 * 50), TES_EV_JUMP), frame * 10);
  EXPECT_EQ(sound.played.size(), 3u);
}

// Values set before the library is loaded, and those the client left behind, are used on
// every load; the client's own variables never stay with the program after it is gone.
TEST_F(ClientTest, VariablesOnEveryLoadAndNeverAfterUnload) {
  vars.CreateFloat("g_bobup", 0.01f, 0);
  for (int load = 0; load < 2; ++load) {
    ASSERT_TRUE(Load());
    client->Init(false);
    client->Init(false);
    PlayerState ps = Standing();
    ps.bobCycle = 64;
    ps.xySpeed = 100;
    EXPECT_NEAR(EyeOffset(Show(ps, 1000)), 0.99992f, 1e-4);
    Unload();
    EXPECT_FLOAT_EQ(vars.GetFloat("g_bobup"), 0.01f);
    EXPECT_FLOAT_EQ(vars.GetFloat("g_bobpitch"), 0.002f);
    EXPECT_EQ(vars.GetInt("g_steptime"), 200);
  }
}

// A demo changing maps starts the client again from inside its own frame, while the game
// fetches the state: the loop of the first map stops, and the frame goes on safely.
struct Restart {
  TesIClient* client;
  int times;
};

void RestartInsideFrame(void* context) {
  Restart* restart = static_cast<Restart*>(context);
  if (restart->times-- > 0) restart->client->Init(true);
}

TEST_F(ClientTest, StartedAgainInsideItsOwnFrame) {
  game.AddRecord(TES_ET_TARGET_SPEAKER, Vec3{1, 2, 3}, 0, 2, "", "", kLoop);
  ASSERT_TRUE(Load());
  client->Init(true);
  Restart restart{client, 1};
  game.hookContext = &restart;
  game.onGetPlayerState = RestartInsideFrame;
  // The view goes on as from a fresh start.
  const float expected[] = {0, 0, 0, 0, 0, 0, 10, 20, 30, 40, 50, 60};
  for (int frame = 0; frame < 12; ++frame) {
    PlayerState ps = Standing(frame / 5 * 50);
    ps.origin.x = static_cast<float>(ps.commandTime);
    EXPECT_NEAR(Show(ps, 5000 + frame * 10).origin.x, expected[frame], 1e-4) << frame;
  }
  game.onGetPlayerState = nullptr;
  // The loop was played twice and stopped in between.
  ASSERT_EQ(sound.played.size(), 2u);
  EXPECT_EQ(std::count(sound.released.begin(), sound.released.end(), 0), 1);
  Unload();
  EXPECT_EQ(std::count(sound.released.begin(), sound.released.end(), 0), 2);
  for (const char* name : {"g_bobpitch", "g_bobroll", "g_bobup", "g_steptime", "g_ducktime"})
    EXPECT_TRUE(vars.Exists(name)) << name;  // kept by the variable system, its own copies
  vars.List();
}

TEST_F(ClientTest, DeletingARunningClientGivesItsVariablesBack) {
  ASSERT_TRUE(Load());
  client->Init(false);
  library.destroy(client);
  client = nullptr;
  library.Free();
  EXPECT_FLOAT_EQ(vars.GetFloat("g_bobroll"), 0.002f);
}

}  // namespace
