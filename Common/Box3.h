#ifndef TES_COMMON_BOX3_H
#define TES_COMMON_BOX3_H

#include "Common/Vec3.h"

#include <cstdint>

struct Plane;

// The extent that marks empty bounds: min at +BOX_EMPTY_EXTENT, max at -BOX_EMPTY_EXTENT.
constexpr float BOX_EMPTY_EXTENT = 99999.0f;

// Axis-aligned box: min x, y, z then max x, y, z, six contiguous floats that callers
// may pass as float[6]. Construction leaves the box undefined; Clear it before AddPoint.
class Box3
{
public:
    Vec3 min;
    Vec3 max;

    Box3& Clear();
    void Copy(const Box3& other);
    Box3& SetFromInts(const int32_t values[6]);
    void AddPoint(const Vec3& p);
    void AddBox(const Box3& other);
    void AddIntBox(const int32_t values[6]);
    bool Intersects(const Box3& other) const;
    bool ContainsPoint(const Vec3& p) const;
    int32_t OnPlaneSide(const Plane& plane) const;
    void GetCenter(Vec3& out) const;
    Box3& MakeCube();
    void GetPositiveCorner(const Vec3& normal, Vec3& out) const;
    void GetNegativeCorner(const Vec3& normal, Vec3& out) const;
    float MaxAxisDistance(const Vec3& p) const;
    void SetAround(const Vec3& center, float radius);
    Box3& Expand(float r);
    void SetSwept(const Box3& box, const Vec3& start, const Vec3& end);
};

static_assert(sizeof(Box3) == 24, "Box3 must be six contiguous floats");

#endif
