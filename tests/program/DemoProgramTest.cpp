// A demo made with the real program on the sample map: recorded while key presses through
// xdotool move the player, played back at its own pace and played as a timed benchmark. The
// demo file says where the player was; the views played back at its start and its end are the
// views seen there while recording, and the timed playback shows every recorded frame once.
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Game/source/DemoFile.h"
#include "tests/program/ProgramRun.h"
#include "tools/SampleData.h"

namespace {

std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  pclose(pipe);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// A 24-bit uncompressed TGA as the screenshot writer makes it, rows top first.
struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;

  bool Read(const std::string& bytes) {
    if (bytes.size() < 18 || bytes[2] != 2 || bytes[16] != 24) return false;
    width = static_cast<uint8_t>(bytes[12]) | static_cast<uint8_t>(bytes[13]) << 8;
    height = static_cast<uint8_t>(bytes[14]) | static_cast<uint8_t>(bytes[15]) << 8;
    const bool topFirst = (bytes[17] & 0x20) != 0;
    const size_t start = 18 + static_cast<uint8_t>(bytes[0]);
    const size_t row = static_cast<size_t>(width) * 3;
    if (width == 0 || height == 0 || bytes.size() != start + row * height) return false;
    rgb.resize(row * height);
    for (int y = 0; y < height; ++y) {
      const size_t from = start + row * static_cast<size_t>(topFirst ? y : height - 1 - y);
      std::copy(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + row),
                rgb.begin() + static_cast<long>(row * y));
    }
    return true;
  }
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// The rows of an 800 x 600 view below the texts the game writes over it (the frame rate, and
// while recording the demo's name and size), where the recorded and the played view must agree.
const int kFirstWorldRow = 160;

// The part of the world rows whose pixels differ by more than a little in some colour.
double Changed(const Shot& a, const Shot& b) {
  if (a.width != b.width || a.height != b.height || a.height <= kFirstWorldRow) return 1.0;
  size_t changed = 0, all = 0;
  for (int y = kFirstWorldRow; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x, ++all)
      for (int c = 0; c < 3; ++c)
        if (std::abs(a.At(x, y)[c] - b.At(x, y)[c]) > 24) {
          ++changed;
          break;
        }
  return static_cast<double>(changed) / static_cast<double>(all);
}

// Whether the world rows show a map at all: with no map the frame is cleared to black.
bool ShowsAMap(const Shot& shot) {
  size_t lit = 0, all = 0;
  for (int y = kFirstWorldRow; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x, ++all) lit += shot.At(x, y)[0] + shot.At(x, y)[1] + shot.At(x, y)[2] > 30;
  return lit * 10 > all;
}

struct Origin {
  float x, y, z;
};

class DemoProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tes-demo-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    ASSERT_TRUE(SampleData(folder).Write());
    setenv("ALSOFT_DRIVERS", "null", 0);
  }
  void TearDown() override {
    run.reset();
    const std::string command = "rm -rf '" + folder + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  void Start(const std::vector<std::string>& words) {
    // Each run writes its own log; the last run's must not answer for this one.
    remove((folder + "/console.log").c_str());
    run.reset(new ProgramRun(folder));
    ASSERT_TRUE(run->Start(words));
    ASSERT_TRUE(run->WaitForLog("Entering game loop:\n", 120)) << run->Log() << run->Errors();
    window = Output("xdotool search --name '^Tessaro$' | head -n 1");
    ASSERT_FALSE(window.empty()) << "no window named Tessaro";
  }
  // Waits for the program to end by itself (or by the signal sent to it) with status 0, which a
  // sanitised program gives only when LeakSanitizer found no leak.
  void ExpectCleanEnd() {
    const ProgramRun::Ending ending = run->Wait(300);
    EXPECT_TRUE(ending.exited) << "ended by signal " << ending.status << "\n" << run->Errors();
    EXPECT_EQ(ending.status, 0) << run->Errors();
  }

  void Xdo(const std::string& arguments) {
    const std::string command = "xdotool " + arguments;
    ASSERT_EQ(system(command.c_str()), 0) << command;
  }
  void Hold(const std::string& key, int ms) {
    Xdo("keydown --window " + window + " " + key);
    Pause(ms);
    Xdo("keyup --window " + window + " " + key);
  }
  static void Pause(int ms) { usleep(static_cast<useconds_t>(ms) * 1000); }

  int Screenshots() const {
    int count = 0;
    if (DIR* dir = opendir(folder.c_str())) {
      while (dirent* entry = readdir(dir)) count += std::string(entry->d_name).rfind("scr", 0) == 0;
      closedir(dir);
    }
    return count;
  }
  Shot Read(int number) const {
    Shot shot;
    EXPECT_TRUE(shot.Read(ReadWholeFile(folder + "/scr" + std::to_string(number) + ".tga"))) << number;
    return shot;
  }
  // Holds F12 until one screenshot more is written (a slow frame may write more) and returns
  // the last one written.
  Shot Take() {
    const int before = Screenshots();
    Xdo("keydown --window " + window + " F12");
    const bool written = WaitUntil([&] { return Screenshots() > before; }, 30);
    Xdo("keyup --window " + window + " F12");
    EXPECT_TRUE(written) << "no screenshot after F12";
    Pause(200);
    return Read(Screenshots() - 1);
  }

  std::string DemoPath() const { return folder + "/base/demos/e2e.dem"; }

  // The recorded origins, read as the game reads the file.
  std::vector<Origin> RecordedOrigins() {
    const std::string bytes = ReadWholeFile(DemoPath());
    DemoHeader header;
    std::vector<DemoFrame> frames(DemoFile::MAX_FRAMES);
    char problem[256] = "";
    const bool read = DemoFile::Read("e2e.dem", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), header,
                                     frames.data(), problem, sizeof problem);
    EXPECT_TRUE(read) << problem;
    if (!read) return {};
    EXPECT_STREQ(header.mapName, "sample");
    std::vector<Origin> origins;
    for (int i = 0; i < header.frameCount; ++i) {
      const int16_t* o = frames[static_cast<size_t>(i)].state.origin;
      origins.push_back({PackedPlayerState::FromFixed(o[0]), PackedPlayerState::FromFixed(o[1]),
                         PackedPlayerState::FromFixed(o[2])});
    }
    return origins;
  }

  std::string folder;
  std::string window;
  std::unique_ptr<ProgramRun> run;
  Shot recordedStart, recordedEnd;
};

TEST_F(DemoProgramTest, ADemoRecordedByKeysPlaysBackWhereThePlayerWentAndTimesEveryFrame) {
  // Recording: at rest, forward, to the right, a jump, at rest again; Escape writes the file.
  Start({"+set", "r_showsky", "0", "+map", "sample", "+record", "e2e"});
  Xdo("mousemove --window " + window + " 400 300");
  Pause(1000);
  recordedStart = Take();
  Pause(500);
  Hold("Up", 500);
  Hold("Right", 400);
  Xdo("mousedown 3");
  Pause(120);
  Xdo("mouseup 3");
  Pause(2000);
  recordedEnd = Take();
  Pause(1000);
  Hold("Escape", 100);
  ASSERT_TRUE(WaitUntil([&] { return access(DemoPath().c_str(), F_OK) == 0; }, 30))
      << "Escape did not write the demo\n" << run->Log();
  EXPECT_TRUE(run->Running()) << "Escape stops the recording, not the program";
  run->Signal(SIGTERM);
  ExpectCleanEnd();
  EXPECT_LT(Changed(recordedStart, recordedEnd), 1.0);
  EXPECT_GT(Changed(recordedStart, recordedEnd), 0.1) << "the keys did not move the view";

  // The file: the player stood, went forward and to the right, jumped, and stood again.
  const std::vector<Origin> origins = RecordedOrigins();
  ASSERT_GT(origins.size(), 40u);
  EXPECT_EQ(ReadWholeFile(DemoPath()).size(), DemoFile::HEADER_SIZE + origins.size() * DemoFile::FRAME_SIZE);
  // The player comes into the map a little above the floor and lands before the keys move it.
  const Origin first = origins.front(), last = origins.back();
  size_t moving = 1;
  while (moving < origins.size() && origins[moving].x == first.x && origins[moving].y == first.y) ++moving;
  ASSERT_LT(moving, origins.size()) << "the player never moved";
  const float floor = origins[moving - 1].z;
  EXPECT_GT(std::hypot(last.x - first.x, last.y - first.y), 32.0f) << "the player did not move over the demo";
  const float highest = std::max_element(origins.begin(), origins.end(), [](const Origin& a, const Origin& b) {
                          return a.z < b.z;
                        })->z;
  EXPECT_GT(highest - floor, 20.0f) << "no jump in the demo";
  EXPECT_NEAR(last.z, floor, 1.0f) << "the player did not come back down";
  const Origin& tenthLast = origins[origins.size() - 10];
  EXPECT_TRUE(tenthLast.x == last.x && tenthLast.y == last.y && tenthLast.z == last.z)
      << "the player was still moving at the end of the demo";
  const int frames = static_cast<int>(origins.size());

  // At its own pace, once (g_dev): the first view is the one at the start of the recording;
  // the last view with the map, before playback ended and unloaded it, the one at its end.
  const int shotsBefore = Screenshots();
  Start({"+set", "r_showsky", "0", "+set", "g_dev", "1", "+play", "e2e"});
  Pause(600);  // the landing; playback is never faster than the recording
  const Shot playedStart = Take();
  while (ShowsAMap(Take()) && Screenshots() - shotsBefore < 200) Pause(100);
  int lastWithMap = Screenshots() - 1;
  while (lastWithMap >= shotsBefore && !ShowsAMap(Read(lastWithMap))) --lastWithMap;
  ASSERT_GT(lastWithMap, shotsBefore) << "no view of the played demo";
  const Shot playedEnd = Read(lastWithMap);
  run->Signal(SIGTERM);
  ExpectCleanEnd();
  EXPECT_LT(Changed(recordedStart, playedStart), 0.03) << "the played demo does not start where the recording did";
  EXPECT_LT(Changed(recordedEnd, playedEnd), 0.03) << "the played demo does not end where the recording did";
  EXPECT_GT(Changed(playedStart, playedEnd), 0.1);

  // Timed: one recorded frame for each frame drawn, reported at the end of each pass of the
  // demo, which starts over. The run ends halfway through its third pass, and stopping there
  // reports the frames of that pass.
  const int quitAfter = 2 * frames + frames / 2;
  Start({"+set", "g_timedemo", "1", "+play", "e2e", "+set", "ui_quitAfterFrames", std::to_string(quitAfter)});
  ExpectCleanEnd();
  const std::string log = run->Log();
  const std::regex line("Played (\\d+) frames in (\\d+\\.\\d\\d) seconds : (\\d+\\.\\d\\d) fps\n");
  std::vector<int> shown;
  for (std::sregex_iterator m(log.begin(), log.end(), line), end; m != end; ++m) {
    SCOPED_TRACE(m->str());
    shown.push_back(std::stoi((*m)[1]));
    const double seconds = std::stod((*m)[2]), fps = std::stod((*m)[3]);
    EXPECT_GT(seconds, 0.0);
    EXPECT_NEAR(fps, (shown.back() - 1) / seconds, 0.02 * fps + 0.01) << "the rate is not frames after the first over the time";
  }
  ASSERT_EQ(shown.size(), 3u) << log;
  EXPECT_EQ(shown[0], frames) << "the timed playback did not show each recorded frame once";
  EXPECT_EQ(shown[1], frames);
  EXPECT_NEAR(shown[2], frames / 2, 2);
}

}  // namespace
