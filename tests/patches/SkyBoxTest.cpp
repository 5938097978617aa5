#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Common/Shader.h"
#include "Engine/source/SkyBox.h"
#include "Kernel/include/Kernel.h"
#include "tests/engine/RecordingRender.h"
#include "tests/world/WorldFixture.h"

namespace {

const char* const kSuffixes[6] = {"_ft", "_bk", "_lf", "_rt", "_up", "_dn"};

using Cell = std::tuple<int, int, int>;  // side, s, t

// A sky material whose far box has six images, the first of them in material slot 0, and one
// cloud stage; the eye at the origin, the cube 1000 around it.
class SkyBoxTest : public ::testing::Test {
 protected:
  SkyBoxTest() {
    render = &recording;
    engine = &materials;
    for (int i = 0; i < 6; ++i) sides[i] = materials.LoadShader((std::string("env/test") + kSuffixes[i]).c_str(), 7, 5);
    const int skyHandle = materials.LoadShader("textures/test/sky", 4, 1);
    materials.Build();
    sky = materials.GetShader(skyHandle);
    for (int i = 0; i < 6; ++i) sky->farBox[i] = sides[i];
    sky->numLayers = 1;
    skyBox.SetShader(sky);
  }
  ~SkyBoxTest() override {
    render = nullptr;
    engine = nullptr;
  }

  // A frame in which the given faces are seen: each a quad of its four corners.
  void Frame(const std::vector<std::vector<Vec3>>& faces) {
    const Vec3 eye = {0, 0, 0};
    skyBox.box.SetAround(eye, 1000);
    skyBox.SetOrigin(&eye);
    for (const std::vector<Vec3>& corners : faces) {
      std::vector<Vertex> verts(corners.size());
      for (size_t k = 0; k < corners.size(); ++k) {
        verts[k].xyz[0] = corners[k].x;
        verts[k].xyz[1] = corners[k].y;
        verts[k].xyz[2] = corners[k].z;
      }
      std::vector<int32_t> indexes;
      for (int32_t k = 1; k + 1 < static_cast<int32_t>(corners.size()); ++k)
        indexes.insert(indexes.end(), {0, k, k + 1});
      Surface face;
      face.verts = verts.data();
      face.numVerts = static_cast<int32_t>(verts.size());
      face.indexes = indexes.data();
      face.numIndexes = static_cast<int32_t>(indexes.size());
      skyBox.AddSurface(&face);
    }
    recording.Forget();
    skyBox.Draw();
  }

  // The cloud cells of the last draw, from its index list.
  std::set<Cell> CloudCells() const {
    std::set<Cell> cells;
    const std::vector<int32_t>& indexes = recording.drawn.back().indexes;
    for (size_t i = 0; i + 5 < indexes.size(); i += 6) {
      const int first = indexes[i];
      cells.insert({first / 81, first % 81 % 9, first % 81 / 9});
    }
    return cells;
  }

  RecordingRender recording;
  MaterialEngine materials;
  int sides[6];
  Shader* sky = nullptr;
  SkyBox skyBox;
};

std::set<Cell> CellsOf(int side, int s0, int s1, int t0, int t1) {
  std::set<Cell> cells;
  for (int t = t0; t < t1; ++t)
    for (int s = s0; s < s1; ++s) cells.insert({side, s, t});
  return cells;
}

TEST_F(SkyBoxTest, AFrameWithoutSkyFacesDrawsNoSky) {
  Frame({});
  EXPECT_FALSE(skyBox.IsVisible());
  EXPECT_TRUE(recording.calls.empty());
}

// A face 100 ahead, 100 wide and 50 high, covers s and t from -0.5 to 0.5 and -0.25 to 0.25 of
// the side it faces. The cells under that: s from 2 to 6 and t from 2 to 4, the t edges rounded
// half to even (2.5 to 2, 4.5 to 4).
TEST_F(SkyBoxTest, AFaceStraightAheadLandsOnItsSideOnlyAndUnderItsCloudCells) {
  const struct {
    const char* direction;
    std::vector<Vec3> face;
    int side;
  } cases[] = {
      {"-x", {{-100, 50, -25}, {-100, -50, -25}, {-100, -50, 25}, {-100, 50, 25}}, 0},
      {"+x", {{100, -50, -25}, {100, 50, -25}, {100, 50, 25}, {100, -50, 25}}, 1},
      {"-y", {{-50, -100, -25}, {50, -100, -25}, {50, -100, 25}, {-50, -100, 25}}, 2},
      {"+y", {{50, 100, -25}, {-50, 100, -25}, {-50, 100, 25}, {50, 100, 25}}, 3},
      {"+z", {{-50, -25, 100}, {50, -25, 100}, {50, 25, 100}, {-50, 25, 100}}, 4},
      {"-z", {{-50, 25, -100}, {50, 25, -100}, {50, -25, -100}, {-50, -25, -100}}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direction);
    Frame({c.face});
    for (int side = 0; side < 6; ++side) EXPECT_EQ(side == c.side, skyBox.sideVisible[side]) << side;
    const Rect2& rect = skyBox.sideRect[c.side];
    EXPECT_FLOAT_EQ(-0.5f, rect.minX);
    EXPECT_FLOAT_EQ(0.5f, rect.maxX);
    EXPECT_FLOAT_EQ(-0.25f, rect.minY);
    EXPECT_FLOAT_EQ(0.25f, rect.maxY);
    // The side's image (side 0's is material slot 0), then the clouds.
    ASSERT_EQ(2u, recording.drawn.size());
    EXPECT_EQ(materials.GetShader(sides[c.side]), recording.drawn[0].shader);
    EXPECT_EQ(sky, recording.drawn[1].shader);
    // The bottom never gets clouds.
    EXPECT_EQ(c.side == 5 ? std::set<Cell>() : CellsOf(c.side, 2, 7, 2, 5), CloudCells());
  }
}

// The drawn side lies on the cube around the eye, t from 0 along its top edge to 1 along its
// bottom edge.
TEST_F(SkyBoxTest, TheSideQuadLiesOnTheCubeWithItsImageUpright) {
  Frame({{{100, -50, -25}, {100, 50, -25}, {100, 50, 25}, {100, -50, 25}}});
  const std::vector<Vertex>& quad = recording.drawn[0].verts;
  ASSERT_EQ(4u, quad.size());
  const float expected[4][5] = {
      {1000, 1000, -1000, 1, 1}, {1000, -1000, -1000, 0, 1}, {1000, -1000, 1000, 0, 0}, {1000, 1000, 1000, 1, 0}};
  for (int k = 0; k < 4; ++k) {
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(expected[k][axis], quad[k].xyz[axis]) << k;
    EXPECT_EQ(expected[k][3], quad[k].st[0]) << k;
    EXPECT_EQ(expected[k][4], quad[k].st[1]) << k;
  }
  EXPECT_EQ((std::vector<int32_t>{1, 0, 2, 2, 0, 3}), recording.drawn[0].indexes);
}

TEST_F(SkyBoxTest, AFarBoxWithoutImagesDrawsOnlyTheClouds) {
  for (int& handle : sky->farBox) handle = -1;
  Frame({{{100, -50, -25}, {100, 50, -25}, {100, 50, 25}, {100, -50, 25}}});
  ASSERT_EQ(1u, recording.drawn.size());
  EXPECT_EQ(sky, recording.drawn[0].shader);
}

// A face above and around the eye is cut by the clip planes into pieces on the top and the
// four sides; each piece marks only the part of its side that it covers.
TEST_F(SkyBoxTest, AFaceAroundTheEyeIsCutOntoEverySideItReaches) {
  Frame({{{-300, -300, 100}, {300, -300, 100}, {300, 300, 100}, {-300, 300, 100}}});
  for (int side = 0; side < 6; ++side) EXPECT_EQ(side != 5, skyBox.sideVisible[side]) << side;
  const Rect2& top = skyBox.sideRect[4];
  EXPECT_FLOAT_EQ(-1.0f, top.minX);
  EXPECT_FLOAT_EQ(1.0f, top.maxX);
  for (int side = 0; side < 4; ++side) {
    // Seen from the eye the face's edges, 300 away and 100 up, are a third of the way up.
    EXPECT_NEAR(1.0f / 3, skyBox.sideRect[side].minY, 1e-5f) << side;
    EXPECT_NEAR(1.0f, skyBox.sideRect[side].maxY, 1e-5f) << side;
  }
  // The whole top, and on each side the rows from t = 1/3 up: 5 to 7.
  EXPECT_EQ(8 * 8 + 4 * 8 * 3, static_cast<int>(CloudCells().size()));
}

// A corner of the face at the eye (within the clip planes' tolerance) has no place on a
// side; the rest of the face still marks what it covers.
TEST_F(SkyBoxTest, AVertexAtTheEyeLeavesTheSideRectangleFinite) {
  Frame({{{0, 0.00005f, 0}, {100, -50, 10}, {100, 50, 10}}});
  ASSERT_TRUE(skyBox.sideVisible[1]);
  const Rect2& rect = skyBox.sideRect[1];
  EXPECT_FLOAT_EQ(-0.5f, rect.minX);
  EXPECT_FLOAT_EQ(0.5f, rect.maxX);
  EXPECT_FLOAT_EQ(0.1f, rect.minY);
  EXPECT_FLOAT_EQ(0.1f, rect.maxY);
  EXPECT_EQ(CellsOf(1, 2, 7, 4, 5), CloudCells());
}

}  // namespace
