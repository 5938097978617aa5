// The program as a user runs it: its own process on the sample data, on the test's display,
// a screenshot taken with a real F12 key press. A sanitised program ends with status 0 only
// when LeakSanitizer found no leak.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/program/ProgramRun.h"
#include "tools/SampleData.h"
#include "tools/SamplePictures.h"

namespace {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  pclose(pipe);
  return text;
}

// A 24-bit uncompressed TGA as the screenshot writer makes it, pixels as RGB, top row first.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  bool Read(const std::string& bytes) {
    if (bytes.size() < 18 || bytes[2] != 2 || bytes[16] != 24) return false;
    width = static_cast<uint8_t>(bytes[12]) | static_cast<uint8_t>(bytes[13]) << 8;
    height = static_cast<uint8_t>(bytes[14]) | static_cast<uint8_t>(bytes[15]) << 8;
    const bool topFirst = (bytes[17] & 0x20) != 0;
    const size_t start = 18 + static_cast<uint8_t>(bytes[0]);
    if (width == 0 || height == 0 || bytes.size() != start + static_cast<size_t>(width) * height * 3) return false;
    rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int row = topFirst ? y : height - 1 - y;
        const char* px = &bytes[start + (static_cast<size_t>(row) * width + x) * 3];
        uint8_t* to = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        to[0] = static_cast<uint8_t>(px[2]);
        to[1] = static_cast<uint8_t>(px[1]);
        to[2] = static_cast<uint8_t>(px[0]);
      }
    return true;
  }
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  bool Near(int x, int y, const uint8_t* colour, int tolerance) const {
    for (int c = 0; c < 3; ++c)
      if (std::abs(At(x, y)[c] - colour[c]) > tolerance) return false;
    return true;
  }
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/program-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    ASSERT_TRUE(SampleData(folder).Write());
    // OpenAL's output that needs no sound device, so that the sound layer really starts.
    setenv("ALSOFT_DRIVERS", "null", 0);
    run.reset(new ProgramRun(folder));
  }
  void TearDown() override {
    run.reset();
    std::string command = "rm -rf '" + folder + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  static void Xdo(const std::string& arguments) {
    const std::string command = "xdotool " + arguments;
    ASSERT_EQ(system(command.c_str()), 0) << command;
  }

  // Holds F12 down in the program's window until the first screenshot is there.
  void PressF12() {
    std::string window = Output("xdotool search --name '^Tessaro$' | head -n 1");
    while (!window.empty() && window.back() == '\n') window.pop_back();
    ASSERT_FALSE(window.empty()) << "no window named Tessaro";
    Xdo("keydown --window " + window + " F12");
    const bool shot = WaitUntil([&] { return Exists(folder + "/scr0.tga"); }, 30);
    Xdo("keyup --window " + window + " F12");
    ASSERT_TRUE(shot) << "no screenshot after F12";
  }

  // True when the lines appear in the log in this order.
  static ::testing::AssertionResult InOrder(const std::string& log, const std::vector<const char*>& lines) {
    size_t at = 0;
    for (const char* line : lines) {
      const size_t found = log.find(line, at);
      if (found == std::string::npos) return ::testing::AssertionFailure() << "\"" << line << "\" missing or out of order";
      at = found + strlen(line);
    }
    return ::testing::AssertionSuccess();
  }

  std::string folder;
  std::unique_ptr<ProgramRun> run;
};

// The sky's faces drawn with their own material (r_showsky 0), whose colour the test knows.
TEST_F(ProgramTest, PlaysTheSampleMapTakesAScreenshotOfItsSkyWithF12AndEndsInOrder) {
  ASSERT_TRUE(run->Start({"+set", "r_showsky", "0", "+map", "sample", "+set", "ui_quitAfterFrames", "400"}));
  ASSERT_TRUE(run->WaitForLog("Entering game loop:\n", 120)) << run->Log() << run->Errors();
  PressF12();
  const ProgramRun::Ending ending = run->Wait(300);
  EXPECT_TRUE(ending.exited) << "ended by signal " << ending.status << "\n" << run->Errors();
  EXPECT_EQ(ending.status, 0) << run->Errors();

  Screenshot shot;
  ASSERT_TRUE(shot.Read(ReadWholeFile(folder + "/scr0.tga")));
  EXPECT_EQ(shot.width, 800);
  EXPECT_EQ(shot.height, 600);
  // The player stands at the first start facing the doorway: the sky above the walls across
  // the top of the picture, the doorway and the room behind it in the middle.
  for (int x : {250, 400, 550}) EXPECT_TRUE(shot.Near(x, 40, SamplePictures::kSky, 6)) << x << ", 40 is not the sky";
  EXPECT_FALSE(shot.Near(400, 300, SamplePictures::kSky, 40)) << "the middle shows sky, not the doorway";

  const std::string log = run->Log();
  EXPECT_TRUE(InOrder(log, {"Tessaro  - x86_64/linux - ", "--- Loading Render Library\n", "ZanSound : Done!\n",
                            "--- Creating Window\n",
                            "Loading UI API v1.0\n", "--- Loading bsp sample\n", "Entering game loop:\n\n",
                            "--- ui: 400 frames run, quitting\n", "--- shuting driver\n", "--- Destroying window\n"}))
      << log;
  EXPECT_EQ(log.substr(log.size() - strlen("--- Destroying window\n")), "--- Destroying window\n")
      << "nothing reaches the log once the window is gone and the output device shut down";
  // The sound layer started (its "Done!" above), and a run of our own data warns of nothing.
  EXPECT_EQ(log.find("***"), std::string::npos) << log;
}

TEST_F(ProgramTest, QuitOnTheCommandLineEndsTheProgramAfterItsFirstFrame) {
  ASSERT_TRUE(run->Start({"+map", "sample", "+quit"}));
  const ProgramRun::Ending ending = run->Wait(300);
  EXPECT_TRUE(ending.exited) << "ended by signal " << ending.status << "\n" << run->Errors();
  EXPECT_EQ(ending.status, 0) << run->Errors();
  EXPECT_TRUE(InOrder(run->Log(), {"--- Loading bsp sample\n", "Entering game loop:\n\n", "--- shuting driver\n",
                              "--- Destroying window\n"}))
      << run->Log();
}

// A failure while the program starts ends it at once, its message on standard error too.
TEST_F(ProgramTest, StartUpFailuresEndTheProgramWithTheirMessageOnStandardError) {
  struct Case {
    const char* name;
    const char* defaultCmd;
    const char* message;
  };
  const Case cases[] = {
      {"no renderer chosen: the library Render, which does not exist", "set gl_allow_software 1\n",
       "Cannot continue execution without a rendering library."},
      {"the renderer refuses a software driver", "set renderModule Lumora\nset gl_allow_software 0\n",
       "Error Initializing Render\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(folder + "/base/default.cmd") << c.defaultCmd;
    ASSERT_TRUE(run->Start({"+map", "sample"}));
    const ProgramRun::Ending ending = run->Wait(120);
    EXPECT_FALSE(ending.exited);
    EXPECT_EQ(ending.status, SIGABRT);
    EXPECT_NE(run->Errors().find(c.message), std::string::npos) << run->Errors();
    EXPECT_EQ(run->Log().find("Entering game loop:"), std::string::npos);
  }
}

}  // namespace
