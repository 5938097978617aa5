/*
 * Checks the 4x4 and 3x3 matrices against rotations and products written out by hand. Vectors are
 * rows multiplied from the left, elements are stored row by row, and the translation sits in
 * elements 12 to 14. The point to keep in mind is the order of products: Matrix44::Multiply(a, b)
 * yields b * a, so b acts first, while Matrix33::Multiply(a, b) yields a * b. The helper Product
 * computes the plain a * b and serves as the reference for both. Inputs are either rigid matrices
 * or one with sixteen different elements, which shows up any misplaced element.
 */
#include "Common/EulerAngles.h"
#include "Common/Matrix33.h"
#include "Common/Matrix44.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float kPi = 3.14159265358979f;

// Rotations of the row-vector convention: p' = p * R.
Matrix44 Rz(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    // Each row is the image of one axis. At a quarter turn the first row is (0, 1, 0), so x goes
    // to y.
    const float m[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Matrix44 r;
    r.Set(m);
    return r;
}

Matrix44 Rx(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    // The second row is the image of y: at a quarter turn it is (0, 0, 1), so y goes to z.
    const float m[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    Matrix44 r;
    r.Set(m);
    return r;
}

Matrix44 Ry(float a)
{
    const float c = std::cos(a), s = std::sin(a);
    // The third row is the image of z: at a quarter turn it is (1, 0, 0), so z goes to x and x to
    // -z.
    const float m[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    Matrix44 r;
    r.Set(m);
    return r;
}

// The plain product a * b, as a textbook writes it.
Matrix44 Product(const Matrix44& a, const Matrix44& b)
{
    Matrix44 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            // Summing in double keeps the reference nearly free of rounding until the final
            // conversion to float.
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(a.m[i * 4 + k]) * b.m[k * 4 + j];
            r.m[i * 4 + j] = static_cast<float>(sum);
        }
    return r;
}

Matrix44 Translation(float x, float y, float z)
{
    Matrix44 t;
    t.SetIdentity();
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    return t;
}

// The last column is 4, 8, 12, 16 and not 0, 0, 0, 1, so code that assumes an affine matrix gives
// a visibly different result.
Matrix44 Sample()
{
    const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Matrix44 r;
    r.Set(m);
    return r;
}

// A rotation plus a translation and no scale, the kind of matrix for which the transposed 3x3 part
// is the inverse rotation.
Matrix44 SampleRigid()
{
    Matrix44 r;
    r.SetFromAngles({{0.3f, -1.1f, 2.0f}});
    r.m[12] = 5;
    r.m[13] = -7;
    r.m[14] = 11;
    return r;
}

void ExpectNear(const Matrix44& a, const Matrix44& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

// For results that must agree to the last bit, such as the same product computed in place and into
// a separate matrix.
void ExpectEqual(const Matrix44& a, const Matrix44& b)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a.m[i], b.m[i]) << "element " << i;
}

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Matrix44, SingleAnglesGiveSingleAxisRotations)
{
    const float u = 0.7f;
    Matrix44 m;
    m.SetFromAngles({{u, 0, 0}});
    ExpectNear(m, Rz(u));
    m.SetFromAngles({{0, u, 0}});
    ExpectNear(m, Rx(u));
    m.SetFromAngles({{0, 0, u}});
    ExpectNear(m, Ry(u));
}

TEST(Matrix44, AnglesTurnAboutZThenXThenY)
{
    // The sets mix signs and include quarter turns, where a wrong order of the axes shows up
    // plainly.
    const float a[][3] = {{0.3f, -1.1f, 2.0f}, {kPi / 2, kPi / 2, 0}, {-2.5f, 0.4f, -0.9f}, {1, 2, 3}};
    for (const auto& angles : a)
    {
        Matrix44 m;
        m.SetFromAngles({{angles[0], angles[1], angles[2]}});
        ExpectNear(m, Product(Product(Rz(angles[0]), Rx(angles[1])), Ry(angles[2])));

        // The same chain through Multiply, which puts its second argument first.
        Matrix44 zx, zxy;
        zx.Multiply(Rx(angles[1]), Rz(angles[0]));
        zxy.Multiply(Ry(angles[2]), zx);
        ExpectNear(m, zxy);
    }

    // A quarter turn about z takes x to y; the following quarter turn about x takes y to z.
    Matrix44 m;
    m.SetFromAngles({{kPi / 2, kPi / 2, 0}});
    Vec3 out;
    m.TransformVector({1, 0, 0}, out);
    ExpectNear(out, {0, 0, 1});
}

TEST(Matrix44, MultiplyWithTheIdentity)
{
    Matrix44 id, r;
    id.SetIdentity();
    r.Multiply(Sample(), id);
    ExpectEqual(r, Sample());
    r.Multiply(id, Sample());
    ExpectEqual(r, Sample());
}

TEST(Matrix44, MultiplyAppliesTheSecondArgumentFirst)
{
    Matrix44 rotate, m;
    rotate.SetFromAngles({{kPi / 2, 0, 0}});
    m.Multiply(Translation(10, 0, 0), rotate);
    ExpectNear(m, Product(rotate, Translation(10, 0, 0)));
    Vec3 p;
    // In the other order the point would first move to (11, 0, 0) and then turn to (0, 11, 0).
    m.TransformPoint({1, 0, 0}, p);  // rotated to (0, 1, 0), then moved
    ExpectNear(p, {10, 1, 0});
}

// The destination is tried as the first argument, as the second and as both. A product that stored
// elements before it had finished reading its inputs would fail here.
TEST(Matrix44, MultiplyMayWriteIntoAnArgument)
{
    const Matrix44 a = Sample(), b = SampleRigid();
    Matrix44 expected;
    expected.Multiply(a, b);

    Matrix44 m = a;
    m.Multiply(m, b);
    ExpectEqual(m, expected);
    m = b;
    m.Multiply(a, m);
    ExpectEqual(m, expected);

    Matrix44 square;
    square.Multiply(a, a);
    m = a;
    m.Multiply(m, m);
    ExpectEqual(m, square);

    expected.MultiplyAffine(a, b);
    m = a;
    ExpectEqual(m.MultiplyAffine(m, b), expected);
    m = b;
    ExpectEqual(m.MultiplyAffine(a, m), expected);
}

// Three columns must match the full product exactly. The fourth is set to 0, 0, 0, 1 whatever the
// inputs hold, which matters here because Sample has other values there.
TEST(Matrix44, MultiplyAffineForcesTheLastColumn)
{
    Matrix44 full, affine;
    full.Multiply(Sample(), SampleRigid());
    affine.MultiplyAffine(Sample(), SampleRigid());
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(affine.GetElement(r, c), full.GetElement(r, c));
        EXPECT_EQ(affine.GetElement(r, 3), r == 3 ? 1.0f : 0.0f);
    }
}

TEST(Matrix44, InvertRigidUndoesTheMatrix)
{
    const Matrix44 m = SampleRigid();
    Matrix44 inverse = m;
    inverse.InvertRigid();
    Matrix44 id;
    id.SetIdentity();
    // The product is tried on both sides, so an inverse with a wrong translation cannot pass by
    // fitting only one order.
    ExpectNear(Product(m, inverse), id);
    ExpectNear(Product(inverse, m), id);

    Vec3 p, back;
    m.TransformPoint({1, 2, 3}, p);
    inverse.TransformPoint(p, back);
    // The tolerance is wider because the point goes through two transforms with offsets as large
    // as 11, and their rounding errors add up.
    ExpectNear(back, {1, 2, 3}, 1e-4f);
}

TEST(Matrix44, TranslateAppliesBeforeTheMatrix)
{
    Matrix44 m = SampleRigid();
    Matrix44 expected;
    // Computed before the call to Translate, from the matrix as it was. As the second argument,
    // the translation acts first and so moves along the matrix's own axes.
    expected.Multiply(m, Translation(1, -2, 3));
    ExpectNear(m.Translate({1, -2, 3}), expected);
}

// The direction is opposite to Rz and Rx above: a quarter turn about z takes x to -y, and one
// about x takes y to -z.
TEST(Matrix44, AxisRotationsTurnClockwiseForRowVectors)
{
    Matrix44 m;
    // The axis is a named variable because SetRotation writes the normalised axis back into it.
    Vec3 z = {0, 0, 1};
    m.SetRotation(kPi / 2, z);
    Vec3 out;
    m.TransformVector({1, 0, 0}, out);
    ExpectNear(out, {0, -1, 0});

    Vec3 x = {1, 0, 0};
    m.SetRotation(kPi / 2, x);
    const float rows[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    Matrix44 expected;
    expected.Set(rows);
    // Not exact, because the cosine of the float nearest to a quarter turn is about -4e-8 and not
    // 0.
    ExpectNear(m, expected, 1e-7f);
}

// Axes of other lengths go through the general formula and must agree with the special cases.
TEST(Matrix44, ExactAxesAgreeWithTheGeneralFormula)
{
    const Vec3 unit[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const Vec3 scaled[3] = {{2, 0, 0}, {0, 4, 0}, {0, 0, 0.5f}};
    for (int i = 0; i < 3; ++i)
    {
        Vec3 a = unit[i], b = scaled[i];
        Matrix44 special, general;
        special.SetRotation(1.2f, a);
        general.SetRotation(1.2f, b);
        ExpectNear(special, general, 1e-6f);
        // The call has scaled b to unit length in place, for example (0, 4, 0) to (0, 1, 0).
        ExpectNear(b, unit[i], 1e-6f);
    }
}

TEST(Matrix44, GeneralAxisAgreesWithMatrix33AndNormalisesTheAxis)
{
    // Each call gets its own copy; with a shared one the second call would start from an axis that
    // is already normalised.
    Vec3 axis44 = {1, 1, 0}, axis33 = {1, 1, 0};
    Matrix44 m44;
    Matrix33 m33;
    m44.SetRotation(0.8f, axis44);
    m33.SetRotation(0.8f, axis33);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m44.GetElement(r, c), m33.GetElement(r, c));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m44.GetElement(i, 3), 0.0f);
        EXPECT_EQ(m44.GetElement(3, i), 0.0f);
    }
    EXPECT_EQ(m44.GetElement(3, 3), 1.0f);
    // The length of (1, 1, 0) is the square root of 2, so each component becomes 1 / sqrt(2),
    // which is sqrt(0.5).
    const float h = std::sqrt(0.5f);
    ExpectNear(axis44, {h, h, 0}, 1e-6f);
    ExpectNear(axis33, {h, h, 0}, 1e-6f);

    // The axis itself stays put.
    Vec3 out;
    m44.TransformVector(axis44, out);
    ExpectNear(out, axis44, 1e-6f);
}

TEST(Matrix44, QuaternionGivesTheAxisAngleRotation)
{
    const Vec3 axes[] = {{1, 2, 3}, {0, 0, 1}, {-1, 0.5f, 0}};
    for (const Vec3& a : axes)
    {
        Vec3 axis = a;
        const float angle = 1.3f;
        Matrix44 rotation;
        rotation.SetRotation(angle, axis);
        const float s = std::sin(angle / 2);
        Matrix44 fromQuat;
        // The quaternion is the unit axis times the sine of half the angle, with the cosine as the
        // last number. The axis is of unit length only because SetRotation has already run on it.
        fromQuat.SetFromQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2), {0, 0, 0});
        ExpectNear(fromQuat, rotation, 1e-5f);
    }

    Matrix44 m, expected = Translation(1, 2, 3);
    // The quaternion (0, 0, 0, 1) is no rotation, which leaves the translation alone in the
    // matrix.
    m.SetFromQuat(0, 0, 0, 1, {1, 2, 3});
    ExpectEqual(m, expected);

    // The single-angle rotation about z is the quaternion's rotation by the opposite angle.
    m.SetFromQuat(0, 0, std::sin(-0.35f), std::cos(-0.35f), {0, 0, 0});
    ExpectNear(m, Rz(0.7f));
}

TEST(Matrix44, Perspective)
{
    Matrix44 m;
    // The angle is the horizontal one: 1 / tan(45 degrees) = 1 lands in element 0, and element 5
    // is that times the aspect ratio.
    m.SetPerspective(kPi / 2, 4.0f / 3.0f, 4.0f, 3000.0f);
    EXPECT_NEAR(m.m[0], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[5], 4.0f / 3.0f, 1e-6f);
    // Makes w equal to -z, so the view looks down negative z and the divisor is positive for
    // points in front.
    EXPECT_EQ(m.m[11], -1.0f);
    EXPECT_EQ(m.m[15], 0.0f);
    EXPECT_EQ(m.m[8], 0.0f);
    EXPECT_EQ(m.m[9], 0.0f);

    // Points on the near and far planes map to depth -1 and +1.
    Vec3 out;
    // At distance 4 the view is 4 wide and 3 high to each side of the centre, so this point is the
    // top right corner of the near plane and maps to (1, 1, -1).
    m.TransformPointProjective({4, 3, -4}, out);
    ExpectNear(out, {1, 1, -1}, 1e-5f);
    m.TransformPointProjective({0, 0, -3000}, out);
    ExpectNear(out, {0, 0, 1}, 1e-4f);
}

TEST(Matrix44, AsymmetricFrustum)
{
    Matrix44 m;
    // The arguments are left, right, bottom, top, near and far. Element 0 is 2 * 1 / (3 + 1) = 0.5
    // and element 8 is (3 - 1) / (3 + 1) = 0.5, which would be 0 in a symmetric view. Element 10
    // is -(101 + 1) / (101 - 1) = -1.02 and element 14 is -2 * 101 * 1 / 100 = -2.02.
    m.SetFrustum(-1, 3, -2, 2, 1, 101);
    EXPECT_FLOAT_EQ(m.m[0], 0.5f);
    EXPECT_FLOAT_EQ(m.m[5], 0.5f);
    EXPECT_FLOAT_EQ(m.m[8], 0.5f);
    EXPECT_FLOAT_EQ(m.m[9], 0.0f);
    EXPECT_FLOAT_EQ(m.m[10], -1.02f);
    EXPECT_FLOAT_EQ(m.m[14], -2.02f);
    for (int i : {1, 2, 3, 4, 6, 7, 12, 13, 15})
        EXPECT_EQ(m.m[i], 0.0f) << "element " << i;
}

TEST(Matrix44, TransposedVectorTransformIsTheInverseRotation)
{
    const Matrix44 m = SampleRigid();
    Vec3 v = {1, -2, 0.5f}, out;
    m.TransformVector(v, out);
    // Undoes the line above only because the 3x3 part is a pure rotation; with a scale in it the
    // transpose would not be the inverse. Input and output are the same vector on purpose.
    m.TransformVectorTransposed(out, out);
    ExpectNear(out, v);

    // Transforms may write over their input.
    Vec3 p = {1, 2, 3}, q;
    m.TransformPoint(p, q);
    m.TransformPoint(p, p);
    // A tolerance of 0 demands the same bits from the in-place transform.
    ExpectNear(p, q, 0);
}

// Scaling multiplies the first three rows and leaves the translation row as it is, so it acts
// before the matrix. With factors 1, 2, 3 the row number picks the factor: element 5 is in row 1
// and becomes 2 * 6 = 12.
TEST(Matrix44, ScaleAndTranspose)
{
    Matrix44 m = Sample();
    m.Scale(2);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], (i < 12 ? 2.0f : 1.0f) * (i + 1));

    m = Sample();
    m.Scale(1, 2, 3);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], (i < 12 ? i / 4 + 1.0f : 1.0f) * (i + 1));

    m = Sample();
    m.Transpose();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.GetElement(r, c), Sample().GetElement(c, r));

    m.SetScale(3);
    // The last diagonal element stays 1, so w is not scaled.
    const float diag[16] = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1};
    Matrix44 expected;
    ExpectEqual(m, expected.Set(diag));
}

TEST(Matrix33, MultiplyAndTransformFollowTheRowConvention)
{
    Matrix44 a44, b44;
    a44.SetFromAngles({{0.3f, 0.2f, 0.1f}});
    b44.SetFromAngles({{-1.0f, 0.5f, 2.0f}});
    Matrix33 a, b, ab;
    // Takes over the upper left 3x3 part without transposing it; the comparisons with the 4x4
    // transforms below depend on that.
    a.FromMatrix44(a44);
    b.FromMatrix44(b44);
    ab.Multiply(a, b);  // a * b, unlike Matrix44::Multiply
    const Matrix44 expected = Product(a44, b44);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(ab.GetElement(r, c), expected.GetElement(r, c), 1e-6f);

    Matrix33 aliased = a;
    // The destination is also the first argument and must still give the same bits as the separate
    // product.
    aliased.Multiply(aliased, b);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(aliased.m[i], ab.m[i]);

    Vec3 v = {1, 2, 3}, out33, out44;
    a.Transform(v, out33);
    a44.TransformVector(v, out44);
    ExpectNear(out33, out44, 1e-6f);
    a.TransformTransposed(v, out33);
    a44.TransformVectorTransposed(v, out44);
    ExpectNear(out33, out44, 1e-6f);
}

TEST(Matrix33, ElementAccessRowsAndColumns)
{
    Matrix33 m;
    m.SetZero();
    m.SetRow(0, 1, 2, 3);
    // Comes after SetRow and overwrites their shared element, so the 3 in the first row becomes 7.
    m.SetColumn(2, {7, 8, 9});
    m.SetElement(1, 1, 5);
    const float expected[9] = {1, 2, 7, 0, 5, 8, 0, 0, 9};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m.m[i], expected[i]) << i;

    // The first row becomes 0, 0, 9 and the last one 1, 2, 7.
    m.SwapRows(0, 2);
    EXPECT_EQ(m.GetElement(0, 2), 9.0f);
    EXPECT_EQ(m.GetElement(2, 0), 1.0f);

    m.Set(expected).Transpose();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m.GetElement(r, c), expected[c * 3 + r]);

    Matrix33 sum, diff, d;
    d.SetDiagonal({1, 2, 3});
    // The same matrix may serve as both arguments. The sum has 2, 4, 6 on its diagonal, and
    // subtracting d gives d back.
    sum.Add(d, d);
    diff.Sub(sum, d);
    EXPECT_EQ(sum.m[8], 6.0f);
    EXPECT_EQ(diff.m[4], 2.0f);
    EXPECT_EQ(diff.m[1], 0.0f);
    Matrix33 s;
    s.SetScale(2);
    EXPECT_EQ(s.m[0], 2.0f);
    EXPECT_EQ(s.m[8], 2.0f);
    EXPECT_EQ(s.m[3], 0.0f);
    s.SetIdentity();
    EXPECT_EQ(s.m[4], 1.0f);
    EXPECT_EQ(s.m[5], 0.0f);
}

// The rotation is built in the form that takes from onto to as a column vector (M * from).
TEST(Matrix33, RotationFromTo)
{
    const float h = std::sqrt(0.5f);
    // Each pair holds unit vectors that are not opposite. Between opposite vectors the axis of the
    // turn would not be determined.
    const Vec3 pairs[][2] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {h, 0, h}}, {{0.6f, 0.8f, 0}, {0, 0.6f, -0.8f}}};
    for (const auto& p : pairs)
    {
        Matrix33 m;
        m.SetRotationFromTo(p[0], p[1]);
        Vec3 out;
        // The transposed transform computes M * from, the column form, where Transform would
        // multiply from the left and turn the other way.
        m.TransformTransposed(p[0], out);
        ExpectNear(out, p[1], 1e-6f);
    }
}

}  // namespace
