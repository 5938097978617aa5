// The program as a user runs it: its own process on the sample data, on the test's display,
// a screenshot taken with a real F12 key press. A sanitised program ends with status 0 only
// when LeakSanitizer found no leak.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/SampleData.h"
#include "tools/SamplePictures.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Waits up to `seconds` for done() to hold.
template <class Done>
bool WaitFor(Done done, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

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

struct Ending {
  bool exited = false;
  int status = -1;  // the exit status, or the signal that ended it
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/program-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    ASSERT_TRUE(SampleData(folder).Write());
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::string command = "rm -rf '" + folder + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  // The program in the sample folder with these words, its standard error to a file. The
  // stand-in libraries are found where the real ones are missing; a sanitised program gets
  // the library keeper (tests/support/KeepSystemLibraries.cpp), after ASan's runtime.
  void Start(const std::vector<std::string>& words) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
      if (strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0 && strncmp(*e, "LD_PRELOAD=", 11) != 0) environment.push_back(*e);
    }
    environment.push_back(std::string("LD_LIBRARY_PATH=") + TES_STANDIN_DIR);
    if (TES_PRELOAD[0] != '\0') environment.push_back(std::string("LD_PRELOAD=") + TES_PRELOAD);
    std::vector<std::string> arguments = {TES_PROGRAM};
    arguments.insert(arguments.end(), words.begin(), words.end());

    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) Exec(arguments, environment);
  }

  [[noreturn]] void Exec(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    FILE* errors = fopen((folder + "/stderr.txt").c_str(), "w");
    if (chdir(folder.c_str()) != 0 || errors == nullptr) _exit(127);
    dup2(fileno(errors), 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }

  Ending Wait(double seconds) {
    Ending ending;
    int status = 0;
    const bool done = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds);
    if (!done) return ending;
    pid = -1;
    ending.exited = WIFEXITED(status);
    ending.status = ending.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return ending;
  }

  std::string Log() const { return ReadFile(folder + "/console.log"); }
  std::string Errors() const { return ReadFile(folder + "/stderr.txt"); }

  bool WaitForLog(const char* text, double seconds) const {
    return WaitFor([&] { return Log().find(text) != std::string::npos; }, seconds);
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
    const bool shot = WaitFor([&] { return Exists(folder + "/scr0.tga"); }, 30);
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
  pid_t pid = -1;
};

// The sky's faces drawn with their own material (r_showsky 0), whose colour the test knows.
TEST_F(ProgramTest, PlaysTheSampleMapTakesAScreenshotOfItsSkyWithF12AndEndsInOrder) {
  Start({"+set", "r_showsky", "0", "+map", "sample", "+set", "ui_quitAfterFrames", "400"});
  ASSERT_TRUE(WaitForLog("Entering game loop:\n", 120)) << Log() << Errors();
  PressF12();
  const Ending ending = Wait(300);
  EXPECT_TRUE(ending.exited) << "ended by signal " << ending.status << "\n" << Errors();
  EXPECT_EQ(ending.status, 0) << Errors();

  Screenshot shot;
  ASSERT_TRUE(shot.Read(ReadFile(folder + "/scr0.tga")));
  EXPECT_EQ(shot.width, 800);
  EXPECT_EQ(shot.height, 600);
  // The view from the first start is turned up: sky across the top, walls and floor below.
  EXPECT_TRUE(shot.Near(400, 40, SamplePictures::kSky, 6)) << "top middle is not the sky";
  EXPECT_TRUE(shot.Near(250, 80, SamplePictures::kSky, 6)) << "upper left is not the sky";
  EXPECT_FALSE(shot.Near(400, 300, SamplePictures::kSky, 40)) << "the middle shows sky, not the doorway wall";

  const std::string log = Log();
  EXPECT_TRUE(InOrder(log, {"Tessaro  - x86_64/linux - ", "--- Loading Render Library\n", "--- Creating Window\n",
                            "Loading UI API v1.0\n", "--- Loading bsp sample\n", "Entering game loop:\n\n",
                            "--- ui: 400 frames run, quitting\n", "--- shuting driver\n", "--- Destroying window\n"}))
      << log;
  EXPECT_EQ(log.substr(log.size() - strlen("--- Destroying window\n")), "--- Destroying window\n")
      << "nothing reaches the log once the window is gone and the output device shut down";
}

TEST_F(ProgramTest, QuitOnTheCommandLineEndsTheProgramAfterItsFirstFrame) {
  Start({"+map", "sample", "+quit"});
  const Ending ending = Wait(300);
  EXPECT_TRUE(ending.exited) << "ended by signal " << ending.status << "\n" << Errors();
  EXPECT_EQ(ending.status, 0) << Errors();
  EXPECT_TRUE(InOrder(Log(), {"--- Loading bsp sample\n", "Entering game loop:\n\n", "--- shuting driver\n",
                              "--- Destroying window\n"}))
      << Log();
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
    Start({"+map", "sample"});
    const Ending ending = Wait(120);
    EXPECT_FALSE(ending.exited);
    EXPECT_EQ(ending.status, SIGABRT);
    EXPECT_NE(Errors().find(c.message), std::string::npos) << Errors();
    EXPECT_EQ(Log().find("Entering game loop:"), std::string::npos);
  }
}

}  // namespace
