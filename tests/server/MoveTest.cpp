#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Common/EntityRecord.h"
#include "Common/ServerClient.h"
#include "tests/server/ServerHarness.h"

// Player movement through the server library as the game drives it (ClientThink with one
// command after another), in a world of boxes traced by the engine's own map code. Every
// expected figure is worked out by hand from the movement rules:
//   ground wish speed W = g_speedscale x 400 / 127 = 314.961 for one key; a 50 ms move
//   accelerates by 10 x 0.05 x W = W / 2 at most and ground friction keeps 0.7 of a speed of
//   100 or more, so the speed runs 157.48, 267.7, 314.96; below 100 friction takes 30 a move.
//   Air: no friction, 1 x 0.05 x (40 x 400 / 127) = 6.299 a move up to 125.98. Water: friction
//   keeps 0.8 at 100 or more, so swimming settles at 50 x 400 / 127 = 157.48. Flight: friction
//   keeps 0.95, settling at 80 x 400 / 127 = 251.97.
//   A jump of 300 under gravity 1000 rises 300 t - 500 t^2: 45 at t = 0.3, back down at 0.6.
//   A landing after a fall of h from rest has delta = (2 x 1000 x h) x 0.00011 = 0.22 h:
//   footstep from h = 4.6, TES_EV_LAND above 36.4, medium above 181.9, far above 272.8.
//   A player stands 24.001 above a floor (the box's bottom is 24 below the origin and traces
//   stop 0.001 short).
namespace {

const float kStand = 24.001f;

// The world: a room 8192 across (floor top z = 0, ceiling at 1024) with a feature in each
// band of y, all starting at x = 0 so that a player set down at x = -63 (the box's front 48
// short of x = 0) and looking along +x runs into it.
void BuildMoveWorld(BoxWorld& w) {
  using M = BoxWorld;
  const float r = 4096, t = 16;
  w.AddBox({-r - t, -r - t, -t}, {r + t, r + t, 0}, M::SOLID);
  w.AddBox({-r - t, -r - t, 1024}, {r + t, r + t, 1024 + t}, M::SOLID);
  w.AddBox({-r - t, -r, 0}, {-r, r, 1024}, M::SOLID);
  w.AddBox({r, -r, 0}, {r + t, r, 1024}, M::SOLID);
  w.AddBox({-r, -r - t, 0}, {r, -r, 1024}, M::SOLID);
  w.AddBox({-r, r, 0}, {r, r + t, 1024}, M::SOLID);
  w.AddBox({0, 1500, 0}, {512, 1700, 16}, M::SOLID);  // a stair
  w.AddBox({0, 1900, 0}, {512, 2100, 1}, M::SOLID);   // a one-unit rise
  w.AddBox({0, 2300, 0}, {512, 2500, 20}, M::SOLID);  // a ledge above the step height
  // Stairs down: a platform 64 high, then steps of 16, each 96 deep.
  w.AddBox({0, 2700, 0}, {256, 2900, 64}, M::SOLID);
  w.AddBox({256, 2700, 0}, {352, 2900, 48}, M::SOLID);
  w.AddBox({352, 2700, 0}, {448, 2900, 32}, M::SOLID);
  w.AddBox({448, 2700, 0}, {544, 2900, 16}, M::SOLID);
  w.AddBox({0, -1700, 48}, {128, -1500, 64}, M::SOLID);  // a ceiling a crouched player fits under
  w.AddBox({0, -2200, 0}, {1024, -2000, 10}, M::WATER);  // ankle deep
  w.AddBox({0, -2600, 0}, {1024, -2400, 40}, M::WATER);  // waist deep
  w.AddBox({0, -3000, 0}, {128, -2800, 64}, M::WATER);   // over the head, short
  // Waist-deep water against a ledge 36 high: too high to step, low enough to jump out onto.
  w.AddBox({0, -3400, 0}, {256, -3200, 40}, M::WATER);
  w.AddBox({256, -3400, 0}, {1024, -3200, 36}, M::SOLID);
  w.AddBox({0, -3800, 0}, {256, -3600, 200}, M::WATER);  // deep
  w.AddBox({0, 3100, 0}, {1024, 3300, 1}, M::SOLID, M::METAL);
  w.AddBox({0, 3500, 0}, {1024, 3700, 1}, M::SOLID, M::NOSTEPS);
}

struct Step {
  int moves;
  int msec;
  int8_t forward;
  int8_t right;
  int8_t up;
  uint8_t buttons;
};

enum Measure { XY_SPEED, X, Y, Z, RISE, Z_CHANGE, MAX_VZ, VIEW_HEIGHT, WATER_LEVEL };

struct Expect {
  Measure what;
  float low;
  float high;
};

// How many events of an id the whole script adds, and the param1 they must carry.
struct Events {
  int id;
  int least;
  int most;
  float param1 = NAN;
};

struct MoveRow {
  const char* name;
  Vec3 start;
  float yaw;    // the map angle the player looks along
  bool settle;  // stand still for half a second first (falls onto what is below)
  std::vector<Step> script;
  std::vector<Expect> expect;
  std::vector<Events> events;
  std::vector<int> order;  // ids that must come in this order
  int fly = 0;
  int collide = 1;
  bool solidMessages = false;  // "startsolid!" may be printed
};

void PrintTo(const MoveRow& row, std::ostream* os) { *os << row.name; }

Expect Near(Measure what, float value, float tolerance) { return Expect{what, value - tolerance, value + tolerance}; }
Expect AtLeast(Measure what, float value) { return Expect{what, value, 1e9f}; }
Events Exactly(int id, int count, float param1 = NAN) { return Events{id, count, count, param1}; }

Step Run(int moves, int msec = 50) { return Step{moves, msec, -1, 0, 0, 0}; }
Step Idle(int moves, int msec = 50) { return Step{moves, msec, 0, 0, 0, 0}; }
Step Keys(int moves, int8_t forward, int8_t right, int8_t up, uint8_t buttons = 0, int msec = 50) {
  return Step{moves, msec, forward, right, up, buttons};
}

const float W = 314.961f;

const MoveRow kMoves[] = {
    {"GroundFirstMoveFromRest", {-3500, 0, 25}, 0, true, {Run(1)}, {Near(XY_SPEED, W / 2, 0.02f)}, {}, {}},
    {"GroundTopSpeed", {-3500, 0, 25}, 0, true, {Run(10)}, {Near(XY_SPEED, W, 0.02f), Near(Z, kStand, 0.002f)}, {}, {}},
    {"GroundTopSpeedIn10msSteps", {-3500, 0, 25}, 0, true, {Run(50, 10)}, {Near(XY_SPEED, W, 0.02f)}, {}, {}},
    {"BackwardCappedAt200", {-3500, 0, 25}, 0, true, {Keys(10, 1, 0, 0)}, {Near(XY_SPEED, 200, 0.02f)}, {}, {}},
    {"WalkButtonCappedAt100", {-3500, 0, 25}, 0, true, {Keys(10, -1, 0, 0, TES_BUTTON_WALK)},
     {Near(XY_SPEED, 100, 0.02f)}, {}, {}},
    {"CrouchedCappedAt80", {-3500, 0, 25}, 0, true, {Keys(10, -1, 0, -1)},
     {Near(XY_SPEED, 80, 0.02f), Near(VIEW_HEIGHT, 12, 0)}, {}, {}},
    // Forward and right keys add up: 200 x 400 / (127 sqrt 2).
    {"DiagonalIsFaster", {-3500, 0, 25}, 0, true, {Keys(10, -1, 1, 0)}, {Near(XY_SPEED, 445.42f, 0.03f)}, {}, {}},
    {"FrictionAfterThreeMoves", {-3500, 0, 25}, 0, true, {Run(10), Idle(3)}, {Near(XY_SPEED, 108.03f, 0.03f)}, {}, {}},
    // 220.5, 154.3, 108.0, 75.6, 45.6, 15.6, then a drop of 30 stops it.
    {"FrictionStopsInSevenMoves", {-3500, 0, 25}, 0, true, {Run(10), Idle(7)}, {Near(XY_SPEED, 0, 0.001f)}, {}, {}},
    {"AirTopSpeed", {-3500, 1000, 900}, 0, false, {Run(20)}, {Near(XY_SPEED, 125.98f, 0.02f)}, {}, {}},
    {"JumpHeight", {-3000, 500, 25}, 0, true, {Keys(14, 0, 0, 10)}, {Near(RISE, 45, 0.01f), Near(Z, kStand, 0.002f)},
     {Exactly(TES_EV_JUMP, 1), Exactly(TES_EV_LAND, 1)}, {TES_EV_JUMP, TES_EV_LAND}},
    {"JumpHeightIn10msSteps", {-3000, 500, 25}, 0, true, {Keys(70, 0, 0, 10, 0, 10)}, {Near(RISE, 45, 0.01f)},
     {Exactly(TES_EV_JUMP, 1), Exactly(TES_EV_LAND, 1)}, {}},
    {"JumpAgainOnlyAfterLettingGo", {-3000, 500, 25}, 0, true, {Keys(14, 0, 0, 10), Idle(1), Keys(1, 0, 0, 10)}, {},
     {Exactly(TES_EV_JUMP, 2)}, {}},
    {"StepsUpAStair", {-63, 1600, 25}, 0, true, {Run(10)}, {Near(Z, 16 + kStand, 0.002f)},
     {Exactly(TES_EV_STEP, 1, 12)}, {}},
    {"StepsUpOneUnitWithoutAnEvent", {-63, 2000, 25}, 0, true, {Run(10)}, {Near(Z, 1 + kStand, 0.002f)},
     {Exactly(TES_EV_STEP, 0)}, {}},
    {"StopsAtALedgeTooHighToStep", {-63, 2400, 25}, 0, true, {Run(10)},
     {Near(X, -15.001f, 0.05f), Near(Z, kStand, 0.002f)}, {Exactly(TES_EV_STEP, 0)}, {}},
    // Four drops of 16 (a delta of 3.5 each: footsteps, not landings) down to the floor.
    {"WalksDownStairs", {128, 2800, 89}, 0, true, {Run(40)}, {Near(Z, kStand, 0.002f), AtLeast(X, 559)},
     {Exactly(TES_EV_STEP, 0), Exactly(TES_EV_LAND, 0), Exactly(TES_EV_FALL_MEDIUM, 0), {TES_EV_FOOTSTEP, 4, 99}},
     {}},
    // Along the wall the speed settles where 0.3 v = cos 45 (W - 0.7 v cos 45): v = 342.63.
    {"SlidesAlongAWall", {4041, 0, 25}, 45, true, {Run(20)},
     {Near(X, 4080.999f, 0.05f), Near(XY_SPEED, 342.63f, 0.1f), AtLeast(Y, 200)}, {}, {}},
    {"StopsInACorner", {4041, 4041, 25}, 45, true, {Run(20)},
     {Near(X, 4080.999f, 0.05f), Near(Y, 4080.999f, 0.05f), Near(XY_SPEED, 0, 0.5f)}, {}, {}},
    {"AnkleDeepWaterIsLevelOne", {-63, -2100, 25}, 0, true, {Run(10)}, {Near(WATER_LEVEL, 1, 0)},
     {Exactly(TES_EV_WATER_ENTER, 1), Exactly(TES_EV_WATER_UNDER, 0), {TES_EV_FOOTSPLASH, 1, 99}}, {}},
    {"WaistDeepWaterIsLevelTwoAndSwims", {-63, -2500, 25}, 0, true, {Run(40)},
     {Near(WATER_LEVEL, 2, 0), Near(XY_SPEED, 157.48f, 0.05f)}, {Exactly(TES_EV_WATER_ENTER, 1)}, {}},
    {"ThroughWaterOverTheHead", {-63, -2900, 25}, 0, true, {Run(40)}, {Near(WATER_LEVEL, 0, 0)},
     {Exactly(TES_EV_WATER_ENTER, 1), Exactly(TES_EV_WATER_UNDER, 1), Exactly(TES_EV_WATER_LEAVE, 1),
      Exactly(TES_EV_WATER_CLEAR, 1)},
     {TES_EV_WATER_ENTER, TES_EV_WATER_UNDER, TES_EV_WATER_LEAVE, TES_EV_WATER_CLEAR}},
    // The eye is out once the origin is 150 above the bottom (200 - 26 - 24).
    {"SwimsUpToTheSurface", {128, -3700, 25}, 0, true, {Keys(80, 0, 0, 10)}, {AtLeast(RISE, 150)},
     {{TES_EV_WATER_CLEAR, 1, 99}}, {}},
    // Out of the water with 350 up (337.5 after the move's gravity of 250), onto the ledge.
    {"WaterJumpOntoALedge", {200, -3300, 25}, 0, true, {Run(40)},
     {Near(MAX_VZ, 337.5f, 0.01f), Near(Z, 36 + kStand, 0.002f)}, {}, {}},
    {"FlyingTopSpeedWithoutGravity", {-3500, -500, 500}, 0, false, {Run(200)},
     {Near(XY_SPEED, 251.97f, 0.05f), Near(Z_CHANGE, 0, 0.001f)}, {}, {}, 1},
    {"FallOf4MakesNoSound", {-2000, -2000, 4 + kStand}, 0, false, {Idle(10)}, {Near(Z, kStand, 0.002f)},
     {Exactly(TES_EV_FOOTSTEP, 0), Exactly(TES_EV_LAND, 0)}, {}},
    {"FallOf20IsAFootstep", {-2000, -2000, 20 + kStand}, 0, false, {Idle(10)}, {},
     {Exactly(TES_EV_FOOTSTEP, 1), Exactly(TES_EV_LAND, 0)}, {}},
    {"FallOf64IsALanding", {-2000, -2000, 64 + kStand}, 0, false, {Idle(10)}, {},
     {Exactly(TES_EV_LAND, 1), Exactly(TES_EV_FALL_MEDIUM, 0)}, {}},
    {"FallOf64In10msSteps", {-2000, -2000, 64 + kStand}, 0, false, {Idle(50, 10)}, {},
     {Exactly(TES_EV_LAND, 1), Exactly(TES_EV_FALL_MEDIUM, 0)}, {}},
    {"FallOf200IsMedium", {-2000, -2000, 200 + kStand}, 0, false, {Idle(20)}, {},
     {Exactly(TES_EV_FALL_MEDIUM, 1), Exactly(TES_EV_FALL_FAR, 0), Exactly(TES_EV_FALLING, 0)}, {}},
    {"FallOf300IsFar", {-2000, -2000, 300 + kStand}, 0, false, {Idle(20)}, {},
     {Exactly(TES_EV_FALL_FAR, 1), Exactly(TES_EV_FALLING, 0)}, {}},
    // Nothing within 300 below once a move drops more than 10.
    {"FallOf400SaysFallingFirst", {-2000, -2000, 400 + kStand}, 0, false, {Idle(20)}, {},
     {Exactly(TES_EV_FALLING, 1), Exactly(TES_EV_FALL_FAR, 1)}, {TES_EV_FALLING, TES_EV_FALL_FAR}},
    {"CrouchesAndStands", {-3000, 500, 25}, 0, true, {Keys(2, 0, 0, -1), Idle(2)}, {Near(VIEW_HEIGHT, 26, 0)},
     {Exactly(TES_EV_DUCK_DOWN, 1, -16), Exactly(TES_EV_DUCK_UP, 1, 16)}, {TES_EV_DUCK_DOWN, TES_EV_DUCK_UP}},
    {"StaysCrouchedUnderALowCeiling", {-45, -1600, 25}, 0, true, {Keys(20, -1, 0, -1), Idle(3)},
     {Near(VIEW_HEIGHT, 12, 0), AtLeast(X, 16), Near(Z, kStand, 0.002f)},
     {Exactly(TES_EV_DUCK_DOWN, 1), Exactly(TES_EV_DUCK_UP, 0)}, {}},
    {"StandsUpPastTheLowCeiling", {-45, -1600, 25}, 0, true, {Keys(20, -1, 0, -1), Run(40)},
     {Near(VIEW_HEIGHT, 26, 0), AtLeast(X, 144)}, {Exactly(TES_EV_DUCK_DOWN, 1), Exactly(TES_EV_DUCK_UP, 1)}, {}},
    // Cut to 200 ms: a fall of 1000 x 0.2^2 / 2.
    {"LongCommandMovesAs200ms", {-2500, 2000, 500}, 0, false, {Idle(1, 500)}, {Near(Z_CHANGE, -20, 0.001f)}, {}, {}},
    {"WithoutCollisionThroughTheWall", {4000, -1000, 25}, 0, true, {Run(20)},
     {AtLeast(X, 4112 + 15), Near(Z_CHANGE, 0, 0.001f)}, {}, {}, 0, 0, true},
    // Running advances the bob cycle by 20 a move: footsteps as it passes 64 and 192.
    {"RunningFootsteps", {-3000, -500, 25}, 0, true, {Run(20)}, {}, {Exactly(TES_EV_FOOTSTEP, 3)}, {}},
    {"RunningFootstepsIn10msSteps", {-3000, -500, 25}, 0, true, {Run(100, 10)}, {}, {Exactly(TES_EV_FOOTSTEP, 3)},
     {}},
    {"WalkingMakesNoFootsteps", {-3000, -500, 25}, 0, true, {Keys(20, -1, 0, 0, TES_BUTTON_WALK)}, {},
     {Exactly(TES_EV_FOOTSTEP, 0)}, {}},
    {"MetalFootsteps", {16, 3200, 26}, 0, true, {Run(20)}, {},
     {Exactly(TES_EV_FOOTSTEP_METAL, 3), Exactly(TES_EV_FOOTSTEP, 0)}, {}},
    {"SilentFloorGivesEmptyEvents", {16, 3600, 26}, 0, true, {Run(20)}, {},
     {Exactly(0, 3), Exactly(TES_EV_FOOTSTEP, 0), Exactly(TES_EV_FOOTSTEP_METAL, 0)}, {}},
};

class MoveTest : public ::testing::TestWithParam<MoveRow> {
 protected:
  void SetUp() override {
    BuildMoveWorld(world);
    ASSERT_TRUE(world.Load()) << harness.modules.output.text;
    harness.game.AddRecord(TES_ET_PLAYER_START, Vec3{-3500, 0, 24}, 90);
    ASSERT_TRUE(harness.Create());
    cl = harness.StartWithPlayer();
    ASSERT_NE(cl, nullptr);
  }

  BoxWorld world;
  ServerHarness harness{&world.engine};
  ServerClient* cl = nullptr;
};

float Measured(Measure what, const PlayerState& ps, float startZ, float topZ, float maxVz) {
  switch (what) {
    case XY_SPEED: return ps.xySpeed;
    case X: return ps.origin.x;
    case Y: return ps.origin.y;
    case Z: return ps.origin.z;
    case RISE: return topZ - startZ;
    case Z_CHANGE: return ps.origin.z - startZ;
    case MAX_VZ: return maxVz;
    case VIEW_HEIGHT: return static_cast<float>(ps.viewHeight);
    case WATER_LEVEL: return static_cast<float>(ps.waterLevel);
  }
  return NAN;
}

const char* MeasureName(Measure what) {
  const char* names[] = {"xySpeed", "x", "y", "z", "rise", "z change", "max vz", "viewHeight", "waterLevel"};
  return names[what];
}

TEST_P(MoveTest, MovesAsWorkedOutByHand) {
  const MoveRow& row = GetParam();
  TesIVarSystem& vars = harness.modules.varSystem;
  PlayerState& ps = cl->ps;
  ps.origin = row.start;
  ps.velocity = Vec3{0, 0, 0};
  harness.game.cmd.angles[1] = static_cast<int16_t>(std::lround((row.yaw - 90.0f) * 65536.0f / 360.0f));
  if (row.settle) harness.Think(50);
  for (int i = 0; row.settle && i < 9; ++i) harness.Think(50);
  vars.SetInt("g_fly", row.fly, 0);
  vars.SetInt("g_collide", row.collide, 0);

  const float startZ = ps.origin.z;
  float topZ = startZ;
  float maxVz = -1e9f;
  std::vector<PlayerEvent> seen;
  for (const Step& step : row.script) {
    for (int m = 0; m < step.moves; ++m) {
      harness.Think(step.msec, step.forward, step.right, step.up, step.buttons);
      for (int e = 0; e < std::min(ps.eventCount, 8); ++e) seen.push_back(ps.events[e]);
      topZ = std::max(topZ, ps.origin.z);
      maxVz = std::max(maxVz, ps.velocity.z);
    }
  }

  std::string events;
  for (const PlayerEvent& e : seen) events += std::string(EventName(e.id)) + " ";
  SCOPED_TRACE("events: " + events);
  for (const Expect& expect : row.expect) {
    const float value = Measured(expect.what, ps, startZ, topZ, maxVz);
    EXPECT_TRUE(value >= expect.low && value <= expect.high)
        << MeasureName(expect.what) << " " << value << " not in [" << expect.low << ", " << expect.high << "]";
  }
  for (const Events& want : row.events) {
    int count = 0;
    for (const PlayerEvent& e : seen) {
      if (e.id != want.id) continue;
      ++count;
      if (!std::isnan(want.param1)) {
        EXPECT_EQ(e.param1, want.param1) << EventName(e.id);
      }
    }
    EXPECT_TRUE(count >= want.least && count <= want.most) << EventName(want.id) << " seen " << count;
  }
  size_t next = 0;
  for (const PlayerEvent& e : seen)
    if (next < row.order.size() && e.id == row.order[next]) ++next;
  EXPECT_EQ(next, row.order.size()) << "events out of order";
  if (!row.solidMessages) {
    EXPECT_FALSE(harness.modules.output.Printed("solid!")) << harness.modules.output.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MoveTest, ::testing::ValuesIn(kMoves),
                         [](const ::testing::TestParamInfo<MoveRow>& info) { return std::string(info.param.name); });

}  // namespace
