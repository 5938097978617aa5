#ifndef TES_COMMON_PLANE_H
#define TES_COMMON_PLANE_H

#include "Common/Vec3.h"

#include <cstddef>
#include <cstdint>

// The plane dot(normal, p) = dist, with the axial type and sign bits precomputed.
struct Plane
{
    Vec3 normal;      // unit length
    float dist;
    uint8_t type;     // 0, 1, 2 for a normal on the +-x, +-y, +-z axis; 3 otherwise
    uint8_t signbits; // bit i set when normal[i] < 0
};

static_assert(sizeof(Plane) == 20, "Plane is 18 bytes of fields padded to 20");
static_assert(offsetof(Plane, dist) == 12 && offsetof(Plane, type) == 16 && offsetof(Plane, signbits) == 17,
              "Plane field layout");

// Plane through a, b, c with normal (c - a) x (b - a). Collinear or coincident
// points give false, a zero normal and dist untouched.
bool PlaneFromPoints(Vec3* normal, float* dist, const Vec3* a, const Vec3* b, const Vec3* c);

// 0, 1 or 2 when that component is exactly 1 or -1 (tested x, y, z); 3 otherwise.
int32_t PlaneTypeForNormal(const Vec3* normal);

// Normals within 0.00001 and distances within 0.01 per component (strict).
bool PlaneCompare(const Vec3* normal1, float dist1, const Vec3* normal2, float dist2);

// box is min x, y, z then max x, y, z; a point on a face is outside.
bool PointInBox(const Vec3* point, const float box[6]);

// 1 when the box lies in front of the plane, 2 behind, 3 across it.
int32_t BoxOnPlaneSide(const Vec3* mins, const Vec3* maxs, const Plane* plane);

#endif
