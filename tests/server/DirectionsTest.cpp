#include <gtest/gtest.h>

#include "Common/Vec3.h"
#include "Server/source/Directions.h"

// Angles in degrees to direction vectors, on the server's own code.
namespace {

const float kHalfRoot2 = 0.70710678f;
const float kHalfRoot3 = 0.86602540f;

void ExpectNear(const Vec3& expected, const Vec3& actual, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(expected[i], actual[i], 1e-5f) << what << " [" << i << "]";
}

// Each row makes a different term of the three vectors non-zero, so a wrong sign or a
// swapped sine and cosine in any term shows.
struct AnglesCase {
  Vec3 angles;  // pitch, yaw, roll
  Vec3 forward, right, up;
};

const AnglesCase kAnglesCases[] = {
    {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    {{0, 90, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 180, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{90, 0, 0}, {0, 0, -1}, {0, -1, 0}, {1, 0, 0}},
    {{-45, 0, 0}, {kHalfRoot2, 0, kHalfRoot2}, {0, -1, 0}, {-kHalfRoot2, 0, kHalfRoot2}},
    {{0, 0, 90}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
    {{30, 90, 0}, {0, kHalfRoot3, -0.5f}, {1, 0, 0}, {0, 0.5f, kHalfRoot3}},
    {{90, 0, 90}, {0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
    {{90, 90, 90}, {0, 0, -1}, {0, -1, 0}, {1, 0, 0}},
};

TEST(DirectionsTest, AnglesGiveTheirForwardRightAndUpVectors) {
  for (const AnglesCase& c : kAnglesCases) {
    SCOPED_TRACE(testing::Message() << "angles " << c.angles.x << " " << c.angles.y << " " << c.angles.z);
    Vec3 forward, right, up;
    AngleVectors(c.angles, &forward, &right, &up);
    ExpectNear(c.forward, forward, "forward");
    ExpectNear(c.right, right, "right");
    ExpectNear(c.up, up, "up");
  }
}

TEST(DirectionsTest, AnyOutputMayBeLeftOut) {
  const Vec3 angles{30, 90, 0};
  Vec3 up;
  AngleVectors(angles, nullptr, nullptr, &up);
  ExpectNear({0, 0.5f, kHalfRoot3}, up, "up");
}

// Whatever the angles, the three vectors are of unit length and right = forward x up.
TEST(DirectionsTest, TheVectorsFormOneFrame) {
  for (float pitch = -80; pitch <= 80; pitch += 40) {
    for (float yaw = 0; yaw < 360; yaw += 50) {
      for (float roll = -60; roll <= 60; roll += 30) {
        SCOPED_TRACE(testing::Message() << "angles " << pitch << " " << yaw << " " << roll);
        Vec3 forward, right, up, cross;
        AngleVectors({pitch, yaw, roll}, &forward, &right, &up);
        CrossProduct(&forward, &up, &cross);
        ExpectNear(cross, right, "forward x up");
        EXPECT_NEAR(DotProduct(&forward, &forward), 1.0f, 1e-5f);
        EXPECT_NEAR(DotProduct(&up, &up), 1.0f, 1e-5f);
      }
    }
  }
}

// Angles near the two codes within 0.05 take the coded direction; any others their forward
// vector.
struct MoveDirCase {
  Vec3 angles;
  float codedZ;  // 1 straight up, -1 straight down, 0 not coded
};

const MoveDirCase kMoveDirCases[] = {
    {{0, -1, 0}, 1},      {{0.04f, -1.04f, -0.04f}, 1}, {{0, -2, 0}, -1}, {{0, -1.96f, 0}, -1},
    {{0, -1.1f, 0}, 0},   {{0.1f, -1, 0}, 0},           {{0, -2, 0.1f}, 0}, {{0, 90, 0}, 0},
    {{-90, 0, 0}, 0},
};

TEST(DirectionsTest, MoveDirectionHasTwoCodedAnglesForUpAndDown) {
  for (const MoveDirCase& c : kMoveDirCases) {
    SCOPED_TRACE(testing::Message() << "angles " << c.angles.x << " " << c.angles.y << " " << c.angles.z);
    Vec3 expected{0, 0, c.codedZ};
    if (c.codedZ == 0) AngleVectors(c.angles, &expected, nullptr, nullptr);
    Vec3 moveDir;
    SetMoveDir(c.angles, &moveDir);
    ExpectNear(expected, moveDir, "move direction");
  }
}

}  // namespace
