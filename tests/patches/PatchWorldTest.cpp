#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/TraceResult.h"
#include "Engine/source/BSP.h"
#include "Engine/source/BezierPatch.h"
#include "tests/patches/PatchWorlds.h"
#include "tests/patches/SharedBorders.h"
#include "tests/world/WorldFixture.h"

namespace {

class PatchWorldTest : public WorldTest {};

// The borders found from the control points alone: in the room the two curves side by side,
// in the hills the ridge and the bump, which alone would draw their border with 3 and 9 points.
TEST_F(PatchWorldTest, EveryBorderTwoPatchesShareMeetsVertexForVertex) {
  const struct {
    const char* world;
    MapWriter map;
    size_t shared;
  } worlds[] = {{"room", Room::Build(), 1}, {"hills", Hills::Build(), 1}};
  for (const auto& w : worlds) {
    SCOPED_TRACE(w.world);
    LoadAndInit(w.map);
    const std::vector<BorderRun> runs = BorderRunsOfWorld(bsp);
    const std::vector<SharedBorder> shared = FindSharedBorders(runs);
    EXPECT_EQ(w.shared, shared.size());
    for (const SharedBorder& border : shared) EXPECT_EQ("", CompareSides(border));
    bsp.Free();
  }
  LoadAndInit(Hills::Build());
  const auto* ridge = static_cast<const BezierPatch*>(bsp.leafs[0].faces[Hills::FACE_RIDGE]);
  EXPECT_EQ(9, ridge->tessHeight);
}

// The hills' hulls stop the player's box on the curves at the points of their coarse grid: the
// ridge's line of tops at z = 16 and the bump's top at z = 26.5. The box's bottom is 24 below
// its origin, and a stopped move keeps 0.001 above.
TEST_F(PatchWorldTest, TracesOntoCurvedFloorsStopOnTheCurve) {
  LoadAndInit(Hills::Build());
  const struct {
    const char* what;
    Vec3 start;
    bool box;
    float z;  // where the move ends
  } cases[] = {
      {"a box falling onto the ridge lands on its tops", {16, 16, 100}, true, 16 + 24 + 0.001f},
      {"a box falling beside the ridge's tops still rests on them", {24, 8, 100}, true, 16 + 24 + 0.001f},
      {"a box falling onto the bump lands on its top", {80, 16, 100}, true, 26.5f + 24 + 0.001f},
      {"a point beside the patches reaches the ground", {-50, -50, 100}, false, 0.001f},
  };
  for (const auto& c : cases) {
    const Vec3 end = {c.start.x, c.start.y, -100};
    const Box3 box = PlayerBox();
    TraceResult result;
    if (c.box) {
      bsp.Trace(&result, &c.start, &end, &box, TES_CONT_SOLID, 0);
    } else {
      bsp.TracePoint(&result, &c.start, &end, TES_CONT_SOLID, 0);
    }
    EXPECT_FALSE(result.startsolid) << c.what;
    EXPECT_NEAR(c.z, result.endpos.z, 2e-3f) << c.what;
    EXPECT_GT(result.plane.normal.z, 0.0f) << c.what;
    EXPECT_EQ(TES_CONT_SOLID, result.contents) << c.what;
  }
}

// The room's two curves rise alike to z = 4, but the one whose material has contents bit
// 0x8000000 has no hulls: a box falling onto it reaches the floor beneath.
TEST_F(PatchWorldTest, OnlyAPatchWithHullsStopsATrace) {
  LoadAndInit(Room::Build());
  const struct {
    float x;
    float z;
  } cases[] = {{16, 4 + 24.001f}, {-16, 24.001f}};
  for (const auto& c : cases) {
    const Vec3 start = {c.x, -80, 64};
    const Vec3 end = {c.x, -80, -64};
    const Box3 box = PlayerBox();
    TraceResult result;
    bsp.Trace(&result, &start, &end, &box, TES_CONT_SOLID, 0);
    EXPECT_NEAR(c.z, result.endpos.z, 2e-3f) << "x " << c.x;
  }
}

}  // namespace
