#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/source/BezierPatch.h"
#include "Engine/source/LODGroup.h"
#include "Engine/source/LODGroupList.h"
#include "tests/patches/PatchGrid.h"
#include "tests/patches/SharedBorders.h"

namespace {

// Patches filed in the order they are made, as the map loader files a map's patches.
class LODGroupTest : public ::testing::Test {
 protected:
  ~LODGroupTest() override {
    grids.clear();
    groups.Clear();
    ResetPatchHulls();
  }

  BezierPatch& File(int width, int height, const PatchGrid::Position& position) {
    grids.push_back(std::make_unique<PatchGrid>(width, height, position));
    BezierPatch& patch = **grids.back();
    groups.Build(&patch);
    return patch;
  }

  void Settle() {
    groups.UpdateLevels();
    for (auto& grid : grids) (*grid)->Tessellate(false);
  }

  // What differs along the borders the patches share; empty when they meet.
  std::string Cracks() {
    std::vector<BorderRun> runs;
    for (size_t k = 0; k < grids.size(); ++k) {
      const std::vector<BorderRun> more = BorderRuns(**grids[k], "patch " + std::to_string(k));
      runs.insert(runs.end(), more.begin(), more.end());
    }
    std::string cracks;
    for (const SharedBorder& border : FindSharedBorders(runs)) cracks += CompareSides(border);
    return cracks;
  }

  const CurveSettings defaults{4, 150};
  LODGroupList groups;
  std::vector<std::unique_ptr<PatchGrid>> grids;
};

Vec3 FlatAt(float x0, int r, int c) { return Vec3{x0 + 16.0f * c, 16.0f * r, 0.0f}; }

TEST_F(LODGroupTest, APatchOnItsOwnHasAGroupForEachColumnAndRow) {
  BezierPatch& patch = File(5, 3, [](int r, int c) { return Vec3{16.0f * c, 16.0f * r, c == 1 ? 32.0f : 0.0f}; });
  EXPECT_EQ(3, groups.GetCount());
  EXPECT_NE(patch.columnLevelRefs[0], patch.columnLevelRefs[1]);
  EXPECT_NE(patch.columnLevelRefs[1], patch.rowLevelRefs[0]);
  Settle();
  EXPECT_EQ(5, *patch.columnLevelRefs[0]);
  EXPECT_EQ(2, *patch.columnLevelRefs[1]);
  EXPECT_EQ(2, *patch.rowLevelRefs[0]);
}

// The first row and the first column are one curve: the column and the row share a group.
TEST_F(LODGroupTest, EdgesOfOnePatchWithACommonBorderShareAGroup) {
  BezierPatch& patch = File(3, 3, [](int r, int c) {
    if (r == 0) return Vec3{10.0f * c, 10.0f * c, c == 1 ? 5.0f : 0.0f};
    if (c == 0) return Vec3{10.0f * r, 10.0f * r, r == 1 ? 5.0f : 0.0f};
    return Vec3{10.0f * r + 20.0f * c, 5.0f * r, 0.0f};
  });
  EXPECT_EQ(1, groups.GetCount());
  EXPECT_EQ(patch.columnLevelRefs[0], patch.rowLevelRefs[0]);
}

// A's last column is B's first column, a curve whose own count is 3; a column inside B needs
// 9. Both draw the border with 9 points, whichever way round B runs along it.
TEST_F(LODGroupTest, PatchesSharingABorderDrawItWithTheLargerCount) {
  const auto a = [](int r, int c) { return Vec3{16.0f * c, 16.0f * r, r == 1 && c == 2 ? 12.0f : 0.0f}; };
  const auto b = [](int r, int c) {
    const float middle[3] = {12, 100, 0};
    return Vec3{32.0f + 16.0f * c, 16.0f * r, r == 1 ? middle[c] : 0.0f};
  };
  const struct {
    const char* what;
    PatchGrid::Position second;
    int groups;
    int shared;  // A's row count
  } cases[] = {
      {"in the same order", b, 3, 9},
      {"in opposite orders", [b](int r, int c) { return b(2 - r, c); }, 3, 9},
      {"apart",
       [b](int r, int c) {
         return Vec3{b(r, c).x + 8.0f, b(r, c).y, b(r, c).z};
       },
       4, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BezierPatch& first = File(3, 3, a);
    BezierPatch& second = File(3, 3, c.second);
    EXPECT_EQ(3, first.rowLevels[0]);
    EXPECT_EQ(9, second.rowLevels[0]);
    EXPECT_EQ(c.groups, groups.GetCount());
    Settle();
    EXPECT_EQ(c.shared, first.rowLevels[0]);
    EXPECT_EQ(9, second.rowLevels[0]);
    EXPECT_EQ(c.shared, first.tessHeight);
    EXPECT_EQ("", Cracks());
    grids.clear();
    groups.Clear();
  }
}

// B fans from a point to A's last column, so its row's first curve is that point: filed, it
// joins nothing. C's row, filed later, matches B's row through B's last curve and A's row too:
// the two groups become one, A's (the later in the list), and the count drops by one.
TEST_F(LODGroupTest, AnEdgeWhoseFirstCurveIsAPointStartsAGroupThatALaterEdgeJoinsToAnother) {
  BezierPatch& a = File(3, 3, [](int r, int c) { return FlatAt(0, r, c); });
  int32_t* const rowOfA = a.rowLevelRefs[0];
  BezierPatch& b = File(3, 3, [](int r, int c) {
    const Vec3 tip = {64, 16, 0};
    const Vec3 side = FlatAt(0, r, 2);
    return c == 0 ? tip : c == 2 ? side : Vec3{(tip.x + side.x) / 2, (tip.y + side.y) / 2, 0};
  });
  EXPECT_EQ(4, groups.GetCount());
  EXPECT_NE(rowOfA, b.rowLevelRefs[0]);
  BezierPatch& c = File(3, 3, [](int r, int c) { return Vec3{32.0f + 16.0f * c, 16.0f * r, c == 0 ? 0.0f : 8.0f}; });
  EXPECT_EQ(4, groups.GetCount());
  EXPECT_EQ(rowOfA, a.rowLevelRefs[0]);
  EXPECT_EQ(rowOfA, b.rowLevelRefs[0]);
  EXPECT_EQ(rowOfA, c.rowLevelRefs[0]);
}

// A long patch, curved everywhere and cut as finely as allowed, is coarsened to the vertex
// limit, and so is the border it shares: its neighbour still meets it.
TEST_F(LODGroupTest, APatchOverTheVertexLimitCoarsensTheBorderItShares) {
  const CurveSettings finest(8, 0);
  BezierPatch& wide = File(65, 65, [](int r, int c) { return Vec3{8.0f * c, 8.0f * r, ((r + c) % 2) * 8.0f}; });
  BezierPatch& small = File(3, 65, [](int r, int c) {
    return Vec3{512.0f + 8.0f * c, 8.0f * r, ((r + c) % 2) * 8.0f};
  });
  Settle();
  EXPECT_LE(wide.numTessVerts, BezierPatch::MAX_TESS_VERTS);
  EXPECT_EQ(wide.tessHeight, small.tessHeight);
  EXPECT_EQ("", Cracks());
}

TEST_F(LODGroupTest, MergingAGroupThatIsNotInTheListEndsTheProgram) {
  BezierPatch& patch = File(3, 3, [](int r, int c) { return FlatAt(0, r, c); });
  EXPECT_DEATH(
      {
        LODGroup stray(&patch, false, 0);
        groups.Merge(groups.GetFirst(), &stray);
      },
      "\\*\\*\\* Error .*LODGroupList.cpp/[0-9]+: Damn critical error!");
}

}  // namespace
