/*
 * Fills, combines and applies 3x3 matrices held row by row. SetZero underlies the identity,
 * diagonal and scale setters, which then write just the diagonal. Multiply and both transforms
 * finish reading an input before they overwrite it, through local copies. The rotations are laid
 * out for M * v, so TransformTransposed turns a vector the stated way and Transform turns it back.
 */
#include "Common/Matrix33.h"

#include "Common/MathUtil.h"
#include "Common/Matrix44.h"

#include <cstring>
#include <utility>

Matrix33& Matrix33::Set(const float values[9])
{
    std::memcpy(m, values, sizeof m);
    return *this;
}

Matrix33& Matrix33::FromMatrix44(const Matrix44& other)
{
    // Takes the upper-left 3x3 part; the fourth row and column are dropped.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r * 3 + c] = other.m[r * 4 + c];
    return *this;
}

Matrix33& Matrix33::SetIdentity()
{
    // The elements may still be undefined, so the off-diagonal ones are cleared first.
    SetZero();
    m[0] = m[4] = m[8] = 1.0f;
    return *this;
}

Matrix33& Matrix33::SetZero()
{
    for (float& e : m)
        e = 0.0f;
    return *this;
}

void Matrix33::Add(const Matrix33& a, const Matrix33& b)
{
    for (int i = 0; i < 9; ++i)
        m[i] = a.m[i] + b.m[i];
}

void Matrix33::Sub(const Matrix33& a, const Matrix33& b)
{
    for (int i = 0; i < 9; ++i)
        m[i] = a.m[i] - b.m[i];
}

Matrix33& Matrix33::SetDiagonal(const Vec3& d)
{
    SetZero();
    m[0] = d.x;
    m[4] = d.y;
    m[8] = d.z;
    return *this;
}

Matrix33& Matrix33::SetScale(float s)
{
    SetZero();
    m[0] = m[4] = m[8] = s;
    return *this;
}

// For 90 degrees about z, c is about 0 and s is 1, so TransformTransposed takes 1,0,0 to 0,1,0
// while Transform takes it to 0,-1,0.
void Matrix33::SetRotation(float radians, Vec3& axis)
{
    const float c = CosFloat(radians);
    const float s = SinFloat(radians);

    // Exact unit axes skip the approximate normalisation and get exact zeros and ones. A negative
    // axis such as -1,0,0 takes the general path.
    if (axis.x == 1.0f && axis.y == 0.0f && axis.z == 0.0f)
    {
        SetRow(0, 1.0f, 0.0f, 0.0f);
        SetRow(1, 0.0f, c, -s);
        SetRow(2, 0.0f, s, c);
        return;
    }
    if (axis.x == 0.0f && axis.y == 1.0f && axis.z == 0.0f)
    {
        SetRow(0, c, 0.0f, s);
        SetRow(1, 0.0f, 1.0f, 0.0f);
        SetRow(2, -s, 0.0f, c);
        return;
    }
    if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 1.0f)
    {
        SetRow(0, c, -s, 0.0f);
        SetRow(1, s, c, 0.0f);
        SetRow(2, 0.0f, 0.0f, 1.0f);
        return;
    }

    // The axis must not be zero here: length would be 0 and the divisions would give NaN.
    const float length = FastSqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    axis.x /= length;
    axis.y /= length;
    axis.z /= length;

    const float x = axis.x, y = axis.y, z = axis.z;
    const float C = 1.0f - c;
    SetRow(0, x * x * C + c, x * y * C - z * s, x * z * C + y * s);
    SetRow(1, x * y * C + z * s, y * y * C + c, y * z * C - x * s);
    SetRow(2, x * z * C - y * s, y * z * C + x * s, z * z * C + c);
}

void Matrix33::SetRotationFromTo(const Vec3& from, const Vec3& to)
{
    const float e = DotProduct(&from, &to);
    Vec3 v;
    CrossProduct(&from, &to, &v);
    // For unit vectors e is the cosine of the angle and the squared length of v is 1 - e * e, so h
    // equals 1 / (1 + e). Parallel vectors make v zero, which leaves nothing to divide by.
    const float h = (1.0f - e) / DotProduct(&v, &v);

    SetRow(0, h * v.x * v.x + e, h * v.x * v.y - v.z, h * v.x * v.z + v.y);
    SetRow(1, h * v.x * v.y + v.z, h * v.y * v.y + e, h * v.y * v.z - v.x);
    SetRow(2, h * v.x * v.z - v.y, h * v.y * v.z + v.x, h * v.z * v.z + e);
}

void Matrix33::Multiply(const Matrix33& a, const Matrix33& b)
{
    float r[9];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r[row * 3 + col] = a.m[row * 3 + 0] * b.m[0 * 3 + col] + a.m[row * 3 + 1] * b.m[1 * 3 + col] +
                               a.m[row * 3 + 2] * b.m[2 * 3 + col];
    std::memcpy(m, r, sizeof m);
}

void Matrix33::Transform(const Vec3& v, Vec3& out) const
{
    const Vec3 in = v;
    for (int j = 0; j < 3; ++j)
        out[j] = in.x * m[0 * 3 + j] + in.y * m[1 * 3 + j] + in.z * m[2 * 3 + j];
}

void Matrix33::TransformTransposed(const Vec3& v, Vec3& out) const
{
    const Vec3 in = v;
    for (int i = 0; i < 3; ++i)
        out[i] = m[i * 3 + 0] * in.x + m[i * 3 + 1] * in.y + m[i * 3 + 2] * in.z;
}

// The diagonal stays put, so three swaps suffice. For a pure rotation the result is also its
// inverse.
void Matrix33::Transpose()
{
    std::swap(m[1], m[3]);
    std::swap(m[2], m[6]);
    std::swap(m[5], m[7]);
}

// Equal i and j leave the matrix as it is; otherwise the determinant changes sign.
void Matrix33::SwapRows(int i, int j)
{
    for (int c = 0; c < 3; ++c)
        std::swap(m[i * 3 + c], m[j * 3 + c]);
}

void Matrix33::SetRow(int i, float x, float y, float z)
{
    m[i * 3 + 0] = x;
    m[i * 3 + 1] = y;
    m[i * 3 + 2] = z;
}

void Matrix33::SetColumn(int i, float x, float y, float z)
{
    m[0 * 3 + i] = x;
    m[1 * 3 + i] = y;
    m[2 * 3 + i] = z;
}
