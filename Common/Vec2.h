#ifndef TES_COMMON_VEC2_H
#define TES_COMMON_VEC2_H

// Two floats x, y; construction leaves them undefined.
struct Vec2
{
    float x, y;

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
};

static_assert(sizeof(Vec2) == 8, "Vec2 must be two packed floats");

// Exact normalisation; returns the length. A zero vector is left as it is and 0 returned.
float Vector2Normalize(Vec2* v);

// Approximate normalisation through FastInvSqrt; v must not be zero. Returns v.
Vec2* Vector2NormalizeFast(Vec2* v);

#endif
