// The console commands "map", "play", "record" and "quit", the command queue with its words
// "quit", "end" and "vidrestart", and the loading-progress display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Tokenizer.h"
#include "Game/source/Demo.h"
#include "tests/game/GameFixture.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// What a command line prints and whether it leaves a map running.
struct CommandCase {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  const char* line;
  bool mapBefore;
  std::vector<std::string> printed;  // the log entries that are not calls
  bool mapAfter;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// In a folder of its own, where what it records stays.
class CommandTest : public GameTest, public testing::WithParamInterface<CommandCase> {
 protected:
  TempFolder folder;
};

TEST_P(CommandTest, PrintsItsMessages) {
  const CommandCase& c = GetParam();
  Start();
  // StartMap must leave the log empty, otherwise its version lines would count as printed by cases
  // such as MapNoname, which expect nothing.
  if (c.mapBefore) StartMap("before");
  cmdSystem.ExecString(c.line);
  std::vector<std::string> printed;
  for (const std::string& entry : gameLog) {
    // Calls are told from messages by their prefix. For "map next", "engine.LoadMap next" and
    // "[server] Init 0" are dropped while "Server API v1.2\n" is kept. A new kind of logged call
    // needs its prefix added here.
    if (entry.compare(0, 1, "[") != 0 && entry.compare(0, 7, "engine.") != 0 && entry.compare(0, 6, "sound.") != 0) {
      printed.push_back(entry);
    }
  }
  EXPECT_EQ(printed, c.printed);
  EXPECT_EQ(made->IsMapRunning(), c.mapAfter);
}


// A line break ends a command: "map\nx" is a "map" without a name followed by the unknown command
// "x". "record x" without a map gives up before it reads its argument, so "x" is again run as a
// command. The name "noname", in either case, and the empty map name do nothing and print nothing.
// A refused name or a missing demo leaves the running map alone. "quit" only queues its word,
// which is why the map is still running afterwards.
INSTANTIATE_TEST_SUITE_P(
    Game, CommandTest,
    testing::Values(
        CommandCase{"MapWithoutName", "map", true, {"*** sintax error:\n--- map 'mapname'\n"}, true},
        CommandCase{"MapNameOnTheNextLine", "map\nx", true,
                    {"*** sintax error:\n--- map 'mapname'\n", "*** Command \"x\" not found\n"}, true},
        CommandCase{"MapNoname", "map NoName", true, {}, true},
        CommandCase{"MapEmptyName", "map \"\"", true, {}, true},
        CommandCase{"MapOutsideTheFolder", "map ../../x", true, {"*** map ../../x: the name leaves the game folder\n"}, true},
        CommandCase{"MapAbsolute", "map /tmp/x", false, {"*** map /tmp/x: the name leaves the game folder\n"}, false},
        CommandCase{"Map", "map next", true, {"No entity found in this map.\n", "Server API v1.2\n", "Client API v1.1\n"}, true},
        CommandCase{"PlayWithoutName", "play", false, {"*** sintax error:\n--- play 'demoname'\n"}, false},
        CommandCase{"PlayNoname", "play noname", false, {}, false},
        CommandCase{"PlayOutsideTheFolder", "play ..\\x", false, {"*** play ..\\x: the name leaves the game folder\n"}, false},
        CommandCase{"Play", "play one", true, {"Can't found file : demos/one.dem\n."}, true},
        CommandCase{"RecordWithoutMap", "record", false, {"*** error:\n --- no map loaded\n"}, false},
        CommandCase{"RecordWithoutMapOrName", "record x", false,
                    {"*** error:\n --- no map loaded\n", "*** Command \"x\" not found\n"}, false},
        CommandCase{"Record", "record", true, {}, true},
        CommandCase{"RecordNamed", "record mine", true, {}, true},
        CommandCase{"RecordOutsideTheFolder", "record ../../.profile", true,
                    {"*** record ../../.profile: the name leaves the game folder\n"}, true},
        CommandCase{"QuitWaitsForTheFrame", "quit", true, {}, true}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST_F(GameTest, MapCommandStartsTheMapInOrder) {
  Start();
  // One entity makes the client's Init report "entities 1" and keeps the warning about an empty
  // map out of the log.
  world.SetEntityText("{ \"classname\" \"worldspawn\" }");
  cmdSystem.ExecString("map first");
  // The unloading steps run even though no map was running, but without deletes, as no server or
  // client was bound. The server is initialised before the client library is loaded, and the
  // player is connected before the client's Init. The ui changes state last, once everything is
  // ready.
  EXPECT_THAT(gameLog,
              ElementsAre("engine.DrawOverlays", "engine.EndFrame", "engine.UnloadMap", "[ui] SetState 1 (null)",
                          "engine.LoadMap first", "engine.LoadShadersAndTextures", "engine.InitWorld",
                          "Server API v1.2\n", "[server] Init 0", "Client API v1.1\n", "[server] ClientConnect 0",
                          "[server] ClientBegin 0", "[client] Init 0 entities 1", "[ui] SetState 2 first"));
  EXPECT_STREQ(made->MapName(), "first");
}

TEST_F(GameTest, MapCommandWarnsAboutAZeroDisplaySize) {
  Start();
  StartMap("a");
  cmdSystem.ExecString("map b");
  EXPECT_FALSE(Has("*** something is going wrong with v_width and/or v_height\n"));
  // A zero height brings only the warning; map c is loaded all the same.
  varSystem.SetInt("v_height", 0, 0);
  cmdSystem.ExecString("map c");
  EXPECT_TRUE(Has("*** something is going wrong with v_width and/or v_height\n"));
  EXPECT_STREQ(made->MapName(), "c");
}

TEST_F(GameTest, MapThatDoesNotLoadLeavesNoMapRunning) {
  Start();
  StartMap("a");
  // The old map is unloaded before the new one is tried, so a failed load leaves neither of them.
  world.loads = false;
  cmdSystem.ExecString("map b");
  EXPECT_FALSE(made->IsMapRunning());
  EXPECT_EQ(made->serverLib, nullptr);
  EXPECT_EQ(made->clientLib, nullptr);
  // The load fails before the server is bound, so no version line appears.
  EXPECT_THAT(Entries("Server API"), IsEmpty());
}

TEST_F(GameTest, LongMapNamesAreCutToTheField) {
  Start();
  const std::string name(200, 'm');
  cmdSystem.ExecString(("map " + name).c_str());
  // The field keeps 127 characters and a terminator, while the ui is given all 200 characters of
  // the name.
  EXPECT_EQ(std::string(made->MapName()), name.substr(0, 127));
  EXPECT_TRUE(Has("[ui] SetState 2 " + name));
}

TEST_F(GameTest, QuitEndsTheProgramAfterUnloadingAndDropsWhatFollows) {
  Start();
  StartMap();
  cmdSystem.ExecString("quit");
  // Queued behind "quit", so it must be dropped, not kept for later.
  made->QueueCommand("echo", "after");
  // The frame's result tells the caller what to do: 0 ends the program, 1 goes on and 2 asks for a
  // new video.
  EXPECT_EQ(FrameAt(10), 0);
  EXPECT_FALSE(made->IsMapRunning());
  EXPECT_FALSE(Has("after\n"));
  EXPECT_EQ(made->cmdCount, 0);
  EXPECT_TRUE(Logged({"[ui] Frame 10", "engine.UnloadMap", "[ui] SetState 1 (null)"}));
}

TEST_F(GameTest, EndWithoutAMapStillEndsAFrame) {
  Start();
  made->QueueCommand("end", nullptr);
  EXPECT_EQ(FrameAt(10), 1);
  // With no map there is nothing to release, yet the frame is drawn and the ui still hears that no
  // map is running.
  EXPECT_THAT(gameLog, ElementsAre("[ui] Frame 10", "engine.DrawOverlays", "engine.EndFrame", "engine.UnloadMap",
                                   "[ui] SetState 1 (null)"));
}

TEST_F(GameTest, VidrestartAsksForANewVideoAndEmptiesTheQueue) {
  Start();
  StartMap();
  made->QueueCommand("vidrestart", nullptr);
  made->QueueCommand("echo", "after");
  EXPECT_EQ(FrameAt(10), 2);
  EXPECT_FALSE(Has("after\n"));
  EXPECT_TRUE(made->IsMapRunning());
  // The request is made once; if the word stayed in the queue, this frame would return 2 again.
  EXPECT_EQ(FrameAt(20), 1);
}

// A command that queues another; the names the command system does not know do nothing.
void Cmd_Chain(Tokenizer* tokens) {
  tokens->GetToken(false);
  Log("chain %s", tokens->token);
  // A command function receives only its tokens, so it reaches the queue through the global game.
  // Only "first" queues more; if "second" did too, the pass would never run dry.
  if (strcmp(tokens->token, "first") == 0) game->QueueCommand("chain", "second");
}

Command chainCommand = {"chain", Cmd_Chain};

TEST_F(GameTest, QueuedCommandsRunInOrderTheSamePass) {
  Start();
  cmdSystem.AddCommand(&chainCommand);
  made->QueueCommand("chain", "first");
  made->QueueCommand("nobody", "x");
  made->QueueCommand("echo", nullptr);
  made->QueueCommand("echo", "last");
  FrameAt(10);
  cmdSystem.RemoveCommand(&chainCommand);
  // The queue is worked through in order and "chain second" joins at its end, so it follows "last"
  // but still runs in this frame. The unknown "nobody" prints nothing here, although the same word
  // typed at the console is reported as not found. An echo without text prints nothing either.
  EXPECT_THAT(gameLog, ElementsAre("[ui] Frame 10", "chain first", "last\n", "chain second"));
  EXPECT_EQ(made->cmdCount, 0);
}

TEST_F(GameTest, QueueWordsAreCaseSensitive) {
  Start();
  StartMap();
  // Taken as "end" or "vidrestart", these words would unload the map or make the frame return 2.
  made->QueueCommand("End", nullptr);
  made->QueueCommand("VIDRESTART", nullptr);
  EXPECT_EQ(FrameAt(10), 1);
  EXPECT_TRUE(made->IsMapRunning());
}

TEST_F(GameTest, QueueHolds128CommandsAndTheNextIsFatal) {
  Start();
  for (int i = 0; i < 128; ++i) made->QueueCommand("echo", std::to_string(i).c_str());
  // The 129th command is added in the death test's child process only, so the 128 queued here are
  // still intact for the next frame.
  EXPECT_DEATH(made->QueueCommand("echo", "x"), GameFatal("*** error : command buffer overloaded\n"));
  FrameAt(10);
  // Counts the printed numbers that begin with 1: "1" itself, the ten from 10 to 19 and the 28
  // from 100 to 127, 39 in all.
  EXPECT_EQ(Entries("1").size(), 1u + 10u + 28u);
  EXPECT_TRUE(Has("127\n"));
  EXPECT_DEATH(made->QueueCommand(nullptr, nullptr), GameAssertion("cmd"));
}

// While a demo plays, "map" typed at the console loads the map and the stopped playback's
// "end" unloads it at the end of the frame; queued alone, the map stays.
class MapDuringPlaybackTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Start();
    // The demo's state is filled in by hand, so playback starts without a demo file.
    demo.loaded = true;
    demo.header.frameCount = 200;
    snprintf(demo.header.mapName, sizeof demo.header.mapName, "%s", "demomap");
    demo.StartPlayback(*made);
    gameLog.clear();
  }
};

TEST_F(MapDuringPlaybackTest, TypedTheMapGoesAtTheEndOfTheFrame) {
  cmdSystem.ExecString("map x");
  // Loading a map from the console stops the playback at once, before a frame has run.
  EXPECT_FALSE(demo.IsPlaying());
  EXPECT_STREQ(made->MapName(), "x");
  FrameAt(10);
  EXPECT_FALSE(made->IsMapRunning());
}

TEST_F(MapDuringPlaybackTest, QueuedFirstTheMapStays) {
  made->QueueCommand("map", "x");
  made->QueueCommand("echo", "after");
  FrameAt(10);
  EXPECT_STREQ(made->MapName(), "x");
  // What was queued behind the map is dropped with it.
  EXPECT_FALSE(Has("after\n"));
  // A second frame shows that no "end" was left over to unload the map late.
  FrameAt(20);
  EXPECT_STREQ(made->MapName(), "x");
}

TEST_F(MapDuringPlaybackTest, QueuedLaterTheMapStaysToo) {
  made->QueueCommand("echo", "before");
  made->QueueCommand("map", "x");
  FrameAt(10);
  // Commands ahead of the map still run; only those behind it are lost.
  EXPECT_TRUE(Has("before\n"));
  EXPECT_STREQ(made->MapName(), "x");
  FrameAt(20);
  EXPECT_STREQ(made->MapName(), "x");
}

TEST_F(MapDuringPlaybackTest, VideoRestartStartsTheDemoListAfresh) {
  made->Shutdown();
  // A command surviving the shutdown would run in the first frame after the restart and could
  // unload the demo's map.
  EXPECT_EQ(made->cmdCount, 0);
  made->Init();
  demo.loaded = true;
  demo.StartPlayback(*made);
  FrameAt(10);
  EXPECT_TRUE(demo.IsPlaying());
  EXPECT_STREQ(made->MapName(), "demomap");
}

TEST_F(GameTest, ProgressDisplayDrawsTheTextOnAFrameOfItsOwn) {
  Start();
  // ASSERT stops the test here, because the next line calls through this pointer.
  ASSERT_NE(world.progress, nullptr);
  EXPECT_TRUE(world.progress(50, "Loading %s.", "shaders"));
  // The third number is four times the progress: 50 gives 200, and the 10 used below gives 40. The
  // text gets a complete frame to itself, so it is visible while loading goes on.
  EXPECT_THAT(gameLog, ElementsAre("engine.DrawString \"Loading shaders.\" 1 50 200 1 0", "engine.SetView 0 0 640 480",
                                   "engine.DrawOverlays", "engine.EndFrame"));
  gameLog.clear();
  const std::string longText(3000, 'x');
  world.progress(10, "%s", longText.c_str());
  // The formatted text is cut to 1023 characters, so a long name cannot run past the end of the
  // text.
  EXPECT_EQ(gameLog[0], "engine.DrawString \"" + longText.substr(0, 1023) + "\" 1 50 40 1 0");
}

}  // namespace
