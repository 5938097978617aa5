#include "Common/ViewSetup.h"

#include "Common/EulerAngles.h"

namespace {

float Radians(float degrees) { return static_cast<float>(static_cast<double>(degrees) * 3.141592653589793 / 180.0); }

}  // namespace

// The world is turned by the view angles, then into the eye's frame (looking down -z with y
// up); the origin is subtracted before both turns.
void ViewSetup::ComputeMatrix() {
  EulerAngles turn;
  turn[0] = Radians(-angles[1]);
  turn[1] = Radians(-angles[0]);
  turn[2] = Radians(-angles[2]);
  Matrix44 byAngles;
  byAngles.SetFromAngles(turn);
  Matrix44 intoEye;
  Vec3 xAxis = {1.0f, 0.0f, 0.0f};
  intoEye.SetRotation(1.5707964f, xAxis);
  axis.Multiply(intoEye, byAngles);
  const Vec3 back = {-origin.x, -origin.y, -origin.z};
  axis.Translate(back);
}
