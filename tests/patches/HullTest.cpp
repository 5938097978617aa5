#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Common/Plane.h"
#include "Engine/source/BezierPatch.h"
#include "Kernel/include/Kernel.h"
#include "tests/patches/PatchGrid.h"
#include "tests/support/CaptureOutput.h"

namespace {

// Patches built and tessellated with hulls; the hull store is emptied after them, as a map's
// Free does.
class HullTest : public ::testing::Test {
 protected:
  HullTest() { out = &output; }
  ~HullTest() override {
    grids.clear();
    ResetPatchHulls();
    out = nullptr;
  }

  PatchGrid& Build(int width, int height, const PatchGrid::Position& position) {
    grids.push_back(std::make_unique<PatchGrid>(width, height, position));
    PatchGrid& grid = *grids.back();
    grid->Tessellate(true);
    return grid;
  }

  static const PatchHull& Hull(const BezierPatch& patch, int k) { return *patchHulls.Get(patch.firstHull + k); }

  const CurveSettings defaults{4, 150};
  CaptureOutput output;
  std::vector<std::unique_ptr<PatchGrid>> grids;
};

// A flat patch along the axes: the face, back and edge planes of each cell are its box's own
// sides, stored once, so each sub-patch is a box.
TEST_F(HullTest, AFlatAxialPatchGetsOneBoxPerSubPatch) {
  const BezierPatch& patch = *Build(5, 3, [](int r, int c) { return Vec3{16.0f * c, 16.0f * r, 8.0f}; });
  ASSERT_EQ(2, patch.numHulls);
  EXPECT_EQ(0, patch.firstHull);
  EXPECT_EQ(2, hullCount);
  EXPECT_EQ(12, hullSideCount);
  EXPECT_EQ(12, hullPlaneCount);
  const float boxes[2][6] = {{0, 0, 8, 32, 32, 8}, {32, 0, 8, 64, 32, 8}};
  for (int h = 0; h < 2; ++h) {
    const PatchHull& hull = Hull(patch, h);
    ASSERT_EQ(6, hull.numSides) << h;
    EXPECT_EQ(0u, hull.checkCount);
    for (int i = 0; i < 6; ++i) {
      const Plane& plane = *hull.sides[i].plane;
      const int axis = i / 2;
      const bool positive = i % 2 == 0;
      EXPECT_EQ(positive ? 1.0f : -1.0f, plane.normal[axis]) << h << " side " << i;
      EXPECT_EQ(positive ? boxes[h][3 + axis] : -boxes[h][axis], plane.dist) << h << " side " << i;
      EXPECT_EQ(axis, plane.type);
      EXPECT_EQ(positive ? 0 : 1 << axis, plane.signbits);
    }
  }
}

// However finely a sub-patch is drawn, its hulls come from at most 2 x 2 cells of its grid.
TEST_F(HullTest, ACurvedSubPatchGetsTheSameHullsAtEveryLevel) {
  const auto dome = [](int r, int c) { return Vec3{16.0f * c, 16.0f * r, r == 1 && c == 1 ? 48.0f : 0.0f}; };
  int hulls[2];
  for (int i = 0; i < 2; ++i) {
    const CurveSettings settings(i == 0 ? 1 : 8, 0);
    const BezierPatch& patch = *Build(3, 3, dome);
    EXPECT_EQ(i == 0 ? 3 : 257, patch.tessWidth);
    hulls[i] = patch.numHulls;
  }
  // The four cells bend: two triangles each.
  EXPECT_EQ(8, hulls[0]);
  EXPECT_EQ(8, hulls[1]);
}

// A cone: the first control row is one point, so the two cells at the tip have a corner twice.
TEST_F(HullTest, TrianglesWithCoincidingCornersGiveNoHull) {
  const BezierPatch& patch = *Build(3, 3, [](int r, int c) {
    return r == 0 ? Vec3{16, 0, 32} : Vec3{16.0f * c, 16.0f * r, r == 1 && c == 1 ? 16.0f : 0.0f};
  });
  ASSERT_EQ(3, patch.tessWidth);
  ASSERT_EQ(3, patch.tessHeight);
  // Each tip cell keeps the triangle without the doubled corner; the two others bend.
  EXPECT_EQ(6, patch.numHulls);
  EXPECT_FALSE(output.Printed("bad points"));
}

// The cell's first three corners lie on one line, 10 apart: they bound no volume, and the
// hull that a trace would test with sides of no direction is not built.
TEST_F(HullTest, CornersOnOneLineGiveNoHullAndSaySo) {
  const Vec3 corners[3][3] = {{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}},
                              {{0, 5, 0}, {7.5f, 2.5f, 0}, {15, 0, 0}},
                              {{0, 10, 0}, {10, 5, 0}, {20, 0, 0}}};
  const BezierPatch& patch = *Build(3, 3, [&corners](int r, int c) { return corners[r][c]; });
  ASSERT_EQ(2, patch.tessWidth);
  ASSERT_EQ(2, patch.tessHeight);
  EXPECT_EQ(1, output.Count("*** Error in AddHullForQuad: bad points\n"));
  ASSERT_EQ(1, patch.numHulls);
  EXPECT_EQ(1, patchHulls.GetCount());
  const PatchHull& hull = Hull(patch, 0);
  for (int i = 0; i < hull.numSides; ++i) {
    const Plane& plane = *hull.sides[i].plane;
    EXPECT_NEAR(1.0f, std::sqrt(DotProduct(&plane.normal, &plane.normal)), 1e-5f) << i;
    EXPECT_TRUE(std::isfinite(plane.dist)) << i;
  }
}

TEST_F(HullTest, APatchWithoutHullsKeepsTheStoreEmpty) {
  PatchGrid grid(3, 3, [](int r, int c) { return Vec3{16.0f * c, 16.0f * r, r == 1 && c == 1 ? 48.0f : 0.0f}; });
  grid->Tessellate(false);
  EXPECT_EQ(0, grid->numHulls);
  EXPECT_EQ(0, patchHulls.GetCount());
  EXPECT_EQ(0, hullSideCount);
}

}  // namespace
