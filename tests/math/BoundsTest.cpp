/*
 * Checks boxes, rectangles and intervals that grow to enclose what is added to them. They share
 * one idea of empty: Clear sets the minimum to 99999 and the maximum to -99999, so the first value
 * added replaces both ends without a special case. The box tests go on to overlap, containment,
 * plane side, corners and sweeping, with inputs small enough for exact comparison.
 */
#include "Common/Box3.h"
#include "Common/Interval.h"
#include "Common/Plane.h"
#include "Common/Rect2.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

Box3 MakeBox(float x0, float y0, float z0, float x1, float y1, float z1)
{
    Box3 b;
    b.min = {x0, y0, z0};
    b.max = {x1, y1, z1};
    return b;
}

void ExpectBox(const Box3& b, float x0, float y0, float z0, float x1, float y1, float z1)
{
    EXPECT_EQ(b.min.x, x0);
    EXPECT_EQ(b.min.y, y0);
    EXPECT_EQ(b.min.z, z0);
    EXPECT_EQ(b.max.x, x1);
    EXPECT_EQ(b.max.y, y1);
    EXPECT_EQ(b.max.z, z1);
}

// Copies the bytes, since reading a float through an integer pointer is undefined behaviour.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The two patterns are 99999.0f and -99999.0f. Comparing bits pins the exact values on each axis.
TEST(Box3, ClearUsesTheEmptyExtent)
{
    Box3 b;
    b.Clear();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Bits(b.min[i]), 0x47C34F80u);
        EXPECT_EQ(Bits(b.max[i]), 0xC7C34F80u);
    }
}

TEST(Box3, FirstPointSetsBothCorners)
{
    Box3 b;
    b.Clear().AddPoint({1, 2, 3});
    ExpectBox(b, 1, 2, 3, 1, 2, 3);
    b.AddPoint({0, 5, 3});
    ExpectBox(b, 0, 2, 3, 1, 5, 3);
}

// An empty box changes nothing when added, because its inverted corners lose every comparison.
// Added to an empty box, a real one is taken over as it is.
TEST(Box3, AddBoxWithEmptyBoxes)
{
    Box3 empty;
    empty.Clear();
    Box3 b = MakeBox(-1, 0, 1, 2, 3, 4);
    b.AddBox(empty);
    ExpectBox(b, -1, 0, 1, 2, 3, 4);

    Box3 grown;
    grown.Clear().AddBox(b);
    ExpectBox(grown, -1, 0, 1, 2, 3, 4);

    grown.AddBox(MakeBox(0, -2, 0, 5, 1, 1));
    ExpectBox(grown, -1, -2, 0, 5, 3, 4);
}

// The six integers are the minimum corner followed by the maximum corner. Merging takes the outer
// value on each axis: x runs from min(-4, -8) = -8 to max(8, 4) = 8.
TEST(Box3, IntegerBoxes)
{
    const int32_t a[6] = {-4, 0, 2, 8, 16, 32};
    const int32_t b[6] = {-8, 1, 2, 4, 20, 30};
    Box3 box;
    box.SetFromInts(a);
    ExpectBox(box, -4, 0, 2, 8, 16, 32);
    box.AddIntBox(b);
    ExpectBox(box, -8, 0, 2, 8, 20, 32);
}

// Overlap has to be more than a shared face. The first box starts at x = 1 where the unit box
// ends, and the third ends at z = 0 where it begins.
TEST(Box3, TouchingBoxesDoNotIntersect)
{
    const Box3 unit = MakeBox(0, 0, 0, 1, 1, 1);
    EXPECT_FALSE(unit.Intersects(MakeBox(1, 0, 0, 2, 1, 1)));
    EXPECT_TRUE(unit.Intersects(MakeBox(0.5f, 0, 0, 2, 1, 1)));
    EXPECT_FALSE(unit.Intersects(MakeBox(0.5f, 0, -1, 2, 1, 0)));
    EXPECT_FALSE(unit.Intersects(MakeBox(0.5f, 2, 0, 2, 3, 1)));
    EXPECT_TRUE(unit.Intersects(MakeBox(-1, -1, -1, 2, 2, 2)));
}

TEST(Box3, PointsOnAFaceAreNotContained)
{
    const Box3 b = MakeBox(0, 0, 0, 2, 2, 2);
    EXPECT_TRUE(b.ContainsPoint({1, 1, 1}));
    EXPECT_FALSE(b.ContainsPoint({1, 1, 2}));
    EXPECT_FALSE(b.ContainsPoint({0, 1, 1}));
    // The six floats are the box layout the point test reads.
    const Vec3 p = {1, 1, 1};
    EXPECT_TRUE(PointInBox(&p, &b.min.x));
}

// The result is 2 with the box wholly behind the plane and 3 when the plane cuts it. With normal
// (-1, 0, 0) the box spans -10 to -8, below the distance -5. With (1, 0, 0) it spans 8 to 10, on
// both sides of 9. The signbits field is set by hand and has to follow the signs of the normal.
TEST(Box3, OnPlaneSide)
{
    const Box3 b = MakeBox(8, 0, 0, 10, 1, 1);
    Plane p;
    p.normal = {-1, 0, 0};
    p.dist = -5.0f;
    p.type = 0;
    p.signbits = 1;
    EXPECT_EQ(b.OnPlaneSide(p), 2);
    p.normal = {1, 0, 0};
    p.dist = 9.0f;
    p.signbits = 0;
    EXPECT_EQ(b.OnPlaneSide(p), 3);
}

// The cube keeps the centre and takes the longest side. Here that is 6, so each axis reaches 3
// from (1, 2, 3), giving x from -2 to 4.
TEST(Box3, CenterAndCube)
{
    Box3 b = MakeBox(0, 0, 0, 2, 4, 6);
    Vec3 c;
    b.GetCenter(c);
    EXPECT_EQ(c.x, 1.0f);
    EXPECT_EQ(c.y, 2.0f);
    EXPECT_EQ(c.z, 3.0f);
    b.MakeCube();
    ExpectBox(b, -2, -1, 0, 4, 5, 6);

    Box3 wide = MakeBox(-10, 0, 0, 10, 2, 2);
    wide.MakeCube();
    ExpectBox(wide, -10, -9, -9, 10, 11, 11);
}

// The positive corner is the one farthest along the direction, the negative corner the one
// farthest against it, chosen axis by axis from the component's sign.
TEST(Box3, Corners)
{
    const Box3 b = MakeBox(-1, -2, -3, 1, 2, 3);
    Vec3 pos, neg;
    b.GetPositiveCorner({1, 0, -1}, pos);
    b.GetNegativeCorner({1, 0, -1}, neg);
    EXPECT_EQ(pos.x, 1.0f);
    EXPECT_EQ(pos.y, 2.0f);  // a zero component takes max
    EXPECT_EQ(pos.z, -3.0f);
    EXPECT_EQ(neg.x, -1.0f);
    EXPECT_EQ(neg.y, 2.0f);  // here too
    EXPECT_EQ(neg.z, 3.0f);
}

// The distance is measured on each axis to the farther face, and the largest one counts. For y =
// -7 that face is y = 2, which gives 9.
TEST(Box3, MaxAxisDistance)
{
    const Box3 b = MakeBox(0, 0, 0, 2, 2, 2);
    EXPECT_EQ(b.MaxAxisDistance({1, 1, 1}), 1.0f);
    EXPECT_EQ(b.MaxAxisDistance({5, 0, 0}), 5.0f);
    EXPECT_EQ(b.MaxAxisDistance({1, -7, 1}), 9.0f);
}

TEST(Box3, AroundAndExpand)
{
    Box3 b;
    b.SetAround({1, 2, 3}, 0.5f);
    ExpectBox(b, 0.5f, 1.5f, 2.5f, 1.5f, 2.5f, 3.5f);
    b.Expand(0.5f);
    ExpectBox(b, 0, 1, 2, 2, 3, 4);
}

// The swept box encloses the hull at both ends of the move. In z the second move runs from 0 to
// -10, so the result spans -10 - 2 = -12 to 0 + 2 = 2. Without movement it is just the shifted
// hull.
TEST(Box3, SweptBox)
{
    const Box3 hull = MakeBox(-1, -1, -2, 1, 1, 2);
    Box3 b;
    b.SetSwept(hull, {5, 5, 5}, {5, 5, 5});
    ExpectBox(b, 4, 4, 3, 6, 6, 7);
    b.SetSwept(hull, {10, 0, 0}, {0, 0, -10});
    ExpectBox(b, -1, -1, -12, 11, 1, 2);
}

TEST(Box3, CopiesAllSixFloats)
{
    const Box3 a = MakeBox(1, 2, 3, 4, 5, 6);
    Box3 b;
    b.Copy(a);
    ExpectBox(b, 1, 2, 3, 4, 5, 6);
    Box3 c;
    c = a;
    ExpectBox(c, 1, 2, 3, 4, 5, 6);
}

TEST(Rect2, GrowsByPointsRectsAndRanges)
{
    Rect2 r;
    r.Clear();
    EXPECT_EQ(r.minX, 99999.0f);
    EXPECT_EQ(r.maxY, -99999.0f);
    r.AddPoint({1, 2});
    EXPECT_EQ(r.minX, 1.0f);
    EXPECT_EQ(r.maxX, 1.0f);
    EXPECT_EQ(r.minY, 2.0f);
    EXPECT_EQ(r.maxY, 2.0f);

    Rect2 other;
    other.Clear().AddPoint({-3, 5});
    r.AddRect(other);
    EXPECT_EQ(r.minX, -3.0f);
    EXPECT_EQ(r.maxX, 1.0f);
    EXPECT_EQ(r.minY, 2.0f);
    EXPECT_EQ(r.maxY, 5.0f);

    Interval range;
    range.Clear();
    range.Add(-10);
    range.Add(10);
    r.AddRangeX(range);
    EXPECT_EQ(r.minX, -10.0f);
    EXPECT_EQ(r.maxX, 10.0f);
    // Still 2 although the range reaches down to -10: AddRangeX must leave y alone.
    EXPECT_EQ(r.minY, 2.0f);
    r.AddRangeY(range);
    EXPECT_EQ(r.minY, -10.0f);
    EXPECT_EQ(r.maxY, 10.0f);
}

TEST(Interval, FirstValueSetsBothEnds)
{
    Interval range;
    range.Clear();
    EXPECT_EQ(range.min, 99999.0f);
    EXPECT_EQ(range.max, -99999.0f);
    range.Add(3);
    EXPECT_EQ(range.min, 3.0f);
    EXPECT_EQ(range.max, 3.0f);
    // Lowers only the minimum; the maximum stays at the first value.
    range.Add(1);
    EXPECT_EQ(range.min, 1.0f);
    EXPECT_EQ(range.max, 3.0f);
}

}  // namespace
