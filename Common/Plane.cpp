/*
 * Makes planes from points, classifies and compares them, and tests points and boxes against
 * bounds. PlaneTypeForNormal yields the value that Plane::type holds, and BoxOnPlaneSide relies on
 * type and signbits agreeing with the normal to pick its shortcut and its corners.
 */
#include "Common/Plane.h"

#include <cmath>

bool PlaneFromPoints(Vec3* normal, float* dist, const Vec3* a, const Vec3* b, const Vec3* c)
{
    const Vec3 e1 = {b->x - a->x, b->y - a->y, b->z - a->z};
    const Vec3 e2 = {c->x - a->x, c->y - a->y, c->z - a->z};
    // The operand order sets the facing: a = (0, 0, 0), b = (0, 1, 0), c = (1, 0, 0) gives +z, so
    // the points run clockwise seen from the front.
    CrossProduct(&e2, &e1, normal);
    if (VectorNormalize(normal) == 0.0f)
        return false;
    *dist = DotProduct(a, normal);
    return true;
}

int32_t PlaneTypeForNormal(const Vec3* normal)
{
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        const float n = (*normal)[axis];
        if (n == 1.0f || n == -1.0f)
            return axis;
    }
    return 3;
}

bool PlaneCompare(const Vec3* normal1, float dist1, const Vec3* normal2, float dist2)
{
    for (int i = 0; i < 3; ++i)
    {
        // Written as a negated "less than" so that a NaN counts as different. Opposite normals
        // differ too, even when both describe the same set of points.
        if (!(std::fabs((*normal1)[i] - (*normal2)[i]) < 0.00001f))
            return false;
    }
    return std::fabs(dist1 - dist2) < 0.01f;
}

bool PointInBox(const Vec3* point, const float box[6])
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(box[i] < (*point)[i] && (*point)[i] < box[3 + i]))
            return false;
    }
    return true;
}

namespace {

float Dot(const Vec3& n, float x, float y, float z)
{
    return n.x * x + n.y * y + n.z * z;
}

}  // namespace

int32_t BoxOnPlaneSide(const Vec3* mins, const Vec3* maxs, const Plane* plane)
{
    const Vec3& n = plane->normal;
    const float dist = plane->dist;

    // The two-comparison shortcut holds only for a normal on the positive axis; an axial
    // plane facing the negative axis goes through the corner test below.
    if (plane->type < 3 && n[plane->type] > 0.0f)
    {
        const int t = plane->type;
        // Equality decides touching boxes: a min face on the plane counts as in front, a max face
        // on it as behind.
        if (dist <= (*mins)[t])
            return 1;
        if (dist >= (*maxs)[t])
            return 2;
        return 3;
    }

    const Vec3& lo = *mins;
    const Vec3& hi = *maxs;
    float d1, d2;
    // d1 is the corner farthest along the normal and d2 the nearest; a negative component swaps lo
    // and hi on its axis. For normal (-1, 0, 0), dist -5 and x from 0 to 4, case 1 gives d1 = 0
    // and d2 = -4, both at least -5, so the result is 1.
    switch (plane->signbits & 7)
    {
    case 0:
        d1 = Dot(n, hi.x, hi.y, hi.z);
        d2 = Dot(n, lo.x, lo.y, lo.z);
        break;
    case 1:
        d1 = Dot(n, lo.x, hi.y, hi.z);
        d2 = Dot(n, hi.x, lo.y, lo.z);
        break;
    case 2:
        d1 = Dot(n, hi.x, lo.y, hi.z);
        d2 = Dot(n, lo.x, hi.y, lo.z);
        break;
    case 3:
        d1 = Dot(n, lo.x, lo.y, hi.z);
        d2 = Dot(n, hi.x, hi.y, lo.z);
        break;
    case 4:
        d1 = Dot(n, hi.x, hi.y, lo.z);
        d2 = Dot(n, lo.x, lo.y, hi.z);
        break;
    case 5:
        d1 = Dot(n, lo.x, hi.y, lo.z);
        d2 = Dot(n, hi.x, lo.y, hi.z);
        break;
    case 6:
        d1 = Dot(n, hi.x, lo.y, lo.z);
        d2 = Dot(n, lo.x, hi.y, hi.z);
        break;
    default:
        d1 = Dot(n, lo.x, lo.y, lo.z);
        d2 = Dot(n, hi.x, hi.y, hi.z);
        break;
    }

    int32_t sides = 0;
    if (d1 >= dist)
        sides |= 1;
    if (d2 < dist)
        sides |= 2;
    return sides;
}
