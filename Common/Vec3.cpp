/*
 * Basic 3-D vector arithmetic on caller-owned storage, with exact and approximate ways to get a
 * length or normalise.
 */
#include "Common/Vec3.h"

#include "Common/MathUtil.h"

#include <cmath>

Vec3* VectorCopy(const Vec3* src, Vec3* dst)
{
    dst->x = src->x;
    dst->y = src->y;
    dst->z = src->z;
    return dst;
}

void CrossProduct(const Vec3* a, const Vec3* b, Vec3* out)
{
    out->x = a->y * b->z - a->z * b->y;
    out->y = a->z * b->x - a->x * b->z;
    out->z = a->x * b->y - a->y * b->x;
}

float VectorLength(const Vec3* v)
{
    return FastSqrt(DotProduct(v, v));
}

float VectorNormalize(Vec3* v)
{
    // Doubles hold the squares of large and tiny floats without overflow or underflow. (3, 4, 0)
    // has length 5 and becomes about (0.6, 0.8, 0).
    const double x = v->x, y = v->y, z = v->z;
    const float length = static_cast<float>(std::sqrt(x * x + y * y + z * z));
    if (length == 0.0f)
        return 0.0f;
    const float scale = 1.0f / length;
    v->x *= scale;
    v->y *= scale;
    v->z *= scale;
    return length;
}

void VectorNormalizeFast(Vec3* v)
{
    const float scale = FastInvSqrt(DotProduct(v, v));
    v->x *= scale;
    v->y *= scale;
    v->z *= scale;
}

bool VectorCompare(const Vec3* a, const Vec3* b, float epsilon)
{
    for (int i = 0; i < 3; ++i)
    {
        // The negated test makes a NaN difference count as unequal, which a plain > would let
        // pass.
        if (!(std::fabs((*a)[i] - (*b)[i]) <= epsilon))
            return false;
    }
    return true;
}
