// Recording demos into base/demos under their names, playing them back on their maps, the
// timed playback's report, and the demo list going from one demo to the next.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Common/PlayerState.h"
#include "Game/source/Demo.h"
#include "Game/source/LocalPlayer.h"
#include "Kernel/source/Win32FileSystem.h"
#include "tests/game/DemoBytes.h"
#include "tests/game/GameFixture.h"

namespace {

using testing::ElementsAre;

// The game over the real file system in a folder of its own, with base/demos in it.
class RecordTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The server library's variable, which recording sets.
    varSystem.CreateInt("g_syncronousClients", 0, 0);
    folder.Make("base/demos");
    folder.Make("baseq3/demos");
    ASSERT_TRUE(fileSystem.Init());
    fsys = &fileSystem;
    Start();
    StartMap("room");
  }
  void TearDown() override {
    GameTest::TearDown();
    fileSystem.Shutdown();
  }
  // ticks server ticks with the player at (12.375 i, -4.5 i, 64) and a jump every third tick.
  void Ticks(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      ASSERT_NE(player.ps, nullptr);
      player.ps->origin = {12.375f * i + 0.05f, -4.5f * i, 64.0f};
      player.ps->viewAngles = {-10.0f, 0.5f * i, 0.0f};
      player.ps->eventCount = i % 3 == 0 ? 1 : 0;
      player.ps->events[0].id = TES_EV_JUMP;
      tick += 50;
      FrameAt(tick);
    }
  }

  TempFolder folder;
  Win32FileSystem fileSystem;
  int tick = 0;
};

TEST_F(RecordTest, ThreeTicksMakeAFileOfThreeFramesNamingTheMap) {
  cmdSystem.ExecString("record trip");
  ASSERT_TRUE(demo.IsRecording());
  EXPECT_EQ(varSystem.GetInt("g_syncronousClients"), 1);
  Ticks(3);
  EXPECT_EQ(Entries("engine.DrawString \"Recording").back(),
            "engine.DrawString \"Recording demo to : base/demos/trip.dem (0 kb)\" 1 201 101 0.75 0");
  // Unloading the map for the next one stops the recording, after the map's name is gone.
  cmdSystem.ExecString("map hall");
  EXPECT_FALSE(demo.IsRecording());
  EXPECT_EQ(varSystem.GetInt("g_syncronousClients"), 0);
  const std::string bytes = folder.Read("base/demos/trip.dem");
  ASSERT_EQ(bytes.size(), 136u + 3u * 122u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x02\0\0\0\x03\0\0\0", 8));
  EXPECT_EQ(bytes.substr(8, 128), std::string("room") + std::string(124, '\0'));
}

TEST_F(RecordTest, PlaybackShowsTheRecordedPositionsAndEventsOnTheRecordedMap) {
  cmdSystem.ExecString("record trip");
  Ticks(6);
  cmdSystem.ExecString("map hall");
  varSystem.SetInt("g_timedemo", 1, 0);
  gameLog.clear();
  cmdSystem.ExecString("play trip");
  ASSERT_TRUE(demo.IsPlaying());
  EXPECT_STREQ(made->MapName(), "room");
  EXPECT_TRUE(made->noServer);
  for (int i = 0; i < 6; ++i) {
    FrameAt(1000 + 100 * i);
    const PlayerState& shown = demo.demoPlayerState;
    EXPECT_EQ(shown.origin.x, 12.375f * i) << i;
    EXPECT_EQ(shown.origin.y, -4.5f * i) << i;
    EXPECT_EQ(shown.origin.z, 64.0f) << i;
    EXPECT_EQ(shown.viewAngles.y, 0.5f * i) << i;
  }
  EXPECT_THAT(Entries("[client] Frame"),
              ElementsAre("[client] Frame 1000 events 1", "[client] Frame 1100 events 0", "[client] Frame 1200 events 0",
                          "[client] Frame 1300 events 1", "[client] Frame 1400 events 0",
                          "[client] Frame 1500 events 0"));
  EXPECT_TRUE(Has("Played 6 frames in 0.40 seconds : 12.50 fps\n"));
  EXPECT_TRUE(demo.IsPlaying());
  EXPECT_EQ(demo.CurrentFrame(), 0);
}

TEST_F(RecordTest, StopsByItselfWithAFullTable) {
  cmdSystem.ExecString("record full");
  for (int i = 0; i < 4096; ++i) demo.RecordFrame(*made, player);
  EXPECT_FALSE(demo.IsRecording());
  EXPECT_EQ(folder.Read("base/demos/full.dem").size(), 136u + 4096u * 122u);
}

TEST_F(RecordTest, StoppedBeforeTheFirstTickItWritesNoFramesAndDoesNotPlay) {
  cmdSystem.ExecString("record empty");
  cmdSystem.ExecString("map hall");
  EXPECT_EQ(folder.Read("base/demos/empty.dem").size(), 136u);
  gameLog.clear();
  cmdSystem.ExecString("play empty");
  EXPECT_FALSE(demo.IsPlaying());
  EXPECT_TRUE(Has("*** Demo demos/empty.dem: 0 frames; a demo holds 1 to 4096\n"));
}

// The layout of a frame in the file: every 16-bit field of the packed state gets a value of
// its own (n-th field in file order: raw value Raw(n)), so two fields swapped in both the
// writer and the reader show, in the bytes written and in the state read back.
int16_t Raw(int n) { return static_cast<int16_t>((n % 2 == 1 ? -1 : 1) * (300 * n + 7)); }
float Fixed(int n) { return Raw(n) * 0.125f; }

DemoBytes::Frame DistinctFrame() {
  DemoBytes::Frame frame;
  frame.eventCount = 8;
  int n = 1;
  for (auto& event : frame.events) {
    for (int16_t& field : event) field = Raw(n++);
  }
  frame.bobCycle = Raw(n++);
  frame.xySpeed = Raw(n++);
  for (int16_t& v : frame.origin) v = Raw(n++);
  for (int16_t& v : frame.viewAngles) v = Raw(n++);
  frame.viewHeight = Raw(n++);
  frame.pmFlags = Raw(n++);
  return frame;
}

// The player state that DistinctFrame packs, field for field.
void DistinctState(PlayerState& ps) {
  ps.eventCount = 8;
  int n = 1;
  for (PlayerEvent& event : ps.events) {
    event.id = Raw(n++);
    event.origin = {Fixed(n), Fixed(n + 1), Fixed(n + 2)};
    n += 3;
    event.param1 = Fixed(n++);
    event.param2 = Fixed(n++);
  }
  ps.bobCycle = Raw(n++);
  ps.xySpeed = Fixed(n++);
  ps.origin = {Fixed(n), Fixed(n + 1), Fixed(n + 2)};
  n += 3;
  ps.viewAngles = {Fixed(n), Fixed(n + 1), Fixed(n + 2)};
  n += 3;
  ps.viewHeight = Raw(n++);
  ps.pmFlags = Raw(n++);
}

// The fields a demo keeps, by name, for a comparison that names the field that differs.
std::vector<std::pair<std::string, double>> DemoFields(const PlayerState& ps) {
  std::vector<std::pair<std::string, double>> fields;
  auto add = [&fields](const std::string& name, double value) { fields.emplace_back(name, value); };
  auto addVec = [&add](const std::string& name, const Vec3& v) {
    add(name + ".x", v.x);
    add(name + ".y", v.y);
    add(name + ".z", v.z);
  };
  add("eventCount", ps.eventCount);
  for (int i = 0; i < ps.eventCount && i < TES_PLAYER_EVENTS; ++i) {
    const std::string event = "events[" + std::to_string(i) + "].";
    add(event + "id", ps.events[i].id);
    addVec(event + "origin", ps.events[i].origin);
    add(event + "param1", ps.events[i].param1);
    add(event + "param2", ps.events[i].param2);
  }
  add("bobCycle", ps.bobCycle);
  add("xySpeed", ps.xySpeed);
  addVec("origin", ps.origin);
  addVec("viewAngles", ps.viewAngles);
  add("viewHeight", ps.viewHeight);
  add("pmFlags", ps.pmFlags);
  return fields;
}

TEST_F(RecordTest, AFrameIsWrittenInTheFileLayout) {
  cmdSystem.ExecString("record layout");
  ASSERT_NE(player.ps, nullptr);
  DistinctState(*player.ps);
  demo.RecordFrame(*made, player);
  demo.StopRecord();
  EXPECT_EQ(folder.Read("base/demos/layout.dem"), DemoBytes("room").Add(DistinctFrame().Bytes()).Bytes());
}

TEST_F(GameTest, AFrameIsReadInTheFileLayout) {
  files.files["demos/layout.dem"] = DemoBytes("room").Add(DistinctFrame().Bytes()).Bytes();
  Start();
  varSystem.SetInt("g_timedemo", 1, 0);
  cmdSystem.ExecString("play layout");
  ASSERT_TRUE(demo.IsPlaying());
  // What the client library is handed for the frame.
  PlayerState shown = {};
  made->GetPlayerState(&shown);
  PlayerState expected = {};
  DistinctState(expected);
  EXPECT_EQ(DemoFields(shown), DemoFields(expected));
  // The parameters reach the client's sound calls as whole numbers, cut toward zero.
  EXPECT_EQ(shown.events[0].param1Int, static_cast<int32_t>(Fixed(5)));
  EXPECT_EQ(shown.events[7].param2Int, static_cast<int32_t>(Fixed(48)));
}

// Where "record" writes, by its name and the demos there are.
struct RecordNameCase {
  const char* name;
  const char* line;
  std::vector<std::string> present;
  const char* written;
};

void PrintTo(const RecordNameCase& c, std::ostream* os) { *os << c.name; }

class RecordNameTest : public RecordTest, public testing::WithParamInterface<RecordNameCase> {};

TEST_P(RecordNameTest, WritesIntoTheDemoFolder) {
  const RecordNameCase& c = GetParam();
  for (const std::string& file : c.present) folder.Put(file, "old");
  cmdSystem.ExecString(c.line);
  ASSERT_TRUE(demo.IsRecording());
  EXPECT_STREQ(demo.path, c.written);
  Ticks(1);
  made->UnloadMap();
  EXPECT_EQ(folder.Read(c.written).size(), 136u + 122u);
  for (const std::string& file : c.present) {
    if (file != c.written) {
      EXPECT_EQ(folder.Read(file), "old") << file;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Demo, RecordNameTest,
    testing::Values(
        RecordNameCase{"Named", "record mydemo", {}, "base/demos/mydemo.dem"},
        RecordNameCase{"NamedWithItsExtension", "record notes.txt", {}, "base/demos/notes.txt"},
        RecordNameCase{"InTheFolderAlready", "record base/demos/x.dem", {}, "base/demos/x.dem"},
        RecordNameCase{"NamedReplacesItsOldFile", "record mydemo", {"base/demos/mydemo.dem"}, "base/demos/mydemo.dem"},
        RecordNameCase{"FirstNumber", "record", {}, "base/demos/demo0.dem"},
        RecordNameCase{"AfterTheHighest", "record", {"base/demos/demo3.dem", "base/demos/demo1.dem"},
                       "base/demos/demo4.dem"},
        RecordNameCase{"AfterTheHighestOfAnySearchFolder", "record", {"baseq3/demos/demo7.dem"}, "base/demos/demo8.dem"},
        RecordNameCase{"HugeNumbersDoNotOverflow", "record", {"base/demos/demo99999999999999.dem"},
                       "base/demos/demo1000000001.dem"}),
    [](const testing::TestParamInfo<RecordNameCase>& info) { return std::string(info.param.name); });

TEST_F(RecordTest, NumberedDemosNeverReplaceAFile) {
  // Not under a search folder, so the listing misses it; the file is still there.
  fileSystem.Shutdown();
  folder.Make("other");
  ASSERT_EQ(chdir((folder.root + "other").c_str()), 0);
  fileSystem.Init();
  ASSERT_EQ(chdir(folder.root.c_str()), 0);
  folder.Put("base/demos/demo0.dem", "old");
  cmdSystem.ExecString("record");
  EXPECT_STREQ(demo.path, "base/demos/demo1.dem");
  // One that appears while recording keeps its place too.
  folder.Put("base/demos/demo1.dem", "new");
  Ticks(1);
  gameLog.clear();
  made->UnloadMap();
  EXPECT_TRUE(Has("*** base/demos/demo1.dem exists now; the demo goes to base/demos/demo2.dem\n"));
  EXPECT_EQ(folder.Read("base/demos/demo0.dem"), "old");
  EXPECT_EQ(folder.Read("base/demos/demo1.dem"), "new");
  EXPECT_EQ(folder.Read("base/demos/demo2.dem").size(), 136u + 122u);
}

// Names "record" refuses, with what it prints; nothing records.
struct RefusedNameCase {
  const char* name;
  std::string demoName;
  std::vector<std::string> printed;
};

void PrintTo(const RefusedNameCase& c, std::ostream* os) { *os << c.name; }

class RefusedNameTest : public RecordTest, public testing::WithParamInterface<RefusedNameCase> {};

TEST_P(RefusedNameTest, RecordsNothing) {
  const RefusedNameCase& c = GetParam();
  gameLog.clear();
  demo.StartRecord(*made, c.demoName.c_str());
  EXPECT_FALSE(demo.IsRecording());
  EXPECT_EQ(gameLog, c.printed);
  EXPECT_EQ(varSystem.GetInt("g_syncronousClients"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, RefusedNameTest,
    testing::Values(RefusedNameCase{"UpAndOut", "../../x", {"*** record ../../x: the name leaves the game folder\n"}},
                    RefusedNameCase{"Absolute", "/tmp/base/demos/x.dem",
                                    {"*** record /tmp/base/demos/x.dem: the name leaves the game folder\n"}},
                    RefusedNameCase{"Backslashes", "..\\x", {"*** record ..\\x: the name leaves the game folder\n"}},
                    RefusedNameCase{"FolderAndBack", "base/demos/../../x",
                                    {"*** record base/demos/../../x: the name leaves the game folder\n"}},
                    RefusedNameCase{"TooLong", std::string(50, 'n'),
                                    {"*** record " + std::string(50, 'n') +
                                     ": the demo's path would be longer than 63 characters\n"}},
                    RefusedNameCase{"NoSuchFolder", "sub/x",
                                    {"Can't create file.\n",
                                     "*** record: nothing can be written to base/demos/sub/x.dem; nothing is recorded\n"}}),
    [](const testing::TestParamInfo<RefusedNameCase>& info) { return std::string(info.param.name); });

TEST_F(RecordTest, TheDemoFolderIsMadeWhenItIsMissing) {
  std::filesystem::remove_all(folder.root + "base/demos");
  cmdSystem.ExecString("record first");
  EXPECT_TRUE(demo.IsRecording());
  Ticks(1);
  made->UnloadMap();
  EXPECT_EQ(folder.Read("base/demos/first.dem").size(), 136u + 122u);
}

TEST_F(RecordTest, RecordingTwiceIsBusy) {
  cmdSystem.ExecString("record a");
  gameLog.clear();
  cmdSystem.ExecString("record b");
  EXPECT_THAT(gameLog, ElementsAre("Demo Playback/Recorder is busy!\n"));
  EXPECT_STREQ(demo.path, "base/demos/a.dem");
}

// A recording is busy for "play" too, whatever demo was in memory before it started.
TEST_F(RecordTest, PlayingWhileRecordingIsBusy) {
  cmdSystem.ExecString("record first");
  Ticks(2);
  cmdSystem.ExecString("map hall");
  cmdSystem.ExecString("record second");
  ASSERT_TRUE(demo.IsRecording());
  gameLog.clear();
  cmdSystem.ExecString("play first");
  EXPECT_THAT(gameLog, ElementsAre("Demo Playback/Recorder is busy!\n"));
  EXPECT_TRUE(demo.IsRecording());
  EXPECT_FALSE(demo.IsPlaying());
  EXPECT_STREQ(made->MapName(), "hall");
}

// Demos of the demo list on their maps, with the fake file system.
class DemoListPlayTest : public GameTest {
 protected:
  void Put(const char* name, const char* map, int frames) {
    files.files[std::string("demos/") + name + ".dem"] = DemoBytes(map).Frames(frames).Bytes();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) FrameAt(ms += 100);
  }
  int ms = 1000;
};

TEST_F(DemoListPlayTest, TheNextDemoPlaysOnItsOwnMap) {
  Put("a", "room", 2);
  Put("b", "hall", 3);
  Put("c", "hall", 2);
  files.files["demo.cmd"] = "a b c\n";
  Start();
  varSystem.SetInt("g_timedemo", 1, 0);
  ASSERT_TRUE(demo.IsPlaying());
  EXPECT_STREQ(made->MapName(), "room");
  Frames(2);
  EXPECT_TRUE(demo.IsPlaying());
  EXPECT_STREQ(made->MapName(), "hall");
  EXPECT_EQ(demo.FrameCount(), 3);
  EXPECT_TRUE(made->noServer);
  gameLog.clear();
  Frames(3);
  // c was recorded on the map that runs: it goes on there.
  EXPECT_THAT(Entries("engine.LoadMap"), testing::IsEmpty());
  EXPECT_EQ(demo.FrameCount(), 2);
  Frames(2);
  EXPECT_STREQ(made->MapName(), "room");
  EXPECT_EQ(demo.demoIndex, 0);
}

// "play" while a demo plays: busy, and the named demo plays from its first frame, on the
// running map when it was recorded there and on its own map otherwise.
TEST_F(DemoListPlayTest, PlayWhilePlayingGoesToTheNamedDemosMap) {
  Put("a", "room", 4);
  Put("b", "hall", 3);
  Put("c", "room", 2);
  files.files["demo.cmd"] = "a\n";
  Start();
  varSystem.SetInt("g_timedemo", 1, 0);
  Frames(2);
  ASSERT_EQ(demo.CurrentFrame(), 2);

  gameLog.clear();
  cmdSystem.ExecString("play c");
  EXPECT_THAT(gameLog, ElementsAre("Demo Playback/Recorder is busy!\n"));
  EXPECT_TRUE(demo.IsPlaying());
  EXPECT_EQ(demo.CurrentFrame(), 0);
  EXPECT_EQ(demo.FrameCount(), 2);
  EXPECT_THAT(Entries("engine.LoadMap"), testing::IsEmpty());

  gameLog.clear();
  cmdSystem.ExecString("play b");
  EXPECT_TRUE(Has("Demo Playback/Recorder is busy!\n"));
  Frames(1);
  EXPECT_TRUE(demo.IsPlaying());
  EXPECT_STREQ(made->MapName(), "hall");
  EXPECT_TRUE(made->noServer);
  EXPECT_EQ(demo.FrameCount(), 3);
}

TEST_F(DemoListPlayTest, AnUnreadableNextDemoPlaysTheEndedOneAgain) {
  Put("a", "room", 2);
  files.files["demo.cmd"] = "a missing\n";
  Start();
  varSystem.SetInt("g_timedemo", 1, 0);
  Frames(2);
  EXPECT_TRUE(Has("Can't found file : demos/missing.dem\n."));
  EXPECT_TRUE(demo.IsPlaying());
  EXPECT_STREQ(made->MapName(), "room");
  EXPECT_EQ(demo.CurrentFrame(), 0);
  Frames(1);
  EXPECT_EQ(demo.CurrentFrame(), 1);
}

TEST_F(DemoListPlayTest, ATimedDemoShownInNoTimeReportsNoRate) {
  Put("a", "room", 2);
  files.files["demo.cmd"] = "a\n";
  Start();
  varSystem.SetInt("g_timedemo", 1, 0);
  FrameAt(500);
  FrameAt(500);
  EXPECT_TRUE(Has("Played 2 frames in 0.00 seconds : 0.00 fps\n"));
}

TEST_F(DemoListPlayTest, ForDevelopersTheEndOfTheDemoEndsTheMap) {
  Put("a", "room", 3);
  Start();
  varSystem.CreateInt("g_dev", 1, 0);
  varSystem.SetInt("g_timedemo", 1, 0);
  cmdSystem.ExecString("play a");
  ASSERT_TRUE(demo.IsPlaying());
  Frames(2);
  EXPECT_TRUE(made->IsMapRunning());
  Frames(1);
  EXPECT_FALSE(demo.IsPlaying());
  EXPECT_FALSE(made->IsMapRunning());
  EXPECT_TRUE(Has("Played 3 frames in 0.10 seconds : 20.00 fps\n"));
}

TEST_F(DemoListPlayTest, PlayingAtTheRecordedPaceStepsEvery50Milliseconds) {
  Put("a", "room", 4);
  files.files["demo.cmd"] = "a\n";
  Start();
  clock.frameTime = 0.02;
  std::vector<int> shown;
  for (int i = 0; i < 7; ++i) {
    FrameAt(ms += 20);
    shown.push_back(static_cast<int>(demo.demoPlayerState.origin.x));
  }
  // Frame n lies at x = n; a frame shows until 50 ms of frame time have gathered.
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(demo.demoPlayerState.commandTime, 50 + 60 + 60);
}

}  // namespace
