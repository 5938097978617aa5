/*
 * Turns pitch, yaw and roll in degrees into direction vectors, with two reserved angle triples in
 * SetMoveDir for straight up and down before it falls back on AngleVectors.
 */
#include "Server/source/Directions.h"

#include <cmath>

#include "Common/Vec3.h"

namespace {

const float kDegreesToRadians = static_cast<float>(M_PI / 180.0);
const float kMoveDirEpsilon = 0.05f;
const Vec3 kMoveUpAngles = {0.0f, -1.0f, 0.0f};
const Vec3 kMoveDownAngles = {0.0f, -2.0f, 0.0f};

}  // namespace

void AngleVectors(const Vec3& angles, Vec3* forward, Vec3* right, Vec3* up) {
  const float sp = std::sin(angles[0] * kDegreesToRadians);
  const float cp = std::cos(angles[0] * kDegreesToRadians);
  const float sy = std::sin(angles[1] * kDegreesToRadians);
  const float cy = std::cos(angles[1] * kDegreesToRadians);
  const float sr = std::sin(angles[2] * kDegreesToRadians);
  const float cr = std::cos(angles[2] * kDegreesToRadians);
  // Positive pitch points down: (90, 0, 0) gives about (0, 0, -1), while yaw 90 alone gives about
  // (0, 1, 0).
  if (forward != nullptr) *forward = {cp * cy, cp * sy, -sp};
  if (right != nullptr) {
    *right = {-sr * sp * cy + cr * sy, -sr * sp * sy - cr * cy, -sr * cp};
  }
  if (up != nullptr) *up = {cr * sp * cy + sr * sy, cr * sp * sy - sr * cy, cr * cp};
}

void SetMoveDir(const Vec3& angles, Vec3* moveDir) {
  // The reserved triples are tested first, so a real yaw of -1 has to be written as 359.
  if (VectorCompare(&angles, &kMoveUpAngles, kMoveDirEpsilon)) {
    *moveDir = {0.0f, 0.0f, 1.0f};
  } else if (VectorCompare(&angles, &kMoveDownAngles, kMoveDirEpsilon)) {
    *moveDir = {0.0f, 0.0f, -1.0f};
  } else {
    AngleVectors(angles, moveDir, nullptr, nullptr);
  }
}
