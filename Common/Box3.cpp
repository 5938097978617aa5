/*
 * Builds, grows and queries axis-aligned boxes one axis at a time. A box grown from points starts
 * with Clear, whose inverted bounds let the first point set both ends, while the Set methods
 * overwrite whatever was there. The overlap and containment tests are strict, so merely touching a
 * face does not count.
 */
#include "Common/Box3.h"

#include "Common/MathUtil.h"
#include "Common/Plane.h"

#include <cmath>

Box3& Box3::Clear()
{
    for (int i = 0; i < 3; ++i)
    {
        min[i] = BOX_EMPTY_EXTENT;
        max[i] = -BOX_EMPTY_EXTENT;
    }
    return *this;
}

void Box3::Copy(const Box3& other)
{
    *this = other;
}

Box3& Box3::SetFromInts(const int32_t values[6])
{
    for (int i = 0; i < 3; ++i)
    {
        min[i] = static_cast<float>(values[i]);
        max[i] = static_cast<float>(values[3 + i]);
    }
    return *this;
}

void Box3::AddPoint(const Vec3& p)
{
    for (int i = 0; i < 3; ++i)
    {
        if (p[i] < min[i])
            min[i] = p[i];
        // Not an else: the first point after Clear must lower min and also raise max.
        if (p[i] > max[i])
            max[i] = p[i];
    }
}

void Box3::AddBox(const Box3& other)
{
    for (int i = 0; i < 3; ++i)
    {
        if (other.min[i] < min[i])
            min[i] = other.min[i];
        if (other.max[i] > max[i])
            max[i] = other.max[i];
    }
}

void Box3::AddIntBox(const int32_t values[6])
{
    Box3 other;
    other.SetFromInts(values);
    AddBox(other);
}

bool Box3::Intersects(const Box3& other) const
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(min[i] < other.max[i] && max[i] > other.min[i]))
            return false;
    }
    return true;
}

bool Box3::ContainsPoint(const Vec3& p) const
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(min[i] < p[i] && p[i] < max[i]))
            return false;
    }
    return true;
}

int32_t Box3::OnPlaneSide(const Plane& plane) const
{
    return BoxOnPlaneSide(&min, &max, &plane);
}

void Box3::GetCenter(Vec3& out) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = (min[i] + max[i]) * 0.5f;
}

// The half-extents here are negative, so the smallest r is the widest axis. Bounds 0,0,0 to 2,4,6
// have center 1,2,3, so r ends at -3 and the cube runs from -2,-1,0 to 4,5,6.
Box3& Box3::MakeCube()
{
    Vec3 center;
    GetCenter(center);
    float r = min[0] - center[0];
    for (int i = 1; i < 3; ++i)
    {
        const float d = min[i] - center[i];
        if (d < r)
            r = d;
    }
    for (int i = 0; i < 3; ++i)
    {
        min[i] = center[i] + r;
        max[i] = center[i] - r;
    }
    return *this;
}

void Box3::GetPositiveCorner(const Vec3& normal, Vec3& out) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = normal[i] >= 0.0f ? max[i] : min[i];
}

// A zero component picks max here and in GetPositiveCorner; either choice works, as that axis adds
// nothing to a dot product with normal.
void Box3::GetNegativeCorner(const Vec3& normal, Vec3& out) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = normal[i] > 0.0f ? min[i] : max[i];
}

// The largest single-axis distance to either face, not a straight-line length: p at 0,0,0 and a
// box from 1,1,1 to 2,5,3 give 5.
float Box3::MaxAxisDistance(const Vec3& p) const
{
    float best = -BOX_EMPTY_EXTENT;
    for (int i = 0; i < 3; ++i)
        best = FloatMax(best, std::fabs(p[i] - min[i]));
    for (int i = 0; i < 3; ++i)
        best = FloatMax(best, std::fabs(p[i] - max[i]));
    return best;
}

void Box3::SetAround(const Vec3& center, float radius)
{
    for (int i = 0; i < 3; ++i)
    {
        min[i] = center[i] - radius;
        max[i] = center[i] + radius;
    }
}

Box3& Box3::Expand(float r)
{
    for (int i = 0; i < 3; ++i)
    {
        min[i] -= r;
        max[i] += r;
    }
    return *this;
}

void Box3::SetSwept(const Box3& box, const Vec3& start, const Vec3& end)
{
    for (int i = 0; i < 3; ++i)
    {
        // Both ends are worked out before either is stored, so box may be this box. Bounds -1 to 1
        // swept from 0 to 10 give -1 to 11.
        const float lo = FloatMin(box.min[i] + end[i], box.min[i] + start[i]);
        const float hi = FloatMax(box.max[i] + end[i], box.max[i] + start[i]);
        min[i] = lo;
        max[i] = hi;
    }
}
