/*
 * Blends two unit quaternions by weights taken from the angle between them. Both inputs must have
 * unit length, since their dot product is used as a cosine.
 */
#include "Common/Quat.h"

#include <cmath>

void Quat::Slerp(const Quat& q1, const Quat& q2, float t)
{
    // Both ends are read into locals first, so that this may also be q1 or q2.
    const Quat from = q1;
    Quat to = q2;
    float cosom = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    if (cosom < 0.0f)
    {
        cosom = -cosom;
        // A quaternion and its negative are the same rotation, so flipping one end takes the
        // shorter arc.
        to = {-to.x, -to.y, -to.z, -to.w};
    }

    float w1, w2;
    // Near-equal ends use linear weights, as sin(omega) would approach 0 and rounding could push
    // cosom above 1, outside acos's domain.
    if (1.0f - cosom <= 0.000001f)
    {
        w1 = 1.0f - t;
        w2 = t;
    }
    else
    {
        const float omega = static_cast<float>(std::acos(static_cast<double>(cosom)));
        const float k = static_cast<float>(1.0 / std::sin(static_cast<double>(omega)));
        w1 = static_cast<float>(std::sin(static_cast<double>((1.0f - t) * omega))) * k;
        w2 = static_cast<float>(std::sin(static_cast<double>(t * omega))) * k;
    }

    x = w1 * from.x + w2 * to.x;
    y = w1 * from.y + w2 * to.y;
    z = w1 * from.z + w2 * to.z;
    w = w1 * from.w + w2 * to.w;
}
