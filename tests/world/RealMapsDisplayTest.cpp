// Maps of the free game data (Debian's openarena-data and openarena-088-data), converted and
// read through the file system, loaded by the engine and drawn by the renderer library from
// their player starts; skipped when the packages are not installed.
#include <gtest/gtest.h>

#include <cstdio>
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

// Every map of the data. Each is drawn over a colour that no material gives, from each of its
// player starts as the start faces, and from its first start turned by 90, 180 and 270
// degrees and looking 45 degrees up: wherever that colour is left, nothing was drawn.
const char* const kAllMaps[] = {
    "aggressor", "am_galmevish", "am_galmevish2", "am_lavaarena", "am_lavactf", "am_lavactfxl",
    "am_mckinleyish2", "am_spacecont", "am_thornish", "am_underworks", "am_underworks2", "blitzkrieg3",
    "cbctf1", "ce1m7", "ctf_compromise", "ctf_gate1", "ctf_inyard", "czest1dm", "czest1tourney",
    "czest2ctf", "czest3ctf", "delta", "dm4ish", "dm6ish", "fan", "hydronex", "hydronex2", "islandctf",
    "islanddm", "kaos", "kaos2", "mlca1", "mlctf1beta", "oa_bases3", "oa_bases3cl", "oa_bases3p3ta",
    "oa_bases3plus3", "oa_bases5", "oa_bases7", "oa_ctf2", "oa_ctf2old", "oa_ctf4ish", "oa_dm1", "oa_dm2",
    "oa_dm3", "oa_dm4", "oa_dm5", "oa_dm6", "oa_dm7", "oa_koth1", "oa_koth2", "oa_minia", "oa_pvomit",
    "oa_reptctf11", "oa_rpg3dm2", "oa_shine", "oa_shouse", "oa_spirit3", "oa_thor", "oasago1", "oasago2",
    "ps37ctf", "ps37ctf2", "ps9ctf", "pul1ctf", "pul1duel-oa", "pxlfan", "q3dm6ish", "sleekgrinder",
    "slimefac", "suspended", "wrackdm17",
};

const EngineOnWindow::Rgb kMagenta = {255, 0, 255};

// Views that are not drawn all over, each for a reason in the map's own data: the view's
// number, the most pixels it may leave undrawn and why.
struct Undrawn {
  const char* map;
  int view;
  int most;
  const char* why;
};
const Undrawn kUndrawn[] = {
    {"oa_dm6", 9, 60,
     "a wall's triangles (face 627) leave a sliver of it uncovered: two of its vertices lie 0.125 apart on one edge"},
    {"oa_koth1", 17, 300, "a gap between a wall, a slanted beam and the floor: no face of the map lies behind it"},
    {"pul1ctf", 13, 4, "a gap between faces, where no face lies behind it and the sky's cells do not reach"},
    {"pul1ctf", 26, 4, "the same gap, from the start that mirrors view 13's"},
};

const Undrawn* UndrawnView(const std::string& map, int view) {
  for (const Undrawn& undrawn : kUndrawn)
    if (map == undrawn.map && view == undrawn.view) return &undrawn;
  return nullptr;
}

int CountOf(const std::vector<uint8_t>& pixels, const EngineOnWindow::Rgb& colour) {
  int count = 0;
  for (size_t i = 0; i + 2 < pixels.size(); i += 3)
    if (pixels[i] == colour.r && pixels[i + 1] == colour.g && pixels[i + 2] == colour.b) ++count;
  return count;
}

// The starts' views, then the first start's turned and raised ones.
std::vector<ViewSetup> CoverageViews(const std::vector<PlayerStart>& starts) {
  std::vector<ViewSetup> views;
  for (const PlayerStart& start : starts) views.push_back(StartView(start));
  for (float turn : {90.0f, 180.0f, 270.0f}) {
    PlayerStart turned = starts.front();
    turned.angle += turn;
    views.push_back(StartView(turned));
  }
  ViewSetup up = StartView(starts.front());
  up.angles[0] = 45.0f;  // pitch up
  up.ComputeMatrix();
  views.push_back(up);
  return views;
}

class RealMapsCoverageTest : public RealMapsDisplayTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RealMapsCoverageTest, EveryViewIsDrawnAllOver) {
  const std::string map = GetParam();
  ASSERT_TRUE(window.LoadMap(map.c_str())) << window.device.text;
  const std::vector<PlayerStart> starts = PlayerStarts(window.api->GetEntities());
  ASSERT_FALSE(starts.empty());
  const std::vector<ViewSetup> views = CoverageViews(starts);

  // The colour is one that a frame of the map, drawn over black, does not hold.
  std::vector<uint8_t> pixels;
  window.Frame(views.front(), &pixels);
  EXPECT_EQ(0, CountOf(pixels, kMagenta));

  vars->SetInt("r_clear", 0, 0);
  std::string counts;
  for (size_t i = 0; i < views.size(); ++i) {
    window.ClearColour(kMagenta);
    window.Frame(views[i], &pixels);
    const int undrawn = CountOf(pixels, kMagenta);
    counts += " " + std::to_string(undrawn);
    const Undrawn* known = UndrawnView(map, static_cast<int>(i));
    if (known == nullptr) {
      EXPECT_EQ(0, undrawn) << "view " << i;
    } else {
      EXPECT_LE(undrawn, known->most) << "view " << i << ": " << known->why;
    }
  }
  vars->SetInt("r_clear", 1, 0);
  printf("undrawn pixels of %s, %zu starts, then turned 90, 180, 270 and up:%s\n", map.c_str(), starts.size(),
         counts.c_str());
  window.api->UnloadMap();
}

INSTANTIATE_TEST_SUITE_P(AllMaps, RealMapsCoverageTest, ::testing::ValuesIn(kAllMaps),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
