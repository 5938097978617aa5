#ifndef TES_COMMON_VEC3_H
#define TES_COMMON_VEC3_H

#include <cstddef>

// Three floats x, y, z. A plain record: construction leaves it undefined, and the
// free functions below take pointers, so any float[3] reinterpreted as a Vec3 serves.
struct Vec3
{
    float x, y, z;

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
};

static_assert(sizeof(Vec3) == 12, "Vec3 must be three packed floats");
static_assert(offsetof(Vec3, y) == 4 && offsetof(Vec3, z) == 8, "Vec3 must be three packed floats");

// Copies src to dst and returns dst.
Vec3* VectorCopy(const Vec3* src, Vec3* dst);

// Inline: the visibility walk and the collision tests call it for every plane they meet.
inline float DotProduct(const Vec3* a, const Vec3* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

// out = a x b, written component by component: out must be neither a nor b.
void CrossProduct(const Vec3* a, const Vec3* b, Vec3* out);

// Approximate length through FastSqrt.
float VectorLength(const Vec3* v);

// Exact normalisation; returns the length. A zero vector is left as it is and 0 returned.
float VectorNormalize(Vec3* v);

// Approximate normalisation through FastInvSqrt; v must not be the zero vector.
void VectorNormalizeFast(Vec3* v);

// True when every component differs by at most epsilon.
bool VectorCompare(const Vec3* a, const Vec3* b, float epsilon);

#endif
