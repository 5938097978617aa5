/*
 * Checks the frustum that Build makes from a camera: which of its four side planes a box, sphere
 * or point passes, and how each plane is prepared for the box test. Build or hand-set planes fill
 * the frustum first, then the Cull methods are asked about it. They return true for what is kept
 * and false for what lies outside. A clip flag of 1 << i picks plane i, in the order left, right,
 * lower, upper.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "Common/Box3.h"
#include "Common/TesIRender.h"
#include "Engine/source/Frustum.h"

namespace {

// A camera at origin looking along -z (x to the right, y up), field of view in degrees.
Camera CameraAt(Vec3 origin, float fovDegrees, float aspect) {
  Camera camera = {};
  camera.origin = origin;
  camera.fov = fovDegrees * 3.14159265f / 180.0f;
  camera.aspect = aspect;
  camera.view.SetIdentity();
  // The view matrix takes world points to the eye, so it moves by the negated origin: an eye at x
  // 1000 shifts the world by -1000.
  const Vec3 back = {-origin.x, -origin.y, -origin.z};
  camera.view.Translate(back);
  return camera;
}

Box3 BoxAt(float x, float y, float z, float half) {
  Box3 box;
  box.min = {x - half, y - half, z - half};
  box.max = {x + half, y + half, z + half};
  return box;
}

TEST(FrustumTest, BoxesPassOrFailThePlanesTheyLieBeyond) {
  Frustum frustum;
  const Camera camera = CameraAt({0, 0, 0}, 90.0f, 4.0f / 3.0f);
  frustum.Build(&camera);
  // There are side planes only, so a box 100000 units ahead still passes. A box behind the eye
  // fails all four, because the planes meet at the eye and open towards -z.
  const struct {
    const char* label;
    Box3 box;
    bool planes[4];  // passes plane i alone
  } rows[] = {
      {"ahead, near", BoxAt(0, 0, -10, 1), {true, true, true, true}},
      {"ahead, far", BoxAt(0, 0, -1000, 1), {true, true, true, true}},
      {"ahead, very far", BoxAt(0, 0, -100000, 1), {true, true, true, true}},
      {"behind the eye", BoxAt(0, 0, 20, 1), {false, false, false, false}},
      {"beyond the left edge", BoxAt(-300, 0, -100, 10), {false, true, true, true}},
      {"beyond the right edge", BoxAt(300, 0, -100, 10), {true, false, true, true}},
      {"below the lower edge", BoxAt(0, -200, -100, 10), {true, true, false, true}},
      {"above the upper edge", BoxAt(0, 200, -100, 10), {true, true, true, false}},
      {"across the left edge", BoxAt(-100, 0, -100, 10), {true, true, true, true}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    bool all = true;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(frustum.CullBoxFlags(&row.box, 1 << i), row.planes[i]) << "plane " << i;
      all = all && row.planes[i];
      // The same box as whole numbers, min first and then max. The casts lose nothing, since the
      // rows hold whole coordinates.
      const int32_t ints[6] = {static_cast<int32_t>(row.box.min.x), static_cast<int32_t>(row.box.min.y),
                               static_cast<int32_t>(row.box.min.z), static_cast<int32_t>(row.box.max.x),
                               static_cast<int32_t>(row.box.max.y), static_cast<int32_t>(row.box.max.z)};
      EXPECT_EQ(frustum.CullIntBox(ints, 1 << i), row.planes[i]) << "plane " << i;
    }
    EXPECT_EQ(frustum.CullBox(&row.box), all);
  }
}

TEST(FrustumTest, NoClipFlagsTestNothing) {
  Frustum frustum;
  const Camera camera = CameraAt({0, 0, 0}, 90.0f, 1.0f);
  frustum.Build(&camera);
  const int32_t behind[6] = {-5, -5, 10, 5, 5, 20};
  EXPECT_TRUE(frustum.CullIntBox(behind, 0));
  const Box3 box = BoxAt(0, 0, 20, 1);
  EXPECT_TRUE(frustum.CullBoxFlags(&box, 0));
  EXPECT_FALSE(frustum.CullBoxFlags(&box, 0xF));
}

TEST(FrustumTest, PlanesFollowTheCameraThroughTheEye) {
  Frustum frustum;
  const Camera camera = CameraAt({1000, 50, 0}, 90.0f, 4.0f / 3.0f);
  frustum.Build(&camera);
  EXPECT_EQ(frustum.numPlanes, 4);
  for (const Plane& plane : frustum.planes) {
    // The eye lies on each plane, so a plane's distance must equal the dot product of its normal
    // with the camera origin.
    EXPECT_NEAR(DotProduct(&camera.origin, &plane.normal), plane.dist, 1e-3f);
  }
  const Box3 ahead = BoxAt(1000, 50, -100, 5);
  const Box3 leftOfIt = BoxAt(0, 50, -100, 5);
  EXPECT_TRUE(frustum.CullBox(&ahead));
  EXPECT_FALSE(frustum.CullBoxFlags(&leftOfIt, 1));
  EXPECT_TRUE(frustum.CullBoxFlags(&leftOfIt, 2));
}

TEST(FrustumTest, WithAspectOneAllFourPlanesMakeOneAngle) {
  Frustum frustum;
  const Camera camera = CameraAt({0, 0, 0}, 70.0f, 1.0f);
  frustum.Build(&camera);
  // Equal angles across and upwards make the lower plane the left one with x and y swapped, and
  // the upper plane likewise the right one.
  EXPECT_NEAR(frustum.planes[2].normal.y, frustum.planes[0].normal.x, 1e-6f);
  EXPECT_NEAR(frustum.planes[3].normal.y, frustum.planes[1].normal.x, 1e-6f);
  EXPECT_NEAR(frustum.planes[2].normal.z, frustum.planes[0].normal.z, 1e-6f);
  EXPECT_EQ(frustum.planes[0].normal.y, 0.0f);
  EXPECT_EQ(frustum.planes[2].normal.x, 0.0f);
}

TEST(FrustumTest, ABoxWhoseFarCornerTouchesAPlaneIsOutside) {
  Frustum frustum;
  for (Plane& plane : frustum.planes) {
    plane.normal = {1, 0, 0};
    plane.dist = 0;
  }
  frustum.planes[1].normal = {0, -1, 0};
  frustum.planes[1].dist = -8;
  // Type, signbits and corner order are derived from the normals, so this must follow the change
  // to plane 1.
  frustum.SetPlaneTypes();
  EXPECT_EQ(frustum.planes[0].type, 0);
  EXPECT_EQ(frustum.planes[1].type, 1);
  EXPECT_EQ(frustum.planes[1].signbits, 2);
  // Indexes into the six box numbers, far corner first. For normal (0, -1, 0) that is max x, min
  // y, max z (3, 1, 5), followed by the opposite corner (0, 4, 2).
  const int32_t corners[6] = {3, 1, 5, 0, 4, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(frustum.corners[1][i], corners[i]) << i;

  const int32_t touching[6] = {-10, 0, 0, 0, 4, 4};
  const int32_t inside[6] = {-10, 0, 0, 1, 4, 4};
  // The far corner has x 0, equal to dist, and the test wants more than dist. With x 1 the box
  // passes.
  EXPECT_FALSE(frustum.CullIntBox(touching, 1));
  EXPECT_TRUE(frustum.CullIntBox(inside, 1));
  // Plane 1 keeps y below 8: its far corner is the box's minimum y.
  const int32_t belowEight[6] = {0, 7, 0, 1, 20, 1};
  const int32_t atEight[6] = {0, 8, 0, 1, 20, 1};
  EXPECT_TRUE(frustum.CullIntBox(belowEight, 2));
  EXPECT_FALSE(frustum.CullIntBox(atEight, 2));
}

TEST(FrustumTest, SpheresAndPointsAreTestedAgainstThePlanes) {
  Frustum frustum;
  const Camera camera = CameraAt({0, 0, 0}, 90.0f, 1.0f);
  frustum.Build(&camera);
  const Vec3 ahead = {0, 0, -100};
  const Vec3 farLeft = {-300, 0, -100};
  const Vec3 edge = {-110, 0, -100};
  EXPECT_TRUE(frustum.CullSphere(&ahead, 1.0f));
  EXPECT_FALSE(frustum.CullSphere(&farLeft, 10.0f));
  // The point is (-110 + 100) * 0.707 = -7.07 from the left plane, so radius 10 reaches across it
  // and radius 1 does not.
  EXPECT_TRUE(frustum.CullSphere(&edge, 10.0f));
  EXPECT_FALSE(frustum.CullSphere(&edge, 1.0f));
  EXPECT_TRUE(frustum.CullPoint(&ahead, 0xF));
  EXPECT_FALSE(frustum.CullPoint(&farLeft, 1));
  EXPECT_TRUE(frustum.CullPoint(&farLeft, 2));
}

}  // namespace
