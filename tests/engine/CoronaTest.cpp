/*
 * Checks how queued coronas become one surface of screen quads. A test queues coronas with Add,
 * Frame runs a whole engine frame over the recording renderer, and Quads hands back the surface
 * that was recorded. The expected numbers follow from the 640 x 480 view with a fov of 90: a point
 * x units aside at depth d lands at 320 + 320 * x / d.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/ViewSetup.h"
#include "tests/engine/EngineFixture.h"

namespace {

using testing::ElementsAre;

class CoronaTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    api->LoadShadersAndTextures();
    // Drops whatever was recorded while loading, so that the call lists hold the frame's calls
    // alone.
    recorder.Forget();
  }
  void Add(float x, float y, float z, float size, unsigned char red = 255) {
    const Vec3 position = {x, y, z};
    const unsigned char rgba[4] = {red, 0, 0, 255};
    api->AddCorona(&position, size, rgba);
  }
  // The corona surface of the last frame.
  const RecordingRender::Drawn& Quads() {
    EXPECT_EQ(recorder.drawn.size(), 1u);
    return recorder.drawn.front();
  }
  // Centre x of quad q.
  static float CentreX(const RecordingRender::Drawn& quads, int q) {
    return (quads.verts[4 * q].xyz[0] + quads.verts[4 * q + 1].xyz[0]) / 2.0f;
  }
};

TEST_F(CoronaTest, ACoronaAheadLiesAtTheScreensCentre) {
  Add(0, 0, -100, 12);
  Frame();
  EXPECT_EQ(recorder.Calls(), "BeginFrame\nSetView 3D\nSetView 2D\nSetShader\nDrawSurface\nEndFrame\n");
  const RecordingRender::Drawn& quads = Quads();
  EXPECT_NE(quads.shader, nullptr);
  EXPECT_EQ(quads.shader, recorder.shaders[0]);
  ASSERT_EQ(quads.verts.size(), 4u);
  EXPECT_THAT(quads.indexes, ElementsAre(0, 1, 2, 2, 1, 3));
  // Size 12 is the half width on the screen: 320 - 12 = 308 and 320 + 12 = 332. The depth of 100
  // does not scale it.
  const float corners[4][4] = {{308, 228, 0, 0}, {332, 228, 1, 0}, {308, 252, 0, 1}, {332, 252, 1, 1}};
  for (int k = 0; k < 4; ++k) {
    const Vertex& v = quads.verts[k];
    EXPECT_NEAR(v.xyz[0], corners[k][0], 1e-3f) << k;
    EXPECT_NEAR(v.xyz[1], corners[k][1], 1e-3f) << k;
    EXPECT_EQ(v.st[0], corners[k][2]);
    EXPECT_EQ(v.st[1], corners[k][3]);
    // In front of everything the 3-D view draws beyond 100 units.
    EXPECT_LT(v.xyz[2], 0.0f);
    EXPECT_GT(v.xyz[2], -1.0f);
    EXPECT_THAT(v.rgba, ElementsAre(255, 0, 0, 255));
  }
}

TEST_F(CoronaTest, OnlyCoronasThatReachTheScreenAreDrawn) {
  const struct {
    const char* label;
    Vec3 position;
    bool drawn;
  } rows[] = {
      {"ahead", {0, 0, -100}, true},
      {"beyond the far distance", {0, 0, -2500}, false},
      {"behind the eye", {0, 0, 100}, false},
      {"in the eye's plane", {50, 0, 0}, false},
      {"left of the screen", {-200, 0, -100}, false},
      {"right of the screen", {200, 0, -100}, false},
      {"above the screen", {0, 150, -100}, false},
      {"below the screen", {0, -150, -100}, false},
      {"across the left edge", {-101, 0, -100}, true},
  };
  // At depth 100 the view reaches 100 units sideways and 75 up. Position -101 gives 320 - 323.2 =
  // -3.2, and the half width of 8 brings its right edge to 4.8, on the screen. A corona left out
  // still yields a recorded surface, with no vertices.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    recorder.Forget();
    Add(row.position.x, row.position.y, row.position.z, 8);
    Frame();
    EXPECT_EQ(Quads().verts.size(), row.drawn ? 4u : 0u);
  }
  // The one overlapping the edge is drawn whole, past the edge.
  EXPECT_LT(Quads().verts[0].xyz[0], 0.0f);
}

TEST_F(CoronaTest, NearerCoronasComeFirstAndLieNearer) {
  // The red value tags the coronas: depths 1000, 50 and 300 go in as 1, 2, 3 and must come out as
  // 2, 3, 1. A greater z is nearer.
  Add(-40, 0, -1000, 4, 1);
  Add(0, 0, -50, 4, 2);
  Add(40, 0, -300, 4, 3);
  Frame();
  const RecordingRender::Drawn& quads = Quads();
  ASSERT_EQ(quads.verts.size(), 12u);
  EXPECT_EQ(quads.verts[0].rgba[0], 2);
  EXPECT_EQ(quads.verts[4].rgba[0], 3);
  EXPECT_EQ(quads.verts[8].rgba[0], 1);
  EXPECT_NEAR(CentreX(quads, 0), 320.0f, 1e-3f);
  EXPECT_GT(quads.verts[0].xyz[2], quads.verts[4].xyz[2]);
  EXPECT_GT(quads.verts[4].xyz[2], quads.verts[8].xyz[2]);
}

TEST_F(CoronaTest, AnEmptyListMakesNoRendererCall) {
  Frame();
  EXPECT_EQ(recorder.Calls(), "BeginFrame\nSetView 3D\nSetView 2D\nEndFrame\n");
  // This corona is drawn by the next frame and gone in the one after it.
  Add(0, 0, -100, 4);
  Frame();
  recorder.Forget();
  Frame();
  EXPECT_EQ(recorder.Calls(), "BeginFrame\nSetView 3D\nSetView 2D\nEndFrame\n");
}

TEST_F(CoronaTest, AtMostTwoHundredAndFiftySixAreDrawnTheNearestFirst) {
  // Depths run from 10 to 309 and the nearest 256 carry tag 1, so a 0 among the drawn ones would
  // mean that a nearer corona was dropped.
  for (int i = 0; i < 300; ++i) Add(0, 0, -10.0f - static_cast<float>(i), 1, static_cast<unsigned char>(i < 256));
  Frame();
  const RecordingRender::Drawn& quads = Quads();
  ASSERT_EQ(quads.verts.size(), 4u * 256);
  ASSERT_EQ(quads.indexes.size(), 6u * 256);
  EXPECT_EQ(quads.indexes[6 * 255 + 5], 4 * 255 + 3);
  for (const Vertex& v : quads.verts) ASSERT_EQ(v.rgba[0], 1);
}

}  // namespace
