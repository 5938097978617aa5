/*
 * Pins down the edge behaviour of the vector, plane and box helpers: return values, zero and
 * extreme lengths, inclusive or strict tolerances, and the side a touching box belongs to. A plane
 * is a normal and a distance, and a point p lies on it where dot(normal, p) equals dist. The
 * BoxOnPlaneSide tests get their planes from MakePlane, which fills in the type and sign bits, and
 * end in a seeded random comparison with a corner by corner reference.
 */
#include "Common/Plane.h"
#include "Common/Vec2.h"
#include "Common/Vec3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

TEST(Vector, CrossProductIsRightHanded)
{
    const Vec3 x = {1, 0, 0}, y = {0, 1, 0};
    Vec3 out;
    CrossProduct(&x, &y, &out);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 1.0f);
    EXPECT_FLOAT_EQ(DotProduct(&x, &x), 1.0f);
}

TEST(Vector, CopyReturnsTheDestination)
{
    const Vec3 src = {1, 2, 3};
    Vec3 dst = {0, 0, 0};
    EXPECT_EQ(VectorCopy(&src, &dst), &dst);
    EXPECT_EQ(dst.z, 3.0f);
}

TEST(Vector, NormalizeReturnsTheLength)
{
    Vec3 v = {3, 4, 0};
    EXPECT_EQ(VectorNormalize(&v), 5.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    EXPECT_EQ(v.z, 0.0f);
}

TEST(Vector, NormalizeLeavesTheZeroVectorAlone)
{
    Vec3 v = {0, 0, 0};
    EXPECT_EQ(VectorNormalize(&v), 0.0f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
}

// The squares of these would underflow or overflow in float; the length is taken in double.
TEST(Vector, NormalizeHandlesTinyAndHugeVectors)
{
    Vec3 tiny = {3e-30f, 4e-30f, 0};
    EXPECT_FLOAT_EQ(VectorNormalize(&tiny), 5e-30f);
    EXPECT_FLOAT_EQ(tiny.x, 0.6f);

    Vec3 huge = {3e30f, 0, 4e30f};
    EXPECT_FLOAT_EQ(VectorNormalize(&huge), 5e30f);
    EXPECT_FLOAT_EQ(huge.z, 0.8f);

    Vec2 tiny2 = {0, -1e-25f};
    EXPECT_FLOAT_EQ(Vector2Normalize(&tiny2), 1e-25f);
    EXPECT_EQ(tiny2.y, -1.0f);
}

TEST(Vector, FastFormsAreClose)
{
    Vec3 v = {3, 4, 0};
    EXPECT_NEAR(VectorLength(&v), 5.0f, 1e-5f);
    VectorNormalizeFast(&v);
    EXPECT_NEAR(v.x, 0.6f, 1e-6f);
    EXPECT_NEAR(v.y, 0.8f, 1e-6f);

    Vec2 w = {-6, 8};
    EXPECT_EQ(Vector2NormalizeFast(&w), &w);
    EXPECT_NEAR(w.x, -0.6f, 1e-6f);
    EXPECT_NEAR(w.y, 0.8f, 1e-6f);

    Vec2 z = {0, 0};
    EXPECT_EQ(Vector2Normalize(&z), 0.0f);
    EXPECT_EQ(z.x, 0.0f);
}

TEST(Vector, CompareIncludesTheEpsilon)
{
    const Vec3 a = {1, 2, 3};
    const Vec3 b = {1.5f, 2, 3};
    const Vec3 c = {1, 2, 3.5f};
    // The x components differ by 0.5, which float holds exactly, so this line tells an inclusive
    // comparison from a strict one.
    EXPECT_TRUE(VectorCompare(&a, &b, 0.5f));
    EXPECT_FALSE(VectorCompare(&a, &b, 0.4999f));
    EXPECT_TRUE(VectorCompare(&a, &c, 0.5f));
    EXPECT_FALSE(VectorCompare(&a, &c, 0.25f));
    // Comparisons with NaN are false, so a check that only rejects differences greater than the
    // epsilon would let this vector through. Each component has to be shown to lie within the
    // epsilon instead.
    const Vec3 nan = {1, std::nanf(""), 3};
    EXPECT_FALSE(VectorCompare(&a, &nan, 1.0f));
}

TEST(PlaneFromPoints, NormalFacesTheClockwiseSide)
{
    // Seen from +z, the points run clockwise: from the origin up the y axis, then across to x. The
    // normal is thus along cross(c - a, b - a) = (0, 0, 1), and not along cross(b - a, c - a).
    const Vec3 a = {0, 0, 0}, b = {0, 1, 0}, c = {1, 0, 0};
    Vec3 normal;
    // No plane here has this distance, so the 0 expected below must have been written by the call.
    float dist = 42.0f;
    ASSERT_TRUE(PlaneFromPoints(&normal, &dist, &a, &b, &c));
    EXPECT_EQ(normal.x, 0.0f);
    EXPECT_EQ(normal.y, 0.0f);
    EXPECT_EQ(normal.z, 1.0f);
    EXPECT_EQ(dist, 0.0f);

    const Vec3 a2 = {0, 0, 5}, b2 = {0, 2, 5}, c2 = {2, 0, 5};
    ASSERT_TRUE(PlaneFromPoints(&normal, &dist, &a2, &b2, &c2));
    EXPECT_EQ(normal.z, 1.0f);
    EXPECT_FLOAT_EQ(dist, 5.0f);

    // The other winding faces the other way.
    ASSERT_TRUE(PlaneFromPoints(&normal, &dist, &a2, &c2, &b2));
    EXPECT_EQ(normal.z, -1.0f);
    EXPECT_FLOAT_EQ(dist, -5.0f);
}

TEST(PlaneFromPoints, CollinearPointsFail)
{
    const Vec3 a = {0, 0, 0}, b = {1, 1, 1}, c = {2, 2, 2};
    Vec3 normal;
    float dist = 42.0f;
    EXPECT_FALSE(PlaneFromPoints(&normal, &dist, &a, &b, &c));
    // A failed call leaves dist as it was while the normal reads as zero, so the return value has
    // to be checked before either is used.
    EXPECT_EQ(dist, 42.0f);
    EXPECT_EQ(normal.x, 0.0f);
    EXPECT_EQ(normal.y, 0.0f);
    EXPECT_EQ(normal.z, 0.0f);
    EXPECT_FALSE(PlaneFromPoints(&normal, &dist, &a, &a, &a));
}

TEST(PlaneTypeForNormal, AxesOfEitherSign)
{
    // Types 0, 1 and 2 are the axis the normal lies on, whatever its sign, and 3 is everything
    // else. In the last case x is the float just below 1, so a nearly axial normal still gets 3.
    const struct
    {
        Vec3 normal;
        int32_t type;
    } cases[] = {
        {{1, 0, 0}, 0},  {{-1, 0, 0}, 0},          {{0, 1, 0}, 1},        {{0, -1, 0}, 1},
        {{0, 0, 1}, 2},  {{0, 0, -1}, 2},          {{0.6f, 0.8f, 0}, 3}, {{0.99999994f, 0.0003f, 0}, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaneTypeForNormal(&c.normal), c.type) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
}

TEST(PlaneCompare, StrictTolerances)
{
    const Vec3 n = {0, 0, 1};
    const Vec3 close = {0.000005f, 0, 1};
    const Vec3 far = {0.00002f, 0, 1};
    EXPECT_TRUE(PlaneCompare(&n, 10.0f, &close, 10.005f));
    EXPECT_FALSE(PlaneCompare(&n, 10.0f, &far, 10.0f));
    // A distance difference of 0.01f is already refused, while 0.005 passed above. The next line
    // shows that a negative difference is measured by its size.
    EXPECT_FALSE(PlaneCompare(&n, 0.0f, &n, 0.01f));
    EXPECT_FALSE(PlaneCompare(&n, 0.0f, &n, -0.02f));
}

TEST(PointInBox, FacesAreOutside)
{
    // Six floats: the minimum corner first, then the maximum corner.
    const float box[6] = {0, 0, 0, 2, 2, 2};
    const Vec3 inside = {1, 1, 1}, onFace = {1, 2, 1}, onMinFace = {1, 1, 0}, outside = {1, 3, 1};
    EXPECT_TRUE(PointInBox(&inside, box));
    EXPECT_FALSE(PointInBox(&onFace, box));
    EXPECT_FALSE(PointInBox(&onMinFace, box));
    EXPECT_FALSE(PointInBox(&outside, box));
}

// Sets bit i when component i is negative: (-0.6, -0.8, 0) gives 1 | 2 = 3. Zero leaves its bit
// clear, and so does negative zero.
uint8_t SignBits(const Vec3& n)
{
    uint8_t bits = 0;
    for (int i = 0; i < 3; ++i)
        if (n[i] < 0.0f)
            bits |= static_cast<uint8_t>(1 << i);
    return bits;
}

// Derives type and signbits from the normal, so that no test hands BoxOnPlaneSide a plane whose
// fields contradict each other. The normal (0, -1, 0) gives type 1 and signbits 2.
Plane MakePlane(const Vec3& normal, float dist)
{
    Plane p;
    p.normal = normal;
    p.dist = dist;
    p.type = static_cast<uint8_t>(PlaneTypeForNormal(&normal));
    p.signbits = SignBits(normal);
    return p;
}

TEST(BoxOnPlaneSide, AxialTouchingFaces)
{
    const Vec3 mins = {0, 0, 0}, maxs = {4, 4, 4};
    const Plane atMin = MakePlane({0, 1, 0}, 0.0f);
    const Plane atMax = MakePlane({0, 1, 0}, 4.0f);
    const Plane through = MakePlane({0, 1, 0}, 2.0f);
    // The result is a set of bits: 1 for in front, 2 for behind, 3 for both. For this positive
    // axis, a box touching the plane with its min face is only in front, and one touching it with
    // its max face is only behind.
    EXPECT_EQ(BoxOnPlaneSide(&mins, &maxs, &atMin), 1);
    EXPECT_EQ(BoxOnPlaneSide(&mins, &maxs, &atMax), 2);
    EXPECT_EQ(BoxOnPlaneSide(&mins, &maxs, &through), 3);
}

int32_t Side(const Vec3& mins, const Vec3& maxs, const Vec3& normal, float dist)
{
    const Plane plane = MakePlane(normal, dist);
    return BoxOnPlaneSide(&mins, &maxs, &plane);
}

TEST(BoxOnPlaneSide, NonAxialExactTouchingCountsAsFront)
{
    const Vec3 mins = {0, 0, 0}, maxs = {3, 4, 0};
    // The box's far corner lies on the plane, the rest behind it.
    EXPECT_EQ(Side(mins, maxs, {-0.6f, -0.8f, 0}, 0.0f), 3);
    // The near corner lies on the plane, the rest in front: not behind.
    EXPECT_EQ(Side(mins, maxs, {0.6f, 0.8f, 0}, 0.0f), 1);
    // The corner farthest along the normal reaches 0.6 * 3 + 0.8 * 4 = 5, short of 5.5, so the
    // whole box is behind.
    EXPECT_EQ(Side(mins, maxs, {0.6f, 0.8f, 0}, 5.5f), 2);
}

// A plane facing the negative axis: normal (-1, 0, 0) with dist -5 is the plane x = 5,
// and the box at x 8..10 lies behind it.
TEST(BoxOnPlaneSide, NegativeAxialPlanes)
{
    const Vec3 mins = {8, 0, 0}, maxs = {10, 1, 1};
    EXPECT_EQ(Side(mins, maxs, {-1, 0, 0}, -5.0f), 2);
    // dist -12 is the plane x = 12 with its front towards smaller x, so the box is in front of it;
    // dist -9 is x = 9, which cuts the box.
    EXPECT_EQ(Side(mins, maxs, {-1, 0, 0}, -12.0f), 1);
    EXPECT_EQ(Side(mins, maxs, {-1, 0, 0}, -9.0f), 3);
    EXPECT_EQ(Side(mins, maxs, {0, 0, -1}, 0.5f), 2);
    EXPECT_EQ(Side(mins, maxs, {0, 0, -1}, -1.5f), 1);
    EXPECT_EQ(Side(mins, maxs, {0, -1, 0}, -0.5f), 3);
}

// The classification by the eight corners that the function must agree with.
int32_t BruteForceSide(const Vec3& mins, const Vec3& maxs, const Plane& plane)
{
    int32_t sides = 0;
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vec3 p = {(corner & 1) ? maxs.x : mins.x, (corner & 2) ? maxs.y : mins.y,
                        (corner & 4) ? maxs.z : mins.z};
        const float d = plane.normal.x * p.x + plane.normal.y * p.y + plane.normal.z * p.z;
        // A corner exactly on the plane counts as in front, so a touching corner adds bit 1 even
        // when the others are all behind.
        if (d >= plane.dist)
            sides |= 1;
        if (d < plane.dist)
            sides |= 2;
    }
    // A positive axial plane on the max face counts the box as behind it.
    const int t = plane.type;
    // With normal (0, 1, 0), dist 4 and y from 0 to 4, the corners at 4 set bit 1 and those at 0
    // set bit 2, yet the answer is 2. Testing for sides == 3 leaves out a box that is flat along
    // the axis: all its corners lie on the plane, and it stays 1.
    if (t < 3 && plane.normal[t] > 0.0f && sides == 3 && plane.dist == maxs[t])
        return 2;
    return sides;
}

TEST(BoxOnPlaneSide, AgreesWithTheCornersForEveryPlaneTypeAndSign)
{
    // The fixed seed repeats the same cases from run to run with one standard library; another
    // library's distributions may turn the same generator output into other values.
    std::mt19937 rng(20261219);
    std::uniform_int_distribution<int> coord(-8, 8);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);

    std::vector<Vec3> normals;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f})
        {
            Vec3 n = {0, 0, 0};
            n[axis] = sign;
            normals.push_back(n);
        }
    // Every sign combination, with and without zero components.
    for (int signs = 0; signs < 8; ++signs)
        for (int zeroAxis = -1; zeroAxis < 3; ++zeroAxis)
            for (int k = 0; k < 4; ++k)
            {
                Vec3 n;
                for (int i = 0; i < 3; ++i)
                {
                    // At least 0.1 in size before normalising, so a component is zero only where
                    // zeroAxis makes it so, and two others always remain to give the vector a
                    // length.
                    const float m = 0.1f + std::fabs(unit(rng));
                    n[i] = (signs & (1 << i)) ? -m : m;
                }
                if (zeroAxis >= 0)
                    n[zeroAxis] = 0.0f;
                VectorNormalize(&n);
                normals.push_back(n);
            }

    // 6 axial and 8 * 4 * 4 = 128 slanted normals, with 200 boxes each, make 26800 comparisons.
    int checked = 0;
    for (const Vec3& n : normals)
    {
        for (int trial = 0; trial < 200; ++trial)
        {
            Vec3 mins, maxs;
            for (int i = 0; i < 3; ++i)
            {
                // Small whole numbers are exact in float and often equal, so boxes that are flat
                // along an axis turn up too.
                const int a = coord(rng), b = coord(rng);
                mins[i] = static_cast<float>(std::min(a, b));
                maxs[i] = static_cast<float>(std::max(a, b));
            }
            // Distances through a corner (exact touching) as well as anywhere nearby.
            float dist;
            if (trial % 2 == 0)
            {
                // Even trials step through the corners in turn: trial 0 takes corner 0, trial 14
                // corner 7, and trial 16 corner 0 again.
                const int corner = trial / 2 % 8;
                const Vec3 p = {(corner & 1) ? maxs.x : mins.x, (corner & 2) ? maxs.y : mins.y,
                                (corner & 4) ? maxs.z : mins.z};
                // Keeps the order of terms used in BruteForceSide, so that different rounding does
                // not push the touching corner off the plane.
                dist = n.x * p.x + n.y * p.y + n.z * p.z;
            }
            else
            {
                dist = static_cast<float>(coord(rng)) * 1.5f + unit(rng);
            }
            const Plane plane = MakePlane(n, dist);
            ASSERT_EQ(BoxOnPlaneSide(&mins, &maxs, &plane), BruteForceSide(mins, maxs, plane))
                << "normal (" << n.x << ", " << n.y << ", " << n.z << ") dist " << dist << " box (" << mins.x
                << ", " << mins.y << ", " << mins.z << ")-(" << maxs.x << ", " << maxs.y << ", " << maxs.z << ")";
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
