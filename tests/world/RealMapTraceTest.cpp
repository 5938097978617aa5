#include <gtest/gtest.h>

#include <random>

#include "Common/TraceResult.h"
#include "Engine/source/BSP.h"
#include "tests/world/GameDataFixture.h"

namespace {

class RealMapTraceTest : public GameDataFixture {
 protected:
  void LoadMap(const char* name) {
    ASSERT_TRUE(bsp.Load(name)) << output.text;
    materials.Build();
    bsp.InitWorld();
  }
};

TraceResult PositionTest(BSP& bsp, const Vec3& at) {
  const Box3 box = PlayerBox();
  TraceResult result;
  bsp.Trace(&result, &at, &at, &box, TES_MASK_PLAYERSOLID, 0);
  return result;
}

// Brushes of a wall of oa_shouse reach 1/64 and 1/32 past the tree's plane x = -192 (their
// sides x = -191.984375 and x = -191.96875) into the leaves on the other side, which do not
// list them. A box whose side is at x = -191.997 stands clear; a move towards -x reaches
// those leaves and stops at the plane.
TEST_F(RealMapTraceTest, AMoveFromWhereTheBoxStandsClearDoesNotStartInSolid) {
  LoadMap("oa_shouse");
  const Vec3 start = V(-176.997177f, 590.186829f, 344.001007f);
  const Vec3 end = V(-178.797363f, 577.976685f, 344.001007f);
  const Box3 box = PlayerBox();
  EXPECT_FALSE(PositionTest(bsp, start).startsolid);
  TraceResult moved;
  bsp.Trace(&moved, &start, &end, &box, TES_MASK_PLAYERSOLID, 0);
  EXPECT_FALSE(moved.startsolid);
  EXPECT_NEAR((192.0f - 191.997177f - 0.001f) / 1.800186f, moved.fraction, 1e-4);
  EXPECT_NEAR(-176.999f, moved.endpos.x, 1e-4);
  EXPECT_EQ(1.0f, moved.plane.normal.x);
  EXPECT_EQ(-192.0f, moved.plane.dist);
  EXPECT_EQ(TES_CONT_SOLID, moved.contents);
  EXPECT_FALSE(PositionTest(bsp, moved.endpos).startsolid);
}

// Moves of the player's box from just beside the tree's axial planes across them, all over the
// map, from where the box stands clear.
TEST_F(RealMapTraceTest, MovesAcrossTreePlanesFromClearPlacesNeverStartOrEndInSolid) {
  LoadMap("oa_shouse");
  const Box3 box = PlayerBox();
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_real_distribution<float> gap(0.0f, 0.01f);
  std::uniform_real_distribution<float> across(0.5f, 24.0f);
  int clear = 0, stopped = 0;
  for (const Node& node : bsp.nodes) {
    const Plane& plane = *node.plane;
    if (plane.type > 2) continue;
    const int t = plane.type;
    for (int i = 0; i < 20; ++i) {
      Vec3 start;
      for (int axis = 0; axis < 3; ++axis)
        start[axis] = static_cast<float>(node.box[axis]) +
                      static_cast<float>(node.box[3 + axis] - node.box[axis]) * unit(random);
      // The box's side a hair in front of the plane or behind it, moving across.
      const float sign = plane.normal[t] * (i % 2 == 0 ? 1.0f : -1.0f);
      start[t] = sign > 0.0f ? plane.normal[t] * plane.dist + gap(random) - box.min[t]
                             : plane.normal[t] * plane.dist - gap(random) - box.max[t];
      if (PositionTest(bsp, start).startsolid) continue;
      ++clear;
      Vec3 end = start;
      end[t] -= sign * across(random);
      end[(t + 1) % 3] += 24.0f * (unit(random) - 0.5f);
      TraceResult moved;
      bsp.Trace(&moved, &start, &end, &box, TES_MASK_PLAYERSOLID, 0);
      ASSERT_FALSE(moved.startsolid) << start.x << " " << start.y << " " << start.z << " to " << end.x << " "
                                     << end.y << " " << end.z;
      ASSERT_FALSE(PositionTest(bsp, moved.endpos).startsolid)
          << start.x << " " << start.y << " " << start.z << " to " << end.x << " " << end.y << " " << end.z;
      if (moved.fraction < 1.0f) ++stopped;
    }
  }
  EXPECT_GT(clear, 4000);
  EXPECT_GT(stopped, 1000) << clear;
}

}  // namespace
