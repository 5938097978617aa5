// The program's start-up, main loop, video restart and shutdown, run in this process on a real
// window with the real kernel modules, renderer library and engine, and a game that records
// what it sees and returns the frame results a test gives it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Common/TesIGame.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesISound.h"
#include "Common/TesITimer.h"
#include "Common/TesIVarSystem.h"
#include "Engine/source/Engine.h"
#include "Kernel/include/Kernel.h"
#include "Kernel/source/Win32Input.h"
#include "Tessaro/DisplayVariables.h"
#include "Tessaro/SplashDialog.h"
#include "Tessaro/Win32Window.h"
#include "Tessaro/WinMain.h"

namespace {

// What the game saw at one of its calls.
struct Seen {
  std::string call;
  int64_t frameCount = -1;
  int window = 0;
  bool engineReady = false;
  bool inputReady = false;
  int probe = 0;  // the variable the command line sets
  bool soundReady = false;  // the recording sound layer, when there is one, is initialised
  bool gameThere = false;   // the game module is not released yet
};

class RecordingSound;
RecordingSound* recordingSound = nullptr;
bool SoundReady();

class RecordingGame final : public TesIGame {
 public:
  int GetVersion() override { return 1; }
  int Init() override {
    Record("Init");
    return initResult;
  }
  int Shutdown() override {
    Record("Shutdown");
    return 1;
  }
  int Frame() override {
    Record("Frame");
    const size_t n = frames++;
    if (n < onFrame.size() && onFrame[n]) onFrame[n]();
    return n < results.size() ? results[n] : 0;
  }
  void OnInputEvent(InputEvent*) override {}
  void ClearUserCmd(int) override {}
  void GetUserCmd(UserCmd*) override {}
  void GetPlayerState(PlayerState*) override {}
  void LinkEntity(EntityRecord*) override {}
  void UnlinkEntity(EntityRecord*) override {}
  void ClearLinkedEntities() override {}
  void GetMapList(const char* const**, int* count) override { *count = 0; }
  void GetMapEntities(EntityRecord*, int* num) override { *num = 0; }
  void EntitiesInBox(const Vec3*, const Box3*, EntityRecord**, int* count, int) override { *count = 0; }
  void RenderView(ViewSetup*) override {}
  void QueueCommand(const char*, const char*) override {}

  void Record(const char* call) {
    Seen seen;
    seen.call = call;
    seen.frameCount = timer->GetFrameCount();
    seen.window = wnd_handle.intValue;
    seen.engineReady = static_cast<Engine*>(engine)->IsInitialised();
    seen.inputReady = static_cast<Win32Input*>(input)->init;
    seen.probe = vars->GetInt("probe");
    seen.soundReady = SoundReady();
    seen.gameThere = game != nullptr;
    log.push_back(seen);
  }

  std::vector<int> results;                      // frame n returns results[n], 0 past the end
  std::vector<std::function<void()>> onFrame;    // run during frame n
  std::vector<Seen> log;
  size_t frames = 0;
  int initResult = 1;
};

RecordingGame* recordingGame = nullptr;
int askedGameVersion = 0;

TesIModule* CreateRecordingGame(Kernel&, int version) {
  askedGameVersion = version;
  if (version != 1) return nullptr;
  game = recordingGame;
  return game;
}

bool ReleaseRecordingGame(Kernel&, TesIModule*) { return true; }

const ModuleRow recordingGameRow = {
    TES_MODULE_GAME,
    {TES_MODULE_ENGINE, TES_MODULE_RENDER, TES_MODULE_TIMER, TES_MODULE_OUTPUTDEV, TES_MODULE_VARSYSTEM},
    CreateRecordingGame,
    "Invalid Game version.",
    {},
    ReleaseRecordingGame,
};

const ModuleRow* const kRows[] = {&engineModuleRow, &recordingGameRow};

// A sound layer that adds its Init, Shutdown and release to the game's record of calls.
class RecordingSound final : public TesISound {
 public:
  explicit RecordingSound(RecordingGame& log) : log(log) {}
  int GetVersion() override { return 1; }
  int Init() override {
    ready = true;
    log.Record("Sound.Init");
    return 1;
  }
  int Shutdown() override {
    log.Record("Sound.Shutdown");
    ready = false;
    return 1;
  }
  void SetMinMaxDistance(int, float, float) override {}
  void SetVolume(int, int) override {}
  int FindSample(const char*) override { return -1; }
  int LoadSample(const char*, uint32_t) override { return -1; }
  void FreeSample(int) override {}
  void ReleaseSample(int) override {}
  void Play(const Vec3*, int, int) override {}
  void SetListener(const Vec3*, const Vec3*, const Vec3*) override {}
  void FreeAllSamples() override {}

  RecordingGame& log;
  bool ready = false;
};

bool SoundReady() { return recordingSound != nullptr && recordingSound->ready; }

TesIModule* CreateRecordingSound(Kernel&, int version) {
  if (version != 1) return nullptr;
  sound = recordingSound;
  return sound;
}

bool ReleaseRecordingSound(Kernel&, TesIModule*) {
  recordingSound->log.Record("Sound.Release");
  return true;
}

const ModuleRow recordingSoundRow = {
    TES_MODULE_SOUND,
    {TES_MODULE_TIMER, TES_MODULE_OUTPUTDEV, TES_MODULE_VARSYSTEM},
    CreateRecordingSound,
    "Invalid Sound version.",
    {},
    ReleaseRecordingSound,
};

const ModuleRow* const kRowsWithSound[] = {&engineModuleRow, &recordingSoundRow, &recordingGameRow};

class WinMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    char pattern[] = "/tmp/winmain-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    ASSERT_EQ(chdir(folder.c_str()), 0);
    ASSERT_EQ(system("mkdir -p base/Procs"), 0);
    std::ofstream("base/Procs/Main.lua") << "function BOOT() end\n";
    // The renderer's name in a mix of capitals and small letters still picks it.
    WriteDefaultCmd("set renderModule lUmOrA\nset gl_allow_software 1\n");
    recordingGame = &recorder;
    askedGameVersion = 0;
  }
  void TearDown() override {
    recordingGame = nullptr;
    recordingSound = nullptr;
    ASSERT_EQ(chdir(previous), 0);
    std::string command = "rm -rf '" + folder + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  void WriteDefaultCmd(const std::string& text) { std::ofstream("base/default.cmd") << text; }

  int Run(const char* commandLine) { return RunWith(commandLine, kRows, 2); }
  int RunWith(const char* commandLine, const ModuleRow* const* rows, int rowCount) {
    Kernel kernel;
    Win32Window window;
    SplashDialog splash;
    WinMain program(kernel, window, splash, rows, rowCount);
    return program.Run(commandLine);
  }

  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    for (const Seen& seen : recorder.log) calls.push_back(seen.call);
    return calls;
  }

  static std::string Log() {
    std::ifstream file("console.log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  char previous[PATH_MAX];
  std::string folder;
  RecordingGame recorder;
};

using CallList = std::vector<std::string>;

TEST_F(WinMainTest, StartsEveryModuleInOrderRunsTheCommandLineLastAndTakesThemDown) {
  recorder.results = {1, 0};
  EXPECT_EQ(Run("+set probe 1"), 0);

  EXPECT_EQ(Calls(), (CallList{"Init", "Frame", "Frame", "Shutdown"}));
  const Seen& init = recorder.log[0];
  EXPECT_TRUE(init.engineReady);
  EXPECT_TRUE(init.inputReady);
  EXPECT_NE(init.window, 0);
  EXPECT_EQ(init.probe, 0) << "the command line runs after the game starts";
  EXPECT_EQ(recorder.log[1].probe, 1);
  EXPECT_EQ(recorder.log[1].frameCount, 1);
  EXPECT_EQ(recorder.log[2].frameCount, 2);
  EXPECT_EQ(askedGameVersion, 1);

  const bool anyLeft = fsys || vars || out || cmds || timer || input || render || engine || sound || game || vm;
  EXPECT_FALSE(anyLeft);

  const std::string log = Log();
  EXPECT_EQ(log.rfind("Tessaro  - x86_64/linux - ", 0), 0u) << log.substr(0, 80);
  const char* const inOrder[] = {"--- Loading Render Library\n", "--- Creating Window\n", "Entering game loop:\n\n",
                                 "--- shuting driver\n", "--- Destroying window\n"};
  size_t at = 0;
  for (const char* line : inOrder) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " missing or out of order in\n" << log;
    at = found;
  }
}

// The sound layer starts before the game and goes down after it: the game's Shutdown (which
// frees its music) finds the sound layer still running, and the engine and input still up when
// the sound layer stops. The game is released before the sound layer.
TEST_F(WinMainTest, TheSoundLayerStartsBeforeTheGameAndStopsAfterIt) {
  RecordingSound layer(recorder);
  recordingSound = &layer;
  recorder.results = {0};
  EXPECT_EQ(RunWith("", kRowsWithSound, 3), 0);
  EXPECT_EQ(Calls(), (CallList{"Sound.Init", "Init", "Frame", "Shutdown", "Sound.Shutdown", "Sound.Release"}));
  ASSERT_EQ(recorder.log.size(), 6u);
  EXPECT_TRUE(recorder.log[1].soundReady) << "the game starts on a running sound layer";
  const Seen& gameDown = recorder.log[3];
  EXPECT_TRUE(gameDown.soundReady);
  EXPECT_TRUE(gameDown.engineReady);
  const Seen& soundDown = recorder.log[4];
  EXPECT_TRUE(soundDown.engineReady);
  EXPECT_TRUE(soundDown.inputReady);
  EXPECT_FALSE(recorder.log[5].gameThere);
  EXPECT_FALSE(sound);
}

TEST_F(WinMainTest, FrameResultsOtherThanQuitAndRestartGoOn) {
  recorder.results = {1, 5, -1, 0};
  Run("");
  EXPECT_EQ(Calls(), (CallList{"Init", "Frame", "Frame", "Frame", "Frame", "Shutdown"}));
}

// A frame result of 2 brings the game, engine, renderer and input down, makes a new window and
// starts them again on it; the timer runs on.
TEST_F(WinMainTest, RestartingTheVideoRebuildsTheWindowAndItsModulesWhileTheTimerRunsOn) {
  recorder.results = {1, 2, 1, 0};
  Run("");
  EXPECT_EQ(Calls(), (CallList{"Init", "Frame", "Frame", "Shutdown", "Init", "Frame", "Frame", "Shutdown"}));
  const Seen& before = recorder.log[2];
  const Seen& restarted = recorder.log[4];
  const Seen& after = recorder.log[5];
  EXPECT_TRUE(restarted.engineReady);
  EXPECT_TRUE(restarted.inputReady);
  EXPECT_NE(restarted.window, 0);
  EXPECT_NE(restarted.window, before.window) << "a new window";
  EXPECT_EQ(after.frameCount, before.frameCount + 1);
  EXPECT_EQ(after.window, restarted.window);
}

// SIGTERM becomes the quit message; a message that waits comes before the next frame.
TEST_F(WinMainTest, AQuitMessageWaitingEndsTheLoopBeforeTheNextFrame) {
  recorder.results = {1, 1, 1};
  recorder.onFrame = {[] { raise(SIGTERM); }};
  EXPECT_EQ(Run(""), 0);
  EXPECT_EQ(Calls(), (CallList{"Init", "Frame", "Shutdown"}));
}

TEST_F(WinMainTest, TheDeveloperSwitchStillGetsTheOneGameThereIs) {
  WriteDefaultCmd("set renderModule Lumora\nset gl_allow_software 1\nset developer 1\n");
  Run("");
  EXPECT_EQ(askedGameVersion, 1);
  EXPECT_EQ(Calls(), (CallList{"Init", "Frame", "Shutdown"}));
}

// A game that fails to start would run on half started; the program ends there instead.
TEST_F(WinMainTest, AGameThatFailsToStartEndsTheProgramWithItsMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  recorder.initResult = 0;
  EXPECT_DEATH(Run(""), "Error Initializing Game");
}

TEST(CommandLineTest, WordsAreJoinedByBlanksAndWordsWithBlanksQuoted) {
  struct Case {
    std::vector<const char*> argv;
    const char* text;
  };
  const Case cases[] = {
      {{"tessaro"}, ""},
      {{"tessaro", "+set", "a", "1", "+map", "x"}, "+set a 1 +map x"},
      {{"tessaro", "+set", "name", "two words"}, "+set name \"two words\""},
      {{"tessaro", "+set", "tab", "a\tb"}, "+set tab \"a\tb\""},
      {{"tessaro", "+set", "empty", ""}, "+set empty \"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinCommandLine(static_cast<int>(c.argv.size()), c.argv.data()), c.text);
  }
}

}  // namespace
