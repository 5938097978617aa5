#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/source/BezierPatch.h"
#include "tests/patches/PatchGrid.h"

namespace {

// A flat grid in z = 0 with unit spacing: every curve straight.
Vec3 Flat(int r, int c) { return Vec3{16.0f * c, 16.0f * r, 0.0f}; }

TEST(CurvePointCountTest, HalvesTheCurveWhileItsSecondDifferenceReachesTheThreshold) {
  const struct {
    const char* what;
    int maxLevel;
    int curveError;
    Vec3 p1;  // between (0, 0, 0) and (10, 0, 0)
    int count;
  } cases[] = {
      // Second difference (0, 0, -20), 400: halved once; the first half's is 5 (25).
      {"the worked example", 4, 150, {5, 0, 10}, 3},
      {"a straight curve", 4, 150, {5, 0, 0}, 2},
      {"a second difference of 12 (144) is not halved", 4, 150, {5, 0, 6}, 2},
      {"one of 13 (169) is halved once", 4, 150, {5, 0, 6.5f}, 3},
      {"r_maxlevel 0 never halves", 0, 150, {5, 0, 100}, 2},
      {"a negative r_maxlevel never halves", -3, 0, {5, 0, 100}, 2},
      {"r_lodCurveError 0 halves every curve r_maxlevel times", 4, 0, {5, 0, 0}, 17},
      {"so does a negative one", 3, -5, {5, 0, 0}, 9},
      {"r_maxlevel is read up to 8 halvings", 12, 0, {5, 0, 0}, 257},
  };
  for (const auto& c : cases) {
    const CurveSettings settings(c.maxLevel, c.curveError);
    EXPECT_EQ(c.count, BezierPatch::CurvePointCount({0, 0, 0}, c.p1, {10, 0, 0})) << c.what;
  }
}

class TessellationTest : public ::testing::Test {
 protected:
  const CurveSettings defaults{4, 150};
};

TEST_F(TessellationTest, AStraightPatchIsOneQuadPerSubPatchBetweenItsCorners) {
  PatchGrid grid(5, 3, Flat);
  EXPECT_EQ((std::vector<int32_t>{2, 2}), grid->columnLevels);
  EXPECT_EQ((std::vector<int32_t>{2}), grid->rowLevels);
  grid->Tessellate(false);
  ASSERT_EQ(3, grid->tessWidth);
  ASSERT_EQ(2, grid->tessHeight);
  // The middle control row and columns are dropped.
  const int corners[6][2] = {{0, 0}, {0, 2}, {0, 4}, {2, 0}, {2, 2}, {2, 4}};
  for (int k = 0; k < 6; ++k) {
    const Vertex& v = grid->tessVerts[static_cast<size_t>(k)];
    const Vertex& control = grid.control[static_cast<size_t>(corners[k][0] * 5 + corners[k][1])];
    EXPECT_EQ(control.xyz[0], v.xyz[0]) << k;
    EXPECT_EQ(control.xyz[1], v.xyz[1]) << k;
    EXPECT_EQ(control.st[0], v.st[0]) << k;
  }
  // The head describes the grid: two triangles per cell.
  EXPECT_EQ(grid->tessVerts.data(), grid->verts);
  EXPECT_EQ(6, grid->numVerts);
  ASSERT_EQ(12, grid->numIndexes);
  const int32_t expected[12] = {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(expected[k], grid->indexes[k]) << k;
}

// Three sub-patches of different curvature in each direction, drawn finely: every vertex lies
// on the surface, the borders between sub-patches included.
TEST_F(TessellationTest, TheVerticesLieOnTheSurfaceAtEvenSteps) {
  const auto bumps = [](int r, int c) {
    const float heights[7] = {0, 40, 0, 12, 0, 5, 0};
    return Vec3{10.0f * c, 10.0f * r, heights[c] + heights[r]};
  };
  PatchGrid grid(7, 7, bumps);
  EXPECT_EQ((std::vector<int32_t>{5, 3, 2}), grid->columnLevels);
  EXPECT_EQ((std::vector<int32_t>{5, 3, 2}), grid->rowLevels);
  grid->Tessellate(false);
  ASSERT_EQ(8, grid->tessWidth);
  ASSERT_EQ(8, grid->tessHeight);
  for (int r = 0; r < grid->tessHeight; ++r) {
    for (int c = 0; c < grid->tessWidth; ++c) {
      SCOPED_TRACE(::testing::Message() << "vertex (" << r << ", " << c << ")");
      const Vertex& v = grid->tessVerts[static_cast<size_t>(r * grid->tessWidth + c)];
      const Vertex want = SurfacePoint(*grid, r, c);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(want.xyz[k], v.xyz[k], 1e-4f);
      for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(want.st[k], v.st[k], 1e-6f);
        EXPECT_NEAR(want.lightmap[k], v.lightmap[k], 1e-6f);
      }
    }
  }
}

TEST_F(TessellationTest, GeneratedVerticesTakeTheColourOfTheirControlPointsAndAUnitNormal) {
  const uint8_t colour[4] = {200, 100, 50, 255};
  // Control normals alternate up and down: a midpoint between two of them has no direction.
  PatchGrid grid(
      3, 3,
      [](int r, int c) {
        return Vec3{16.0f * c, 16.0f * r, r == 1 && c == 1 ? 32.0f : 0.0f};
      },
      colour);
  for (size_t k = 0; k < grid.control.size(); ++k) grid.control[k].normal[2] = k % 2 == 0 ? 1.0f : -1.0f;
  {
    const CurveSettings fine(4, 0);
    grid->ComputeLevels();
  }
  grid->Tessellate(false);
  ASSERT_EQ(17 * 17, grid->numTessVerts);
  for (const Vertex& v : grid->tessVerts) {
    EXPECT_EQ(0, memcmp(colour, v.rgba, sizeof colour));
    const float length = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]);
    EXPECT_NEAR(1.0f, length, 1e-3f);
  }
}

TEST_F(TessellationTest, AOneByOnePatchIsOneVertexWithoutTriangles) {
  PatchGrid grid(1, 1, Flat);
  EXPECT_EQ(0, grid->numColumns);
  EXPECT_EQ(0, grid->numRows);
  grid->Tessellate(true);
  EXPECT_EQ(1, grid->numVerts);
  EXPECT_EQ(0, grid->numIndexes);
  EXPECT_EQ(0, grid->numHulls);
  EXPECT_EQ(grid.control[0].xyz[2], grid->verts[0].xyz[2]);
}

// The largest grid a map may hold, curved everywhere and asked for the finest cut: its counts
// are coarsened until it fits the vertex limit, which the default level just reaches.
TEST_F(TessellationTest, TheLargestGridIsCutNoFinerThanTheVertexLimit) {
  const auto wavy = [](int r, int c) { return Vec3{8.0f * c, 8.0f * r, ((r + c) % 2) * 8.0f}; };
  const struct {
    int maxLevel;
    int64_t vertices;
  } cases[] = {{4, 513 * 513}, {8, 513 * 513}, {2, 129 * 129}};
  for (const auto& c : cases) {
    const CurveSettings settings(c.maxLevel, 0);
    PatchGrid grid(65, 65, wavy);
    grid->Tessellate(false);
    EXPECT_EQ(c.vertices, int64_t{grid->numTessVerts}) << "r_maxlevel " << c.maxLevel;
    EXPECT_LE(grid->numTessVerts, BezierPatch::MAX_TESS_VERTS);
    for (int32_t level : grid->columnLevels) EXPECT_EQ(0, (level - 1) & (level - 2)) << level;
    // The last vertex is still the last control point.
    EXPECT_EQ(grid.control.back().xyz[0], grid->tessVerts.back().xyz[0]);
  }
}

}  // namespace
