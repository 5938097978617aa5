#ifndef TES_COMMON_EULERANGLES_H
#define TES_COMMON_EULERANGLES_H

// Three angles in radians: [0] about the z axis, [1] about the x axis, [2] about the y axis.
// Matrix44::SetFromAngles turns them into a rotation. Construction leaves them undefined.
struct EulerAngles
{
    float angles[3];

    float& operator[](int i) { return angles[i]; }
    const float& operator[](int i) const { return angles[i]; }
};

static_assert(sizeof(EulerAngles) == 12, "EulerAngles is three floats");

#endif
