/*
 * Scales 2-D vectors to unit length in place, by an exact or an approximate inverse length.
 */
#include "Common/Vec2.h"

#include "Common/MathUtil.h"

#include <cmath>

float Vector2Normalize(Vec2* v)
{
    // Squared as doubles, tiny components do not underflow to zero.
    const double x = v->x, y = v->y;
    const float length = static_cast<float>(std::sqrt(x * x + y * y));
    if (length == 0.0f)
        return 0.0f;
    const float scale = 1.0f / length;
    v->x *= scale;
    v->y *= scale;
    return length;
}

Vec2* Vector2NormalizeFast(Vec2* v)
{
    const float scale = FastInvSqrt(v->x * v->x + v->y * v->y);
    v->x *= scale;
    v->y *= scale;
    return v;
}
