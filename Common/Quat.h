#ifndef TES_COMMON_QUAT_H
#define TES_COMMON_QUAT_H

// Quaternion x, y, z, w (w the scalar part). Construction leaves it undefined.
class Quat
{
public:
    float x, y, z, w;

    // this = spherical interpolation from q1 (t = 0) to q2 (t = 1) along the shorter arc,
    // not renormalised. this may be q1 or q2.
    void Slerp(const Quat& q1, const Quat& q2, float t);
};

static_assert(sizeof(Quat) == 16, "Quat is four floats x, y, z, w");

#endif
