// The game's start-up and shutdown, and its frame: keys into commands, the server's ticks,
// the 2-D items, the ui and client frames, screenshots and Escape.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/source/Demo.h"
#include "Game/source/LocalPlayer.h"
#include "tests/game/GameFixture.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Calls Init directly, because Start would empty the log this test reads. The clock's 1.5 seconds
// reach the ui as 1500 milliseconds.
TEST_F(GameTest, InitLoadsThePicturesBindsTheUiAndRegistersVariablesAndCommands) {
  clock.time = 1.5;
  made->Init();
  started = true;
  EXPECT_TRUE(Logged({"engine.LoadShader gfx/2d/bigchars 0 3", "engine.LoadShader gfx/misc/logo_anim 0 3",
                      "engine.LoadShader gfx/misc/black 0 3", "Loading UI API v1.0\n", "[ui] Init 1500"}));
  // The font is the first picture loaded, bigchars, so it has the fake engine's first handle.
  EXPECT_EQ(made->Font(), 1);
  EXPECT_NE(world.progress, nullptr);
  EXPECT_EQ(varSystem.GetInt("g_collide"), 1);
  EXPECT_EQ(varSystem.GetInt("g_fly"), 0);
  EXPECT_EQ(varSystem.GetInt("g_step"), 19);
  EXPECT_TRUE(varSystem.Exists("g_timedemo"));
  // Two commands remain after Shutdown as well, as the next test shows; Init adds the other four.
  EXPECT_EQ(cmdSystem.Count(), 2 + 4);
}

TEST_F(GameTest, ShutdownEndsTheMapAndUndoesInitInOrder) {
  Start();
  StartMap();
  made->Shutdown();
  // Keeps TearDown from shutting the game down a second time.
  started = false;
  EXPECT_TRUE(Logged({"engine.DrawOverlays", "engine.EndFrame", "engine.UnloadMap", "[client] Shutdown",
                      "[server] Shutdown", "[ui] SetState 1 (null)", "engine.ReleaseShader 1", "engine.ReleaseShader 2", "engine.ReleaseShader 3",
                      "[ui] Shutdown", "[library] Delete own"}));
  // After Shutdown the game's own variable no longer follows the variable system: setting 7 there
  // leaves g_step at 19.
  varSystem.SetInt("g_step", 7, 0);
  EXPECT_EQ(g_step.intValue, 19);
  EXPECT_EQ(cmdSystem.Count(), 2);
  EXPECT_EQ(made->uiLib, nullptr);
}

// The variable has to exist before Init, which loads the music. That load is missing from the
// expected entries because Start and its clearing come after it; the 5 is the handle the fake
// gives to every sample.
TEST_F(GameTest, MusicLoadsAtStartPlaysWithEachMapAndIsFreedAtShutdown) {
  varSystem.CreateString("g_music", "music/theme.wav", 0);
  Start();
  cmdSystem.ExecString("map test");
  made->Shutdown();
  started = false;
  EXPECT_THAT(Entries("sound."), ElementsAre("sound.Play (null) 0 5", "sound.FreeSample 5"));
}

// The sound layer would refuse the handle of no music with a warning in a clean run's log.
TEST_F(GameTest, WithoutMusicNoMusicIsPlayedOrFreed) {
  Start();
  cmdSystem.ExecString("map test");
  made->Shutdown();
  started = false;
  EXPECT_THAT(Entries("sound."), IsEmpty());
}

// Complements the test above: Init is called without clearing, so the load itself can be seen, and
// nothing is played before a map starts.
TEST_F(GameTest, MusicLoadsOnceAtInitInLoopingTwoDMode) {
  varSystem.CreateString("g_music", "music/theme.wav", 0);
  made->Init();
  started = true;
  EXPECT_THAT(Entries("sound."), ElementsAre("sound.LoadSample music/theme.wav 0x2002"));
}

// The name is turned down before the sound layer is asked for anything, so the only trace is the
// printed message.
TEST_F(GameTest, MusicNamedOutsideTheGameFolderIsNotLoaded) {
  varSystem.CreateString("g_music", "../../music.wav", 0);
  made->Init();
  started = true;
  EXPECT_THAT(Entries("sound."), IsEmpty());
  EXPECT_TRUE(Has("*** g_music ../../music.wav: the name leaves the game folder\n"));
}

TEST_F(GameTest, WithoutASoundLayerTheGamePlaysSilent) {
  // Set before Init, and with music named, so that loading, playing and the listener's update all
  // have to cope with a null sound layer.
  sound = nullptr;
  varSystem.CreateString("g_music", "music/theme.wav", 0);
  Start();
  StartMap();
  FrameAt(100);
  EXPECT_THAT(Entries("[client] Frame"), ElementsAre("[client] Frame 100 events 1"));
}

// SetUp has already made the first game, so one more call is enough.
TEST_F(GameTest, SecondGameIsFatal) {
  EXPECT_DEATH(CreateGame(), GameFatal("*** Error : Only one Game instance is allowed.\n"));
}

TEST_F(GameTest, DeletingWithoutAGameFailsItsAssertion) {
  // The statement runs in a child process, so the game made in SetUp still exists here and
  // TearDown can delete it.
  EXPECT_DEATH(
      {
        DeleteGame(made);
        DeleteGame(made);
      },
      GameAssertion("game"));
}

// The demo list plays its first demo at start-up unless g_dev is set.
struct DemoListCase {
  const char* name;
  const char* file;  // null: no demo.cmd
  int dev;
  // The names the demo list holds after Init, in order.
  std::vector<std::string> names;
  const char* printed;  // what "play" says, or null when it is not run
};

// GoogleTest finds this by argument type and prints the case's name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const DemoListCase& c, std::ostream* os) { *os << c.name; }

class DemoListTest : public GameTest, public testing::WithParamInterface<DemoListCase> {};

// What "play" prints when it gets as far as opening the demo. The fake file system holds no such
// file, so this message proves that the first name of the list was played.
const char kNoDemoOne[] = "Can't found file : demos/one.dem\n.";

TEST_P(DemoListTest, StartsTheFirstDemo) {
  const DemoListCase& c = GetParam();
  if (c.file != nullptr) files.files["demo.cmd"] = c.file;
  // Created before Init, because the list is read and played there.
  varSystem.CreateInt("g_dev", c.dev, 0);
  made->Init();
  started = true;
  std::vector<std::string> names;
  for (int i = 0; i < demo.ListCount(); ++i) names.push_back(demo.ListName(i));
  EXPECT_EQ(names, c.names);
  // Looks for both messages of "play", so a case that expects none fails on either, and not just
  // on the one it happens to name.
  const bool playPrinted = Has(kNoDemoOne) || Has("*** sintax error:\n--- play 'demoname'\n");
  EXPECT_EQ(playPrinted, c.printed != nullptr);
  if (c.printed != nullptr) {
    EXPECT_TRUE(Has(c.printed));
  }
  EXPECT_EQ(files.openFiles, 0);
}

// With g_dev set the list stays empty even though the file exists. The text ends before the file's
// last byte, so "one two" gives "one" and "tw". A file with only comments still runs "play", but
// without a name, hence the syntax message.
INSTANTIATE_TEST_SUITE_P(
    Game, DemoListTest,
    testing::Values(DemoListCase{"NoFile", nullptr, 0, {}, nullptr},
                    DemoListCase{"TwoNames", "one\ntwo\n", 0, {"one", "two"}, kNoDemoOne},
                    DemoListCase{"Developer", "one\ntwo\n", 1, {}, nullptr},
                    DemoListCase{"LastByteEndsTheText", "one two", 0, {"one", "tw"}, kNoDemoOne},
                    DemoListCase{"OnlyComments", "// none\n", 0, {}, "*** sintax error:\n--- play 'demoname'\n"}),
    [](const testing::TestParamInfo<DemoListCase>& info) { return std::string(info.param.name); });

// The name of 300 characters comes first and takes no place in the list: entry 0 is d0. Of d0 to
// d299 the first 256 fit, so the last one kept is d255.
TEST_F(GameTest, DemoListKeepsAtMost256NamesAndLeavesOutOverlongOnes) {
  std::string text = std::string(300, 'x') + "\n";
  for (int i = 0; i < 300; ++i) text += "d" + std::to_string(i) + "\n";
  files.files["demo.cmd"] = text;
  made->Init();
  started = true;
  ASSERT_EQ(demo.ListCount(), 256);
  EXPECT_STREQ(demo.ListName(0), "d0");
  EXPECT_STREQ(demo.ListName(255), "d255");
  EXPECT_TRUE(Has("*** demo.cmd: a name of more than 255 characters is left out\n"));
}

// Which calls one frame makes, by what is running.
TEST_F(GameTest, FrameWithoutAMapRunsOnlyTheUiScreenshotsAndTheQueue) {
  Start();
  // The F12 key, which asks for the screenshot; the next code is the up arrow, which moves the
  // player when a map runs and must do nothing here.
  keys.keys[0x58] = 1;
  keys.keys[0xC8] = 1;
  // A queued command waits for the end of the frame, so its output comes after the ui's frame and
  // the screenshot.
  made->QueueCommand("echo", "queued");
  EXPECT_EQ(FrameAt(100), 1);
  EXPECT_THAT(gameLog, ElementsAre("[ui] Frame 100", "engine.Screenshot", "queued\n"));
}

// ElementsAre compares the whole log, so an extra call or a changed order fails too. The server
// ticks before the client's frame, and the listener is placed before the world is drawn. Picture 2
// is the logo, 220 by 64 in the lower right corner of the 640 by 480 screen.
TEST_F(GameTest, FrameOfAPlayedMapThinksTicksDrawsAndShowsTheView) {
  Start();
  StartMap();
  // A frame of 0.02 seconds gives 1 / 0.02 = 50.00 fps. The text is drawn twice, the second time
  // one unit right and down in colour 0.
  clock.frameTime = 0.02;
  EXPECT_EQ(FrameAt(50), 1);
  EXPECT_THAT(gameLog,
              ElementsAre("[server] ClientThink 0: time 50 buttons 0 angles 0 0 moves 0 0 0", "[server] Frame 50",
                          "engine.DrawPic 2 420 416 640 480 0 0 1 1", "engine.DrawString \"50.00 fps\" 1 3 18 1.25 7",
                          "engine.DrawString \"50.00 fps\" 1 4 19 1.25 0", "[ui] Frame 50",
                          "[client] Frame 50 events 1",
                          "sound.SetListener 0 0 0 / 0.000 0.000 1.000 / 0.000 1.000 0.000",
                          "engine.SetView 0 0 640 480", "engine.DrawWorld", "engine.DrawOverlays", "engine.EndFrame"));
}

TEST_F(GameTest, FirstFrameShowsNoRateRatherThanInfinity) {
  Start();
  StartMap();
  // A zero frame time would make the rate a division by zero; 0.00 is shown instead.
  clock.frameTime = 0.0;
  FrameAt(10);
  EXPECT_TRUE(Has("engine.DrawString \"0.00 fps\" 1 3 18 1.25 7"));
}

TEST_F(GameTest, RendererCountersShowOnlyWithTimesAndDeveloper) {
  Start();
  StartMap();
  // Both variables are created while the map runs, so the frame has to look them up anew. With
  // g_times alone the counters must not show.
  varSystem.CreateInt("g_times", 1, 0);
  FrameAt(10);
  EXPECT_THAT(Entries("engine.DrawString \"100"), IsEmpty());
  varSystem.CreateInt("g_dev", 1, 0);
  FrameAt(20);
  EXPECT_THAT(Entries("engine.DrawString \"100"),
              ElementsAre("engine.DrawString \"100 polys 200 elems 300 vertexes    4 state changes\" 1 5 44 0.75 7",
                          "engine.DrawString \"100 polys 200 elems 300 vertexes    4 state changes\" 1 6 45 0.75 0"));
}

// At 60 ms a tick is due and runs, while the held up arrow reaches neither the server, which gets
// no ClientThink, nor the player's forward move.
TEST_F(GameTest, ActiveUiStopsTheMovesButNotTheTicks) {
  Start();
  StartMap();
  varSystem.CreateInt("test_ui_active", 1, 0);
  keys.keys[0xC8] = 1;
  FrameAt(60);
  EXPECT_THAT(Entries("[server]"), ElementsAre("[server] Frame 60"));
  EXPECT_EQ(player.forwardMove, 0);
}

// At most one tick a frame, and the tick's time is the frame's.
struct TickCase {
  const char* name;
  // The times of the frames in milliseconds, run in turn on one map, so each tick counts from the
  // one before it.
  std::vector<int> frames;
  std::vector<std::string> ticks;
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class TickTest : public GameTest, public testing::WithParamInterface<TickCase> {};

TEST_P(TickTest, RunsWhenFiftyMillisecondsHavePassed) {
  Start();
  StartMap();
  for (int ms : GetParam().frames) FrameAt(ms);
  EXPECT_EQ(Entries("[server] Frame"), GetParam().ticks);
}

// In the late case the tick at 120 makes up for nothing missed: 169 is 49 ms later and too early,
// 170 is 50 ms later and ticks. In the pause case the 300 ms between 100 and 400 give one tick,
// and the next is due at 450.
INSTANTIATE_TEST_SUITE_P(
    Game, TickTest,
    testing::Values(TickCase{"Before50", {49}, {}}, TickCase{"At50", {50}, {"[server] Frame 50"}},
                    TickCase{"LateFrameRunsOneTick", {120, 169, 170},
                             {"[server] Frame 120", "[server] Frame 170"}},
                    TickCase{"EveryFrameAfterAPause", {50, 60, 100, 400, 449, 450},
                             {"[server] Frame 50", "[server] Frame 100", "[server] Frame 400", "[server] Frame 450"}}),
    [](const testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

// The second map is started by the bare command, since StartMap would clear the entry looked for.
// The first map's own Init entry is already gone, so just one remains.
TEST_F(GameTest, SecondMapStartsTheServerAtTheFirstMapsLastTick) {
  Start();
  StartMap("first");
  FrameAt(250);
  cmdSystem.ExecString("map second");
  EXPECT_THAT(Entries("[server] Init"), ElementsAre("[server] Init 250"));
}

// Keys and the mouse, as the command the server fetches after them.
struct KeyCase {
  const char* name;
  // Pairs of input code and value: 1 for a key or button held, and the distance moved for the
  // mouse axes 256 and 257.
  std::vector<std::pair<int, int>> held;
  const char* command;  // the server's log of the command
  // The two variables after the frame; a case that does not touch them expects their defaults, 1
  // and 0.
  int collide, fly;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyTest : public GameTest, public testing::WithParamInterface<KeyCase> {};

// The frame at 10 ms is too early for a tick, yet the command is still built and handed to the
// server: ClientThink runs on every frame here, not only on ticks.
TEST_P(KeyTest, BuildTheCommand) {
  const KeyCase& c = GetParam();
  Start();
  StartMap();
  for (const auto& [code, value] : c.held) keys.keys[code] = value;
  FrameAt(10);
  EXPECT_THAT(Entries("[server] ClientThink"), ElementsAre(std::string("[server] ClientThink 0: time 10 ") + c.command));
  EXPECT_EQ(varSystem.GetInt("g_collide"), c.collide);
  EXPECT_EQ(varSystem.GetInt("g_fly"), c.fly);
}

// Opposite arrows cancel out, but the second button replaces what control set: 10, not 9. One
// mouse step turns by 32 units, so 3 gives 96 and -2 gives -64. F1 and F3 held together leave F3's
// values, because F3 is handled last; the order of the pairs plays no part, as all are down before
// the frame.
INSTANTIATE_TEST_SUITE_P(
    Game, KeyTest,
    testing::Values(KeyCase{"Up", {{0xC8, 1}}, "buttons 0 angles 0 0 moves -1 0 0", 1, 0},
                    KeyCase{"Down", {{0xD0, 1}}, "buttons 0 angles 0 0 moves 1 0 0", 1, 0},
                    KeyCase{"Right", {{0xCD, 1}}, "buttons 0 angles 0 0 moves 0 1 0", 1, 0},
                    KeyCase{"Left", {{0xCB, 1}}, "buttons 0 angles 0 0 moves 0 -1 0", 1, 0},
                    KeyCase{"UpAndDown", {{0xC8, 1}, {0xD0, 1}}, "buttons 0 angles 0 0 moves 0 0 0", 1, 0},
                    KeyCase{"RightControl", {{0x9D, 1}}, "buttons 0 angles 0 0 moves 0 0 -1", 1, 0},
                    KeyCase{"RightShiftWalks", {{0x36, 1}}, "buttons 8 angles 0 0 moves 0 0 0", 1, 0},
                    KeyCase{"SecondButtonAfterControl", {{0x9D, 1}, {260, 1}}, "buttons 0 angles 0 0 moves 0 0 10", 1, 0},
                    KeyCase{"MouseTurns", {{257, 3}, {256, -2}}, "buttons 0 angles 96 -64 moves 0 0 0", 1, 0},
                    KeyCase{"F2Flies", {{0x3C, 1}}, "buttons 0 angles 0 0 moves 0 0 0", 1, 1},
                    KeyCase{"F3FliesThroughWalls", {{0x3D, 1}}, "buttons 0 angles 0 0 moves 0 0 0", 0, 1},
                    KeyCase{"F3ActsAfterF1", {{0x3D, 1}, {0x3B, 1}}, "buttons 0 angles 0 0 moves 0 0 0", 0, 1}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(GameTest, F1WalksAgain) {
  Start();
  StartMap();
  // Starts from the opposite of the defaults, so the test cannot pass unless F1 really sets both.
  varSystem.SetInt("g_fly", 1, 0);
  varSystem.SetInt("g_collide", 0, 0);
  keys.keys[0x3B] = 1;
  FrameAt(10);
  EXPECT_EQ(varSystem.GetInt("g_collide"), 1);
  EXPECT_EQ(varSystem.GetInt("g_fly"), 0);
}

// One step adds 32: 32760 + 32 = 32792, which is 65536 too much for a signed 16-bit angle and
// becomes -32744.
TEST_F(GameTest, ViewAnglesWrapAtSixteenBits) {
  Start();
  StartMap();
  player.angles[1] = 32760;
  keys.keys[256] = 1;
  FrameAt(10);
  EXPECT_EQ(player.angles[1], -32744);
  // The smallest int, written as a sum because its positive part does not fit an int. Times 32 it
  // is a whole multiple of 65536, so the angle stays where it was.
  keys.keys[256] = -2147483647 - 1;
  FrameAt(20);
  EXPECT_EQ(player.angles[1], -32744);
}

// The key acts for as long as it is down, not just when it is first pressed: three frames, three
// screenshots.
TEST_F(GameTest, F12HeldTakesAScreenshotEachFrame) {
  Start();
  StartMap();
  keys.keys[0x58] = 1;
  for (int ms : {10, 20, 30}) FrameAt(ms);
  EXPECT_EQ(Entries("engine.Screenshot").size(), 3u);
}

// A demo in memory, played on a map without a server.
class DemoFrameTest : public GameTest {
 protected:
  // Builds the demo by hand instead of reading a file; its frames are the zeroed ones from SetUp.
  // The position is set after StartPlayback, and the log is cleared last, so a test sees only its
  // own frames.
  void Play(int frames, int at) {
    Start();
    demo.loaded = true;
    demo.header.frameCount = frames;
    snprintf(demo.header.mapName, sizeof demo.header.mapName, "%s", "demomap");
    demo.StartPlayback(*made);
    demo.currentFrame = at;
    gameLog.clear();
  }
};

// Repeats the steps of Play, because Play clears the entries that show which libraries were bound.
TEST_F(DemoFrameTest, PlaybackBindsOnlyTheClient) {
  Start();
  demo.loaded = true;
  demo.header.frameCount = 10;
  snprintf(demo.header.mapName, sizeof demo.header.mapName, "%s", "demomap");
  demo.StartPlayback(*made);
  EXPECT_TRUE(demo.IsPlaying());
  EXPECT_THAT(Entries("[server]"), IsEmpty());
  EXPECT_FALSE(Has("Server API v1.2\n"));
  EXPECT_TRUE(Logged({"engine.LoadMap demomap", "Client API v1.1\n", "[client] Init 1 entities 0",
                      "[ui] SetState 2 demomap"}));
  gameLog.clear();
  // With a server running, this key and 100 ms would give both a command and a tick; playback must
  // produce neither.
  keys.keys[0xC8] = 1;
  FrameAt(100);
  EXPECT_THAT(Entries("[server]"), IsEmpty());
  EXPECT_TRUE(Logged({"engine.DrawPic 2 420 416 640 480 0 0 1 1", "[ui] Frame 100", "[client] Frame 100 events 0"}));
}

struct FadeCase {
  const char* name;
  // The demo's length and the position played, both counted in demo frames.
  int frames, at;
  std::vector<std::string> colours;
};

void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }

class FadeTest : public DemoFrameTest, public testing::WithParamInterface<FadeCase> {};

TEST_P(FadeTest, FadesTheFirstAndLastFrames) {
  Play(GetParam().frames, GetParam().at);
  FrameAt(100);
  EXPECT_EQ(Entries("engine.SetColor"), GetParam().colours);
  // Picture 3 is the black one, loaded third. Each fade sets its colour once and draws that
  // picture once, so the two counts must agree.
  EXPECT_EQ(Entries("engine.DrawPic 3").size(), GetParam().colours.size());
}

// Each fade spans 75 frames. At 15 the fade in has 1 - 15 / 75 = 0.8 left; at 140 of 200 the fade
// out, begun at 125, has reached 15 / 75 = 0.2. In a demo of 100 frames the two overlap: at 50
// both come to 0.3333 and both are drawn.
INSTANTIATE_TEST_SUITE_P(
    Game, FadeTest,
    testing::Values(FadeCase{"First", 200, 0, {"engine.SetColor 1 1 1 1.0000"}},
                    FadeCase{"In", 200, 15, {"engine.SetColor 1 1 1 0.8000"}},
                    FadeCase{"Middle", 200, 75, {}},
                    FadeCase{"Out", 200, 140, {"engine.SetColor 1 1 1 0.2000"}},
                    FadeCase{"ShortDemoBoth", 100, 50, {"engine.SetColor 1 1 1 0.3333", "engine.SetColor 1 1 1 0.3333"}}),
    [](const testing::TestParamInfo<FadeCase>& info) { return std::string(info.param.name); });

TEST_F(DemoFrameTest, NoFadesInATimedDemoOrForDevelopers) {
  Play(100, 10);
  varSystem.SetInt("g_timedemo", 1, 0);
  FrameAt(100);
  // Switched off again so that the second frame tests g_dev alone.
  varSystem.SetInt("g_timedemo", 0, 0);
  varSystem.CreateInt("g_dev", 1, 0);
  FrameAt(200);
  EXPECT_THAT(Entries("engine.SetColor"), IsEmpty());
}

// Code 1 is Escape. It stays down for both frames, so g_dev is the only thing that changes between
// them. Stopping playback ends the map too, unlike stopping a recording.
TEST_F(DemoFrameTest, EscapeStopsPlaybackOnlyForDevelopers) {
  Play(100, 10);
  keys.keys[1] = 1;
  FrameAt(100);
  EXPECT_TRUE(demo.IsPlaying());
  EXPECT_TRUE(made->IsMapRunning());
  varSystem.CreateInt("g_dev", 1, 0);
  FrameAt(200);
  EXPECT_FALSE(demo.IsPlaying());
  EXPECT_FALSE(made->IsMapRunning());
  EXPECT_TRUE(Logged({"engine.UnloadMap", "[client] Shutdown", "[ui] SetState 1 (null)"}));
}

TEST_F(GameTest, EscapeStopsRecording) {
  Start();
  StartMap();
  // The flag is set directly, without the record command, so no demo file is opened first.
  demo.recording = true;
  keys.keys[1] = 1;
  FrameAt(100);
  EXPECT_FALSE(demo.IsRecording());
  EXPECT_TRUE(made->IsMapRunning());
}

// The frames at 50 and 100 tick and are recorded; the one at 60 is not. The message is drawn twice
// each time it shows, so the four entries are two showings over the three frames.
TEST_F(GameTest, RecordingTakesAFrameAfterEachTick) {
  Start();
  StartMap();
  demo.recording = true;
  snprintf(demo.path, sizeof demo.path, "%s", "base/demos/x.dem");
  // Below 1024 bytes, so the size is shown as 0 kb.
  demo.recordedBytes = 136;
  for (int ms : {50, 60, 100}) FrameAt(ms);
  EXPECT_EQ(demo.FrameCount(), 2);
  EXPECT_THAT(Entries("engine.DrawString \"Recording"),
              ElementsAre("engine.DrawString \"Recording demo to : base/demos/x.dem (0 kb)\" 1 200 100 0.75 7",
                          "engine.DrawString \"Recording demo to : base/demos/x.dem (0 kb)\" 1 201 101 0.75 0",
                          "engine.DrawString \"Recording demo to : base/demos/x.dem (0 kb)\" 1 200 100 0.75 7",
                          "engine.DrawString \"Recording demo to : base/demos/x.dem (0 kb)\" 1 201 101 0.75 0"));
}

// The input module's events reach the ui only while it is active.
TEST_F(GameTest, InputEventsGoToTheActiveUi) {
  Start();
  InputEvent down = {TES_INPUT_KEYDOWN, 5, 0.0f, 30, 0.0f};
  InputEvent up = {TES_INPUT_KEYUP, 6, 0.0f, 30, 0.0f};
  InputEvent move = {TES_INPUT_MOUSEMOVE, 0, 1.5f, 0, -2.0f};
  // A kind of event that none of the named ones covers; it must be dropped even while the ui is
  // active.
  InputEvent other = {7, 0, 0.0f, 0, 0.0f};
  TesIGame* receiver = made;
  // Sent while the ui is inactive, so it has to vanish rather than wait: the list at the end shows
  // one key press, from the second round.
  receiver->OnInputEvent(&down);
  EXPECT_THAT(gameLog, IsEmpty());
  varSystem.CreateInt("test_ui_active", 1, 0);
  for (InputEvent* event : {&down, &up, &move, &other}) receiver->OnInputEvent(event);
  EXPECT_THAT(gameLog, ElementsAre("[ui] KeyEvent 30 1", "[ui] KeyEvent 30 0", "[ui] MouseEvent 1.5 -2"));
}

}  // namespace
