/*
 * Checks Quat::Slerp against rotations worked out from an axis and an angle: the end points, the
 * arc it takes, the midpoint, and writing into one of its inputs. AxisAngle supplies the expected
 * values and ExpectNear compares them component by component, so q and -q count as different here
 * although they are the same rotation.
 */
#include "Common/Matrix44.h"
#include "Common/Quat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Quat AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle / 2);
    return {x * s, y * s, z * s, std::cos(angle / 2)};
}

void ExpectNear(const Quat& a, const Quat& b, float tolerance = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

TEST(Quat, SlerpEndPoints)
{
    const Quat q1 = AxisAngle(0, 0, 1, 0.4f);
    const Quat q2 = AxisAngle(0.6f, 0.8f, 0, 2.0f);
    Quat r;
    r.Slerp(q1, q2, 0);
    ExpectNear(r, q1);
    r.Slerp(q1, q2, 1);
    ExpectNear(r, q2);
}

TEST(Quat, SlerpTakesTheShorterArc)
{
    const Quat q1 = AxisAngle(0, 0, 1, 0.0f);
    const Quat q2 = AxisAngle(0, 0, 1, 1.0f);
    // Negating all four components keeps the rotation but turns the dot product with q1 negative,
    // so Slerp has to flip this end: at 1 the result is q2, not the negated input.
    const Quat negated = {-q2.x, -q2.y, -q2.z, -q2.w};
    Quat r;
    r.Slerp(q1, negated, 1);
    ExpectNear(r, q2);
    r.Slerp(q1, negated, 0.5f);
    ExpectNear(r, AxisAngle(0, 0, 1, 0.5f));
}

TEST(Quat, SlerpHalfwayIsHalfTheRotation)
{
    Quat identity = {0, 0, 0, 1};
    Quat r;
    r.Slerp(identity, AxisAngle(0, 1, 0, 1.6f), 0.5f);
    ExpectNear(r, AxisAngle(0, 1, 0, 0.8f));

    Matrix44 fromSlerp, expected;
    fromSlerp.SetFromQuat(r.x, r.y, r.z, r.w, {0, 0, 0});
    Vec3 axis = {0, 1, 0};
    expected.SetRotation(0.8f, axis);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(fromSlerp.m[i], expected.m[i], 1e-6f) << i;
}

// Equal ends take the linear weights; the result is not renormalised.
TEST(Quat, SlerpOfEqualEndsIsLinear)
{
    // Length 2 on purpose: renormalising would give w = 1, while 0.7 * 2 + 0.3 * 2 stays 2.
    const Quat q = {0, 0, 0, 2};
    Quat r;
    r.Slerp(q, q, 0.3f);
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.w, 2.0f);

    const Quat unit = AxisAngle(1, 0, 0, 0.5f);
    r.Slerp(unit, unit, 0.75f);
    ExpectNear(r, unit);
}

TEST(Quat, SlerpMayWriteIntoAnEnd)
{
    const Quat q1 = AxisAngle(0, 0, 1, 0.4f);
    const Quat q2 = AxisAngle(1, 0, 0, -2.5f);
    Quat expected;
    expected.Slerp(q1, q2, 0.3f);

    Quat r = q1;
    r.Slerp(r, q2, 0.3f);
    // Zero tolerance, because storing a component of r before all inputs are read would change the
    // result.
    ExpectNear(r, expected, 0);
    r = q2;
    r.Slerp(q1, r, 0.3f);
    ExpectNear(r, expected, 0);
}

}  // namespace
