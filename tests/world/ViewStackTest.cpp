/*
 * Feeds hand-built view setups to a view stack and checks the camera and viewport that come out.
 * One shared setup has artificial values that need not form a real rotation, so it tests which
 * matrix element lands in which camera field. The last test instead computes the matrix from
 * angles and checks the resulting directions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Common/ViewSetup.h"
#include "Engine/source/ViewStack.h"

namespace {

// A view matrix with a different number in every element, so that each camera field shows
// which elements it was taken from.
ViewSetup OddView() {
  ViewSetup view;
  // The fractions show that the viewport is cut towards zero: 10.9 becomes 10, -0.5 becomes 0
  // (rounding down would give -1) and 639.99 becomes 639.
  view.x = 10.9f;
  view.y = -0.5f;
  view.width = 639.99f;
  view.height = 480.0f;
  view.fov = 90.0f;
  view.aspect = 1.25f;
  view.origin = {1.0f, 2.0f, 3.0f};
  view.angles = {10.0f, 20.0f, 30.0f};
  for (int i = 0; i < 16; ++i) view.axis.m[i] = static_cast<float>(i + 1) * (i % 2 != 0 ? -0.5f : 0.25f);
  return view;
}

TEST(ViewStackTest, TheFirstCameraAndTheViewportComeFromTheView) {
  ViewStack stack;
  // Set before SetView, so that the final check can tell a kept value from an overwritten one.
  stack.cameras[0].farDist = 1234.0f;
  const ViewSetup view = OddView();
  stack.SetView(&view);

  const Camera& cam = stack.cameras[0];
  EXPECT_EQ(&cam, stack.desc.camera);
  EXPECT_FLOAT_EQ(1.5707964f, cam.fov);
  EXPECT_FLOAT_EQ(std::cos(1.5707964f / 2.0f), cam.cosHalfFov);
  EXPECT_EQ(10, stack.desc.x);
  EXPECT_EQ(0, stack.desc.y);
  EXPECT_EQ(639, stack.desc.width);
  EXPECT_EQ(480, stack.desc.height);
  EXPECT_FLOAT_EQ(1.25f, cam.aspect);
  EXPECT_FLOAT_EQ(2.0f, cam.origin.y);
  EXPECT_FLOAT_EQ(30.0f, cam.angles.z);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(view.axis.m[i], cam.view.m[i]) << i;
  for (int i = 0; i < 3; ++i) {
    // Forward is elements 2, 6 and 10 negated, here (-0.75, -1.75, -2.75); up is elements 1, 5 and
    // 9 as they are, (-1, -3, -5).
    EXPECT_FLOAT_EQ(-view.axis.m[4 * i + 2], cam.forward[i]) << i;
    EXPECT_FLOAT_EQ(view.axis.m[4 * i + 1], cam.up[i]) << i;
  }
  // The origin projected on forward: -0.75 - 3.5 - 8.25 = -12.5.
  EXPECT_FLOAT_EQ(1.0f * cam.forward.x + 2.0f * cam.forward.y + 3.0f * cam.forward.z, cam.forwardDist);
  EXPECT_FLOAT_EQ(1234.0f, cam.farDist) << "the far distance is the world's to set";
}

TEST(ViewStackTest, OnlyTheFirstCameraIsEverFilled) {
  ViewStack stack;
  // A copy, not a reference, which would follow any change SetView made.
  const Camera before = stack.cameras[1];
  const ViewSetup view = OddView();
  stack.SetView(&view);
  for (int i = 1; i < ViewStack::NUM_CAMERAS; ++i) {
    EXPECT_FLOAT_EQ(before.fov, stack.cameras[i].fov) << i;
    EXPECT_FLOAT_EQ(before.forward.z, stack.cameras[i].forward.z) << i;
  }
  EXPECT_EQ(0, stack.current);
}

// The game's views: yaw 0 looks along +y, positive pitch up.
TEST(ViewStackTest, TheGamesAnglesGiveTheViewDirections) {
  const struct {
    float pitch, yaw;
    Vec3 forward, up;
  } cases[] = {
      {0, 0, {0, 1, 0}, {0, 0, 1}},
      {0, 90, {-1, 0, 0}, {0, 0, 1}},
      {0, 270, {1, 0, 0}, {0, 0, 1}},
      {30, 0, {0, 0.8660254f, 0.5f}, {0, -0.5f, 0.8660254f}},
  };
  for (const auto& c : cases) {
    ViewSetup view = OddView();
    view.origin = {0, 0, 0};
    view.angles = {c.pitch, c.yaw, 0};
    // Must follow the new angles and precede SetView, or the camera would get OddView's artificial
    // matrix.
    view.ComputeMatrix();
    ViewStack stack;
    stack.SetView(&view);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(c.forward[i], stack.cameras[0].forward[i], 1e-6) << "yaw " << c.yaw << " pitch " << c.pitch;
      EXPECT_NEAR(c.up[i], stack.cameras[0].up[i], 1e-6) << "yaw " << c.yaw << " pitch " << c.pitch;
    }
  }
}

}  // namespace
