#pragma once

struct Vec3;

// Directions from angles in degrees: [0] pitch, [1] yaw, [2] roll.

// The forward, right and up vectors of the angles; any of the three outputs may be null.
void AngleVectors(const Vec3& angles, Vec3* forward, Vec3* right, Vec3* up);

// An entity's move direction: the angles (0, -1, 0) mean straight up and (0, -2, 0) straight
// down; any other angles give their forward vector.
void SetMoveDir(const Vec3& angles, Vec3* moveDir);
