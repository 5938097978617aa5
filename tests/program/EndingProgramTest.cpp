// The program ended from outside while it records a demo on the sample map: by SIGTERM, by
// SIGINT (Ctrl+C in its terminal) and by the end of the X server it draws on. Each ending runs
// the program's own shutdown: the demo is saved whole with the frames recorded so far, and
// console.log is closed. Each run has an X server of its own, so that one can be ended under
// the program without touching the display the other tests share.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Game/source/DemoFile.h"
#include "tests/program/ProgramRun.h"
#include "tools/SampleData.h"

namespace {

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A virtual X server with GLX on the first free display number from 140 on.
class OwnDisplay {
 public:
  ~OwnDisplay() { Stop(); }

  bool Start() {
    for (int n = 140; n < 240; ++n) {
      const std::string number = std::to_string(n);
      const std::string socket = "/tmp/.X11-unix/X" + number;
      if (Exists("/tmp/.X" + number + "-lock") || Exists(socket)) continue;
      name = ":" + number;
      pid = fork();
      if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "+extension", "GLX", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
      }
      // Another server may take the number first; this one then ends at once.
      if (WaitUntil([&] { return Exists(socket) || waitpid(pid, nullptr, WNOHANG) == pid; }, 30) && Exists(socket) &&
          waitpid(pid, nullptr, WNOHANG) == 0)
        return true;
      Stop();
    }
    return false;
  }

  // Ends the server and waits until it is gone.
  void Stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }

  std::string name;

 private:
  pid_t pid = -1;
};

struct EndingCase {
  const char* name;
  int signal;          // sent to the program; 0: its display is ended instead
  int status;          // the program's exit status
  const char* errors;  // all of its standard error, and in its log; nullptr for none
};

const char kDisplayLost[] = "*** The connection to the display was lost; the program ends\n";

class EndingProgramTest : public ::testing::TestWithParam<EndingCase> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tes-ending-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    ASSERT_TRUE(SampleData(folder).Write());
    setenv("ALSOFT_DRIVERS", "null", 0);
    ASSERT_TRUE(display.Start()) << "no Xvfb of the test's own";
  }
  void TearDown() override {
    run.reset();
    display.Stop();
    const std::string command = "rm -rf '" + folder + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  // Starts the program on the test's own display.
  void Start(const std::vector<std::string>& words) {
    const char* shared = getenv("DISPLAY");
    const std::string before = shared != nullptr ? shared : "";
    setenv("DISPLAY", display.name.c_str(), 1);
    run.reset(new ProgramRun(folder));
    const bool started = run->Start(words);
    if (shared != nullptr) setenv("DISPLAY", before.c_str(), 1);
    ASSERT_TRUE(started);
  }

  std::string folder;
  OwnDisplay display;
  std::unique_ptr<ProgramRun> run;
};

TEST_P(EndingProgramTest, EndsInOrderAndSavesTheDemoRecordedSoFar) {
  const EndingCase& c = GetParam();
  using Clock = std::chrono::steady_clock;
  Start({"+map", "sample", "+record", "ending"});
  ASSERT_TRUE(run->WaitForLog("Entering game loop:\n", 120)) << run->Log() << run->Errors();
  const Clock::time_point recording = Clock::now();
  usleep(2000 * 1000);

  const Clock::time_point ended = Clock::now();
  if (c.signal != 0) {
    run->Signal(c.signal);
  } else {
    display.Stop();
  }
  const ProgramRun::Ending ending = run->Wait(120);
  const double seconds = std::chrono::duration<double>(Clock::now() - ended).count();
  ASSERT_TRUE(ending.exited) << "ended by signal " << ending.status << " or still running\n" << run->Errors();
  EXPECT_EQ(ending.status, c.status) << run->Errors();
  // The program notices at its next frame; the rest is its shutdown, which a sanitised build
  // on a busy machine makes slow.
  EXPECT_LT(seconds, 20.0);

  const std::string log = run->Log();
  const std::string errors = run->Errors();
  // Nothing else on standard error: no crash report, from the program or a sanitiser, which
  // ends the program with status 1 as well.
  EXPECT_EQ(errors, c.errors != nullptr ? c.errors : "");
  if (c.errors != nullptr) {
    EXPECT_NE(log.find(c.errors), std::string::npos) << log;
  } else {
    EXPECT_EQ(log.find("***"), std::string::npos) << log;
  }
  const char last[] = "--- Destroying window\n";
  ASSERT_GE(log.size(), strlen(last));
  EXPECT_EQ(log.substr(log.size() - strlen(last)), last) << "the log was not closed by the shutdown";

  // The demo, as the game reads it: every frame recorded in the time the program ran, written
  // whole under its own name.
  EXPECT_FALSE(Exists(folder + "/base/demos/ending.dem.tmp"));
  const std::string bytes = ReadWholeFile(folder + "/base/demos/ending.dem");
  DemoHeader header;
  std::vector<DemoFrame> frames(DemoFile::MAX_FRAMES);
  char problem[256] = "";
  ASSERT_TRUE(DemoFile::Read("ending.dem", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), header,
                             frames.data(), problem, sizeof problem))
      << problem;
  EXPECT_STREQ(header.mapName, "sample");
  EXPECT_EQ(bytes.size(), DemoFile::HEADER_SIZE + static_cast<size_t>(header.frameCount) * DemoFile::FRAME_SIZE);
  // One frame a 50 ms tick at most, from the map's start to the end of the program.
  const double ran = std::chrono::duration<double>(Clock::now() - recording).count();
  EXPECT_GE(header.frameCount, 5);
  EXPECT_LE(header.frameCount, static_cast<int>(ran / 0.05) + 1);
  printf("--- %s: %d frames recorded, ended %.2f s after\n", c.name, header.frameCount, seconds);
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingProgramTest,
                         ::testing::Values(EndingCase{"SIGTERM", SIGTERM, 0, nullptr},
                                           EndingCase{"SIGINT", SIGINT, 0, nullptr},
                                           EndingCase{"DisplayLost", 0, 1, kDisplayLost}),
                         [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

}  // namespace
