// Maps of the free game data (Debian's openarena-data and openarena-088-data), converted and
// read through the file system, loaded by the engine and drawn by the renderer library from
// their first player start; skipped when the packages are not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Common/TesIFileSystem.h"
#include "Common/TraceResult.h"
#include "Common/ViewSetup.h"
#include "Kernel/source/Win32FileSystem.h"
#include "tests/world/EngineOnWindow.h"
#include "tests/world/GameDataFolder.h"

namespace {

namespace fs = std::filesystem;

// The maps drawn: small and large, indoor and open, with patches, fog and several skies.
const char* const kMaps[] = {"oa_shouse", "oa_dm2", "oa_dm4", "aggressor", "kaos2", "czest1dm"};

// The "*** " lines the data may cause: material script words this engine does not know, each
// with the script's line number, and images that materials name but the data does not hold in
// any format the engine reads. Anything else starting "*** " is a fault.
const char* const kScriptWarnings[] = {
    "*** Warning: invalid token: ",
    "*** Warning: skipping ",
    "*** Warning: Undocumented command ",
    "*** Warning: parameter expected in line ",
    "*** Warning: more than 8 stages, skipping the stage in line ",
    "*** Warning: more than 8 images, skipping ",
    "*** Warning: sort ",
};
const char* const kMissingImage = "*** Coudn't load ";

bool HoldsImage(TesIFileSystem& files, std::string name) {
  const size_t dot = name.find_last_of("./");
  if (dot != std::string::npos && name[dot] == '.') name.erase(dot);
  for (const char* extension : {".tga", ".jpg", ".wal"}) {
    if (FileData* file = files.OpenFile((name + extension).c_str(), true)) {
      files.CloseFile(file);
      return true;
    }
  }
  return false;
}

bool IsAllowed(TesIFileSystem& files, const std::string& line) {
  for (const char* warning : kScriptWarnings)
    if (line.rfind(warning, 0) == 0) return true;
  const size_t prefix = std::string(kMissingImage).size();
  return line.rfind(kMissingImage, 0) == 0 && !HoldsImage(files, line.substr(prefix));
}

// Every line of the text with a "*** " that is not allowed.
std::vector<std::string> Faults(TesIFileSystem& files, const std::string& text) {
  std::vector<std::string> faults;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t mark = line.find("*** ");
    if (mark != std::string::npos && !IsAllowed(files, line.substr(mark))) faults.push_back(line);
  }
  return faults;
}

class RealMapsDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { data.Convert(); }
  static void TearDownTestSuite() { data.Remove(); }

  void SetUp() override {
    if (!data.Available()) GTEST_SKIP() << "the openarena-data packages are not installed";
    ASSERT_TRUE(data.converted) << data.error;
    previous = fs::current_path();
    fs::current_path(data.folder);
    files.Init();
    std::string error;
    if (!window.Start(&files, error)) GTEST_SKIP() << error;
    started = true;
    files.ReadPacks();
  }

  void TearDown() override {
    if (!started) return;
    window.Stop();
    files.Shutdown();
    fs::current_path(previous);
  }

  static GameData data;
  fs::path previous;
  Win32FileSystem files;
  EngineOnWindow window;
  bool started = false;
};

GameData RealMapsDisplayTest::data;

TEST_F(RealMapsDisplayTest, MapsAreDrawnFromTheirFirstPlayerStartAndABoxFallsToTheFloor) {
  for (const char* map : kMaps) {
    SCOPED_TRACE(map);
    window.device.text.clear();
    ASSERT_TRUE(window.LoadMap(map)) << window.device.text;
    PlayerStart start;
    ASSERT_TRUE(FirstPlayerStart(window.api->GetEntities(), &start));

    std::vector<uint8_t> pixels;
    window.Frame(StartView(start), &pixels);
    EXPECT_EQ(std::vector<std::string>{}, Faults(files, window.device.text));
    EXPECT_FALSE(window.device.Printed("ReportGLErrors")) << window.device.text;

    // A drawn world covers much of the screen with many colours; the clear colour is black, and
    // so are the skies until the sky box draws them.
    int lit = 0;
    std::set<int> colours;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
      if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 24) ++lit;
      colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    }
    EXPECT_GT(lit, EngineOnWindow::WIDTH * EngineOnWindow::HEIGHT / 10);
    EXPECT_GT(colours.size(), 200u);
    FrameStats stats;
    window.api->GetStats(&stats);
    EXPECT_GT(stats.shaderChanges, 0);
    EXPECT_GT(stats.polys, 0);

    // Where the server places the player: 9 units above the start.
    const Vec3 from = {start.origin.x, start.origin.y, start.origin.z + 9.0f};
    const Vec3 below = {from.x, from.y, from.z - 4096.0f};
    Box3 box;
    box.min = {-15, -15, -24};
    box.max = {15, 15, 32};
    TraceResult down;
    window.api->Trace(&down, &from, &below, &box, TES_MASK_PLAYERSOLID, 0);
    EXPECT_FALSE(down.startsolid);
    EXPECT_LT(down.fraction, 1.0f);
    EXPECT_GT(down.plane.normal.z, 0.7f) << "not a floor";
    EXPECT_EQ(0, window.api->PointContents(&down.endpos) & TES_CONT_SOLID);
    window.api->UnloadMap();
  }
}

}  // namespace
