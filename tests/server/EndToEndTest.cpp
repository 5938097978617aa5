// The real program on the sample map with the real server and client libraries, played by
// key presses through xdotool: the view, read back through screenshots (F12), moves when the
// forward and strafe keys are held, and rises with a jump and comes back down to where it was.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/program/ProgramRun.h"
#include "tools/GameDataConverter.h"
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

// The pixels of a 24-bit uncompressed TGA as the screenshot writer makes it.
struct Shot {
  int width = 0, height = 0;
  std::string pixels;

  bool Read(const std::string& bytes) {
    if (bytes.size() < 18 || bytes[2] != 2 || bytes[16] != 24) return false;
    width = static_cast<uint8_t>(bytes[12]) | static_cast<uint8_t>(bytes[13]) << 8;
    height = static_cast<uint8_t>(bytes[14]) | static_cast<uint8_t>(bytes[15]) << 8;
    const size_t start = 18 + static_cast<uint8_t>(bytes[0]);
    if (bytes.size() != start + static_cast<size_t>(width) * height * 3) return false;
    pixels = bytes.substr(start);
    return true;
  }
};

// The part of the pixels that differ by more than a little in some colour.
double Changed(const Shot& a, const Shot& b) {
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return 1.0;
  size_t changed = 0;
  for (size_t i = 0; i < a.pixels.size(); i += 3) {
    for (size_t c = 0; c < 3; ++c) {
      if (std::abs(static_cast<uint8_t>(a.pixels[i + c]) - static_cast<uint8_t>(b.pixels[i + c])) > 24) {
        ++changed;
        break;
      }
    }
  }
  return static_cast<double>(changed) / (a.pixels.size() / 3);
}

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tes-play-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    ASSERT_TRUE(SampleData(folder).Write());
    run.reset(new ProgramRun(folder));
  }
  void TearDown() override {
    run.reset();
    const std::string command = "rm -rf '" + folder + "'";
    ASSERT_EQ(system(command.c_str()), 0);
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
  // Holds F12 until a screenshot more is written and returns it (the last one written).
  Shot Take() {
    const int before = Screenshots();
    Xdo("keydown --window " + window + " F12");
    const bool written = WaitUntil([&] { return Screenshots() > before; }, 30);
    Xdo("keyup --window " + window + " F12");
    EXPECT_TRUE(written) << "no screenshot after F12";
    Pause(300);
    Shot shot;
    const int last = Screenshots() - 1;
    EXPECT_TRUE(shot.Read(ReadWholeFile(folder + "/scr" + std::to_string(last) + ".tga"))) << last;
    return shot;
  }

  void PlayByKeys(const std::vector<std::string>& arguments, double lift, bool landing);

  std::string folder;
  std::string window;
  std::unique_ptr<ProgramRun> run;
};

// Plays the map the arguments start by keys: forward and strafe move the view, a jump lifts it
// (changing more than `lift` of the picture) and, with `landing`, it comes back down to where it
// was.
void EndToEndTest::PlayByKeys(const std::vector<std::string>& arguments, double lift, bool landing) {
  ASSERT_TRUE(run->Start(arguments));
  ASSERT_TRUE(run->WaitForLog("Client 0 : begin game\n", 120)) << run->Log() << run->Errors();
  ASSERT_TRUE(run->WaitForLog("Entering game loop:\n", 120)) << run->Log() << run->Errors();
  window = Output("xdotool search --name '^Tessaro$' | head -n 1");
  ASSERT_FALSE(window.empty()) << "no window named Tessaro";
  // The pointer rests in the window, where the jump (the right button) is pressed.
  Xdo("mousemove --window " + window + " 400 300");
  Pause(1500);

  // What changes on its own (a turning texture) between two shots at rest.
  const Shot rest = Take();
  Pause(500);
  const Shot still = Take();
  const double noise = Changed(rest, still);
  EXPECT_LT(noise, 0.02) << "the view moves by itself";

  Hold("Up", 400);
  Pause(800);
  const Shot forward = Take();
  EXPECT_GT(Changed(still, forward), noise + 0.05) << "the forward key did not move the view";

  Hold("Right", 400);
  Pause(800);
  const Shot right = Take();
  EXPECT_GT(Changed(forward, right), noise + 0.05) << "the strafe key did not move the view";

  // The jump lasts 0.6 s; the shot is taken within its first frames in the air.
  Xdo("mousedown 3");
  Pause(120);
  const Shot up = Take();
  Xdo("mouseup 3");
  Pause(1500);
  const Shot down = Take();
  // Back down, the view differs from before the jump only by what turns on its own (about 1%
  // over these two seconds); 45 units up, by nearly half of it.
  EXPECT_GT(Changed(right, up), lift) << "the jump did not lift the view";
  if (landing) {
    EXPECT_LT(Changed(right, down), 0.03) << "the view did not come back down to where it was";
  }

  Hold("Escape", 100);
  EXPECT_FALSE(run->Log().find("startsolid") != std::string::npos) << run->Log();
}

TEST_F(EndToEndTest, KeysMoveTheViewAndAJumpComesBackDown) {
  PlayByKeys({"+set", "r_showsky", "0", "+map", "sample"}, 0.2, true);
}

// The same on a map of the free game data, converted beside the sample data (its packs in
// baseq3); skipped where the Debian packages are not installed.
TEST_F(EndToEndTest, KeysMoveTheViewOnAMapOfTheFreeGameData) {
  const std::string source = "/usr/share/games/openarena/baseoa";
  if (access(source.c_str(), R_OK) != 0) GTEST_SKIP() << "no free game data in " << source;
  ConversionResult converted;
  ASSERT_TRUE(ConvertGameData(source, folder, converted)) << converted.error;
  // From its first start the far walls fill most of the view, so a jump changes less of it; the
  // shots after landing differ from those before by the map's moving textures, so only the lift
  // is checked.
  PlayByKeys({"+map", "oa_shouse"}, 0.02, false);
}

}  // namespace
