#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "Common/TraceResult.h"
#include "Engine/source/BSP.h"
#include "Engine/source/BezierPatch.h"
#include "tests/world/WorldFixture.h"

namespace {

using namespace Room;

const int SOLID = TES_CONT_SOLID;
const int PLAYERSOLID = TES_MASK_PLAYERSOLID;
const int FALLPROBE = TES_MASK_FALLPROBE;
const int LIQUID = TES_MASK_LIQUID;
const int FOG = 0x40;

// One trace through the room, with its result worked out by hand: a stopped move keeps
// 0.001 in front of the plane it entered, so fraction = (distance - 0.001) / length.
struct TraceRow {
  const char* name;
  Vec3 start;
  Vec3 end;
  bool playerBox;  // the player's box, else a point
  int mask;
  int model;
  float fraction;
  Vec3 endpos;
  Vec3 normal;  // of the plane hit; 0 when nothing was
  float dist;
  int contents;
  int surfaceFlags;
  bool startsolid;
};

const Vec3 kNone = {0, 0, 0};

void PrintTo(const TraceRow& row, std::ostream* os) { *os << row.name; }

const TraceRow kTraces[] = {
    {"OpenSpace", {0, 0, 64}, {32, 32, 64}, false, SOLID, 0, 1.0f, {32, 32, 64}, kNone, 0, 0, 0, false},
    {"PointOntoTheFloor", {0, 0, 64}, {0, 0, -64}, false, SOLID, 0, 63.999f / 128, {0, 0, 0.001f}, {0, 0, 1}, 0,
     SOLID, 0, false},
    {"PointIntoAWall", {0, 0, 64}, {200, 0, 64}, false, SOLID, 0, 127.999f / 200, {127.999f, 0, 64}, {-1, 0, 0},
     -128, SOLID, 0, false},
    {"IntoTheSky", {0, 0, 64}, {0, 0, 200}, false, SOLID, 0, 63.999f / 136, {0, 0, 127.999f}, {0, 0, -1}, -128,
     SOLID, 0x4, false},
    // The box's bottom is 24 below its origin. These boxes stay clear of the curve's hulls.
    {"BoxOntoTheFloor", {0, 64, 40}, {0, 64, -40}, true, SOLID, 0, 15.999f / 80, {0, 64, 24.001f}, {0, 0, 1}, 0,
     SOLID, 0, false},
    {"StartInsideTheFloor", {0, 0, -8}, {0, 0, 64}, false, SOLID, 0, 0.0f, {0, 0, -8}, kNone, 0, 0, 0, true},
    {"PositionTestInTheOpen", {0, 0, 64}, {0, 0, 64}, true, SOLID, 0, 1.0f, {0, 0, 64}, kNone, 0, 0, 0, false},
    {"PositionTestInTheFloor", {0, 0, 20}, {0, 0, 20}, true, SOLID, 0, 0.0f, {0, 0, 20}, kNone, 0, 0, 0, true},
    {"TouchingTheFloorCountsAsInFront", {0, 64, 24}, {-40, 64, 24}, true, SOLID, 0, 1.0f, {-40, 64, 24}, kNone,
     0, 0, 0, false},
    {"SlidingAlongAWall", {-113, -64, 64}, {-113, 64, 64}, true, SOLID, 0, 1.0f, {-113, 64, 64}, kNone, 0, 0, 0,
     false},
    // The box's front is 15 ahead of its origin: it meets the step's face x = 64 at x = 49.
    {"StopsAtAStep", {0, 0, 24}, {100, 0, 24}, true, PLAYERSOLID, 0, 48.999f / 100, {48.999f, 0, 24}, {-1, 0, 0},
     -64, SOLID, 0x1000, false},
    {"ClearsAStepItStandsAbove", {0, 0, 40}, {100, 0, 40}, true, PLAYERSOLID, 0, 1.0f, {100, 0, 40}, kNone, 0, 0, 0,
     false},
    {"LandsOnTheStep", {96, 0, 80}, {96, 0, 0}, true, PLAYERSOLID, 0, 39.999f / 80, {96, 0, 40.001f}, {0, 0, 1}, 16,
     SOLID, 0x1000, false},
    // It crosses the step's face x = 64 at y = 37, beside the step (y up to 32).
    {"PassesACornerItMisses", {56, 40, 8}, {72, 34, 8}, false, SOLID, 0, 1.0f, {72, 34, 8}, kNone, 0, 0, 0, false},
    {"TheNearerOfTwoBrushes", {-16, 0, 64}, {-16, 200, 64}, false, PLAYERSOLID, 0, 95.999f / 200,
     {-16, 95.999f, 64}, {0, -1, 0}, -96, TES_CONT_PLAYERCLIP, 0x80, false},
    {"SolidMaskPassesTheClip", {-16, 0, 64}, {-16, 200, 64}, false, SOLID, 0, 127.999f / 200, {-16, 127.999f, 64},
     {0, -1, 0}, -128, SOLID, 0, false},
    {"EmptyMaskPassesEverything", {-16, 0, 64}, {-16, 200, 64}, false, 0, 0, 1.0f, {-16, 200, 64}, kNone, 0, 0, 0,
     false},
    {"FallingProbeStopsOnWater", {-100, 0, 64}, {-100, 0, 0}, false, FALLPROBE, 0, 31.999f / 64, {-100, 0, 32.001f},
     {0, 0, 1}, 32, TES_CONT_WATER, 0, false},
    {"LiquidMaskStopsOnWater", {-100, 0, 64}, {-100, 0, 0}, false, LIQUID, 0, 31.999f / 64, {-100, 0, 32.001f},
     {0, 0, 1}, 32, TES_CONT_WATER, 0, false},
    {"SolidMaskFallsThroughWater", {-100, 0, 64}, {-100, 0, -64}, false, SOLID, 0, 63.999f / 128, {-100, 0, 0.001f},
     {0, 0, 1}, 0, SOLID, 0, false},
    {"FogIsNotSolid", {96, 96, 100}, {96, 96, -10}, false, PLAYERSOLID, 0, 99.999f / 110, {96, 96, 0.001f},
     {0, 0, 1}, 0, SOLID, 0, false},
    {"FogMaskStopsAtTheFog", {96, 96, 100}, {96, 96, -10}, false, FOG, 0, 35.999f / 110, {96, 96, 64.001f},
     {0, 0, 1}, 64, FOG, 0, false},
    {"TheDoorModel", {0, -80, 48}, {0, -140, 48}, false, SOLID, 1, 15.999f / 60, {0, -95.999f, 48}, {0, 1, 0}, -96,
     SOLID, 0, false},
    {"TheWorldWithoutItsDoor", {0, -80, 48}, {0, -140, 48}, false, SOLID, 0, 47.999f / 60, {0, -127.999f, 48},
     {0, 1, 0}, -128, SOLID, 0, false},
    {"ThePlatformModel", {-48, 0, 100}, {-48, 0, 0}, false, SOLID, 2, 43.999f / 100, {-48, 0, 56.001f}, {0, 0, 1},
     56, SOLID, 0, false},
    {"InlineModelsIgnoreTheWorld", {16, -80, 20}, {16, -80, -20}, false, SOLID, 2, 1.0f, {16, -80, -20}, kNone, 0, 0,
     0, false},
    {"NoSuchModel", {0, 0, 64}, {0, 0, -64}, false, SOLID, 3, 1.0f, {0, 0, -64}, kNone, 0, 0, 0, false},
    {"NegativeModel", {0, 0, 64}, {0, 0, -64}, false, SOLID, -1, 1.0f, {0, 0, -64}, kNone, 0, 0, 0, false},
    // The ledge reaches to x = 0.5; this box's side is at x = 0.25, in leaf 1 only.
    {"PositionTestBesideTheLedge", {15.25f, 28, 40}, {15.25f, 28, 40}, true, PLAYERSOLID, 0, 1.0f, {15.25f, 28, 40},
     kNone, 0, 0, 0, false},
    // The move reaches leaf 0, which lists the ledge: it stops at the split x = 0.
    {"MoveFromBesideTheLedgeStopsAtTheSplit", {15.25f, 28, 40}, {10, 28, 40}, true, PLAYERSOLID, 0, 0.249f / 5.25f,
     {15.001f, 28, 40}, {1, 0, 0}, 0, SOLID, 0x1000, false},
    {"StartInsideTheLedge", {-10, 28, 40}, {-20, 28, 40}, true, PLAYERSOLID, 0, 0.0f, {-10, 28, 40}, kNone, 0, 0, 0,
     true},
    // Leaf 1, tested first, lists the clip as well; the box at the start reaches leaf 0 only.
    // There the move stops at the split; leaf 0 then finds the start in the clip. The plane,
    // contents and surface flags stay those of the earlier stop, as after any earlier hit.
    {"StartInsideTheClipMovingIntoAnotherLeafThatListsIt", {-25, 100, 40}, {5, 100, 40}, true, PLAYERSOLID, 0, 0.0f,
     {-25, 100, 40}, {-1, 0, 0}, 0, TES_CONT_PLAYERCLIP, 0x80, true},
};

// The room with a ledge [-32, 0.5] x [16, 40] x [0, 48] of metal, listed in leaf 0 (x < 0)
// only, though it reaches past the split x = 0 into leaf 1.
MapWriter RoomWithLedge() {
  MapWriter room = Build();
  const int ledge = room.AddBoxBrush({-32, 16, 0}, {0.5f, 40, 48}, SHADER_METAL);
  MapWriter::Leaf& leaf = room.leafs[0];
  const std::vector<int32_t> listed(room.leafBrushes.begin() + leaf.firstLeafBrush,
                                    room.leafBrushes.begin() + leaf.firstLeafBrush + leaf.numLeafBrushes);
  leaf.firstLeafBrush = static_cast<int32_t>(room.leafBrushes.size());
  room.leafBrushes.insert(room.leafBrushes.end(), listed.begin(), listed.end());
  room.leafBrushes.push_back(ledge);
  ++leaf.numLeafBrushes;
  return room;
}

class RoomTraceTest : public WorldTest, public ::testing::WithParamInterface<TraceRow> {};

void ExpectResult(const TraceRow& row, const TraceResult& result) {
  EXPECT_FALSE(result.allsolid);
  EXPECT_EQ(row.startsolid, result.startsolid);
  EXPECT_NEAR(row.fraction, result.fraction, 1e-5);
  EXPECT_NEAR(row.endpos.x, result.endpos.x, 1e-4);
  EXPECT_NEAR(row.endpos.y, result.endpos.y, 1e-4);
  EXPECT_NEAR(row.endpos.z, result.endpos.z, 1e-4);
  EXPECT_EQ(row.normal.x, result.plane.normal.x);
  EXPECT_EQ(row.normal.y, result.plane.normal.y);
  EXPECT_EQ(row.normal.z, result.plane.normal.z);
  EXPECT_EQ(row.dist, result.plane.dist);
  EXPECT_EQ(row.contents, result.contents);
  EXPECT_EQ(row.surfaceFlags, result.surfaceFlags);
}

TEST_P(RoomTraceTest, StopsWhereWorkedOut) {
  LoadAndInit(RoomWithLedge());
  const TraceRow& row = GetParam();
  TraceResult result;
  if (row.playerBox) {
    const Box3 box = PlayerBox();
    bsp.Trace(&result, &row.start, &row.end, &box, row.mask, row.model);
  } else {
    bsp.TracePoint(&result, &row.start, &row.end, row.mask, row.model);
  }
  ExpectResult(row, result);
}

INSTANTIATE_TEST_SUITE_P(Room, RoomTraceTest, ::testing::ValuesIn(kTraces),
                         [](const ::testing::TestParamInfo<TraceRow>& info) { return std::string(info.param.name); });

class TraceTest : public WorldTest {};

TEST_F(TraceTest, NothingIsHitBeforeTheWorldIsInitialised) {
  ASSERT_TRUE(Load(Build()));
  TraceResult result;
  const Vec3 start = V(0, 0, 64), end = V(0, 0, -64), inside = V(0, 0, -8);
  bsp.TracePoint(&result, &start, &end, SOLID, 0);
  EXPECT_EQ(1.0f, result.fraction);
  EXPECT_EQ(-64.0f, result.endpos.z);
  EXPECT_EQ(0, bsp.PointContents(&inside, 0));
}

TEST_F(TraceTest, PointContentsGiveTheFirstBrushThatHoldsThePoint) {
  LoadAndInit(Build());
  const struct {
    Vec3 point;
    int contents;
  } rows[] = {
      {V(0, 0, 64), 0},
      {V(0, 0, -8), SOLID},
      {V(0, 0, 0), SOLID},  // on the floor's top: on or behind every side
      {V(-100, 0, 16), TES_CONT_WATER},
      {V(-110, -110, 16), TES_CONT_WATER},  // water and slime: the water is listed first
      {V(96, 96, 32), FOG},
      {V(-16, 112, 64), TES_CONT_PLAYERCLIP},
      {V(0, -112, 48), 0},  // the door is no brush of the world
      {V(200, 0, 64), 0},
  };
  for (const auto& row : rows)
    EXPECT_EQ(row.contents, bsp.PointContents(&row.point, 0))
        << row.point.x << " " << row.point.y << " " << row.point.z;
}

TEST_F(TraceTest, PointContentsFollowTheLeafsOrder) {
  MapWriter room = Build();
  // In leaf 0, list the slime before the water.
  const int first = room.leafs[0].firstLeafBrush;
  std::swap(room.leafBrushes[first + 5], room.leafBrushes[first + 6]);
  LoadAndInit(room);
  const Vec3 both = V(-110, -110, 16);
  EXPECT_EQ(TES_CONT_SLIME, bsp.PointContents(&both, 0));
}

TEST_F(TraceTest, StampsThatWrapDoNotSkipBrushes) {
  LoadAndInit(Build());
  for (Brush& brush : bsp.brushes) brush.checkCount = 1;
  bsp.checkCount = UINT32_MAX;
  TraceResult result;
  const Vec3 start = V(0, 0, 64), end = V(0, 0, -64);
  bsp.TracePoint(&result, &start, &end, SOLID, 0);
  EXPECT_NEAR(63.999f / 128, result.fraction, 1e-5);
  EXPECT_EQ(1u, bsp.checkCount);
  bsp.checkCount = UINT32_MAX;
  const Vec3 inside = V(0, 0, -8);
  EXPECT_EQ(SOLID, bsp.PointContents(&inside, 0));
}

// A collision hull for the curve: the box [0, 64] x [-96, -64] x [-8, 8], traced as a brush.
// It reaches past the patch's bounds (the control points, x up to 32), which gate it.
class PatchHullTest : public WorldTest {
 protected:
  void SetUp() override {
    LoadAndInit(Build());
    const float box[6] = {0, -96, -8, 64, -64, 8};
    for (int axis = 0; axis < 3; ++axis) {
      planes[2 * axis] = AxialPlane(axis, -1.0f, -box[axis]);
      planes[2 * axis + 1] = AxialPlane(axis, 1.0f, box[3 + axis]);
    }
    for (int i = 0; i < 6; ++i) sides[i] = HullSide{&planes[i], SHADER_CURVE};
    curve = static_cast<BezierPatch*>(bsp.leafs[2].faces[3]);
    ASSERT_EQ(SURF_PATCH, curve->type);
    ownHulls[0] = curve->firstHull;
    ownHulls[1] = curve->numHulls;
    curve->firstHull = patchHulls.Add();
    *patchHulls.Get(curve->firstHull) = PatchHull{0, sides, 6, SHADER_CURVE};
    curve->numHulls = 1;
  }

  // The patch frees its own hulls; the one above is the fixture's.
  void TearDown() override {
    if (curve == nullptr) return;
    curve->firstHull = ownHulls[0];
    curve->numHulls = ownHulls[1];
  }

  static Plane AxialPlane(int axis, float sign, float dist) {
    Plane plane = {};
    plane.normal[axis] = sign;
    plane.dist = dist;
    plane.type = static_cast<uint8_t>(axis);
    plane.signbits = sign < 0 ? static_cast<uint8_t>(1 << axis) : 0;
    return plane;
  }

  Plane planes[6];
  HullSide sides[6];
  BezierPatch* curve = nullptr;
  int32_t ownHulls[2] = {};
};

TEST_F(PatchHullTest, AHullStopsATraceOfItsContents) {
  TraceResult result;
  const Vec3 start = V(16, -80, 64), end = V(16, -80, -64);
  bsp.TracePoint(&result, &start, &end, SOLID, 0);
  EXPECT_NEAR(55.999f / 128, result.fraction, 1e-5);
  EXPECT_NEAR(8.001f, result.endpos.z, 1e-4);
  EXPECT_EQ(1.0f, result.plane.normal.z);
  EXPECT_EQ(SOLID, result.contents);
  // A mask the patch's material does not share passes it (and the floor).
  bsp.TracePoint(&result, &start, &end, TES_CONT_WATER, 0);
  EXPECT_EQ(1.0f, result.fraction);
  // Inline models never test patches.
  bsp.TracePoint(&result, &start, &end, SOLID, 2);
  EXPECT_EQ(1.0f, result.fraction);
}

TEST_F(PatchHullTest, AHullIsSkippedWhenTheMoveMissesThePatchBounds) {
  TraceResult result;
  const Vec3 start = V(48, -80, 64), end = V(48, -80, 4);
  bsp.TracePoint(&result, &start, &end, SOLID, 0);
  EXPECT_EQ(1.0f, result.fraction);
}

// A point in the hull beyond the patch bounds stands clear; moving into the bounds, it stops
// at their face x = 32.
TEST_F(PatchHullTest, AMoveFromTheHullBeyondThePatchBoundsStopsAtThem) {
  TraceResult result;
  const Vec3 start = V(48, -80, 4), end = V(20, -80, 4);
  bsp.TracePoint(&result, &start, &start, SOLID, 0);
  EXPECT_FALSE(result.startsolid);
  EXPECT_EQ(1.0f, result.fraction);
  bsp.TracePoint(&result, &start, &end, SOLID, 0);
  EXPECT_FALSE(result.startsolid);
  EXPECT_NEAR(15.999f / 28, result.fraction, 1e-5);
  EXPECT_NEAR(32.001f, result.endpos.x, 1e-4);
  EXPECT_EQ(1.0f, result.plane.normal.x);
  EXPECT_EQ(32.0f, result.plane.dist);
  EXPECT_EQ(SOLID, result.contents);
}

TEST_F(TraceTest, PointTracesNeverEndInsideSolid) {
  LoadAndInit(Build());
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-160.0f, 160.0f);
  std::uniform_real_distribution<float> height(-30.0f, 160.0f);
  int stopped = 0;
  for (int i = 0; i < 2000; ++i) {
    const Vec3 start = V(coordinate(random), coordinate(random), height(random));
    const Vec3 end = V(coordinate(random), coordinate(random), height(random));
    if (bsp.PointContents(&start, 0) & SOLID) continue;
    TraceResult result;
    bsp.TracePoint(&result, &start, &end, SOLID, 0);
    ASSERT_FALSE(result.startsolid);
    ASSERT_EQ(0, bsp.PointContents(&result.endpos, 0) & SOLID)
        << start.x << " " << start.y << " " << start.z << " to " << end.x << " " << end.y << " " << end.z;
    if (result.fraction < 1.0f) ++stopped;
  }
  EXPECT_GT(stopped, 100);
}

struct BoxRow {
  const char* name;
  Vec3 start;
  Vec3 end;
  bool hit;
  float fraction;
  Vec3 normal;
};

void PrintTo(const BoxRow& row, std::ostream* os) { *os << row.name; }

// The target [0, 10] on every axis; the moving box [-1, 1] on every axis.
const BoxRow kBoxes[] = {
    {"FromBelowX", {-5, 5, 5}, {5, 5, 5}, true, 0.4f, {-1, 0, 0}},
    {"FromAboveX", {15, 5, 5}, {5, 5, 5}, true, 0.4f, {1, 0, 0}},
    {"FromBelowY", {5, -3, 5}, {5, 1, 5}, true, 0.5f, {0, -1, 0}},
    {"FromAboveZ", {5, 5, 21}, {5, 5, 1}, true, 0.5f, {0, 0, 1}},
    {"ShortOfTheFace", {-5, 5, 5}, {-2, 5, 5}, false, 1.0f, kNone},
    {"BesideItOnAnotherAxis", {-5, 11.5f, 5}, {5, 11.5f, 5}, false, 1.0f, kNone},
    {"GrazingAnEdgeIsNoHit", {-5, 11, 5}, {5, 11, 5}, false, 1.0f, kNone},
    {"StartingInside", {5, 5, 5}, {6, 5, 5}, false, 1.0f, kNone},
};

class BoxAgainstBoxTest : public ::testing::TestWithParam<BoxRow> {};

TEST_P(BoxAgainstBoxTest, HitsTheFaceItApproaches) {
  const BoxRow& row = GetParam();
  Box3 target, box;
  target.min = V(0, 0, 0);
  target.max = V(10, 10, 10);
  box.min = V(-1, -1, -1);
  box.max = V(1, 1, 1);
  TraceResult result = {};
  result.fraction = 1.0f;
  result.endpos = row.end;
  EXPECT_EQ(row.hit, BSP::TraceBoxAgainstBox(&target, &box, &row.start, &result));
  EXPECT_NEAR(row.fraction, result.fraction, 1e-6);
  EXPECT_EQ(row.normal.x, result.plane.normal.x);
  EXPECT_EQ(row.normal.y, result.plane.normal.y);
  EXPECT_EQ(row.normal.z, result.plane.normal.z);
  if (!row.hit) {
    EXPECT_EQ(row.end.x, result.endpos.x);
  }
}

INSTANTIATE_TEST_SUITE_P(Faces, BoxAgainstBoxTest, ::testing::ValuesIn(kBoxes),
                         [](const ::testing::TestParamInfo<BoxRow>& info) { return std::string(info.param.name); });

}  // namespace
