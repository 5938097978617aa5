/*
 * Builds, combines and applies 4x4 transforms for row-vector points. The setters overwrite all
 * sixteen elements, while Scale, Translate, Transpose and InvertRigid change what is already there
 * and so need a filled matrix. SetPerspective works through SetFrustum and InvertRigid through
 * Translate, so a change to either helper reaches its caller too. Products are gathered in a local
 * array and the transforms copy their input vector, which lets a result share storage with an
 * operand.
 */
#include "Common/Matrix44.h"

#include "Common/MathUtil.h"
#include "Common/Matrix33.h"

#include <cmath>
#include <cstring>
#include <utility>

Matrix44& Matrix44::Set(const float values[16])
{
    std::memcpy(m, values, sizeof m);
    return *this;
}

Matrix44& Matrix44::SetIdentity()
{
    SetZero();
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return *this;
}

Matrix44& Matrix44::SetZero()
{
    for (float& e : m)
        e = 0.0f;
    return *this;
}

Matrix44& Matrix44::SetScale(float s)
{
    SetZero();
    m[0] = m[5] = m[10] = s;
    m[15] = 1.0f;
    return *this;
}

Matrix44& Matrix44::Scale(float s)
{
    for (int i = 0; i < 12; ++i)
        m[i] *= s;
    return *this;
}

Matrix44& Matrix44::Scale(float sx, float sy, float sz)
{
    const float factor[3] = {sx, sy, sz};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[r * 4 + c] *= factor[r];
    return *this;
}

void Matrix44::SetRotation(float radians, Vec3& axis)
{
    Matrix33 rotation;
    rotation.SetRotation(radians, axis);
    SetIdentity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r * 4 + c] = rotation.m[r * 3 + c];
}

void Matrix44::SetFromAngles(const EulerAngles& a)
{
    const float c0 = CosFloat(a[0]), s0 = SinFloat(a[0]);
    const float c1 = CosFloat(a[1]), s1 = SinFloat(a[1]);
    const float c2 = CosFloat(a[2]), s2 = SinFloat(a[2]);

    // A quarter turn in a[0] alone has c0 = 0, s0 = 1, c1 = c2 = 1 and s1 = s2 = 0: row 0 becomes
    // (0, 1, 0) and row 1 (-1, 0, 0), so +x turns to +y.
    m[0] = c2 * c0 + s2 * s1 * s0;
    m[1] = c1 * s0;
    m[2] = c2 * s1 * s0 - s2 * c0;
    m[3] = 0.0f;
    m[4] = s2 * s1 * c0 - c2 * s0;
    m[5] = c1 * c0;
    m[6] = s2 * s0 + c2 * s1 * c0;
    m[7] = 0.0f;
    m[8] = s2 * c1;
    m[9] = -s1;
    m[10] = c2 * c1;
    m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

namespace {

float RowTimesColumn(const float* b, int row, const float* a, int col)
{
    return b[row * 4 + 0] * a[0 * 4 + col] + b[row * 4 + 1] * a[1 * 4 + col] + b[row * 4 + 2] * a[2 * 4 + col] +
           b[row * 4 + 3] * a[3 * 4 + col];
}

}  // namespace

void Matrix44::Multiply(const Matrix44& a, const Matrix44& b)
{
    // Built in a local so that this may also be a or b.
    float r[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            r[row * 4 + col] = RowTimesColumn(b.m, row, a.m, col);
    std::memcpy(m, r, sizeof m);
}

Matrix44& Matrix44::MultiplyAffine(const Matrix44& a, const Matrix44& b)
{
    float r[16];
    for (int row = 0; row < 4; ++row)
    {
        // The sum still includes b's column 3, so a's translation is added only where that column
        // is non-zero, which for an affine b is row 3 alone.
        for (int col = 0; col < 3; ++col)
            r[row * 4 + col] = RowTimesColumn(b.m, row, a.m, col);
        r[row * 4 + 3] = row == 3 ? 1.0f : 0.0f;
    }
    std::memcpy(m, r, sizeof m);
    return *this;
}

void Matrix44::TransformVector(const Vec3& v, Vec3& out) const
{
    // Writing out[0] would change v.x for the later components if both were one vector, hence the
    // copy. Elements 12 to 14 are left out because a direction has no position to shift.
    const Vec3 in = v;
    for (int j = 0; j < 3; ++j)
        out[j] = in.x * m[0 * 4 + j] + in.y * m[1 * 4 + j] + in.z * m[2 * 4 + j];
}

void Matrix44::TransformVectorTransposed(const Vec3& v, Vec3& out) const
{
    const Vec3 in = v;
    // Dots v with rows instead of columns, which undoes TransformVector when the upper 3x3 is
    // orthonormal.
    for (int i = 0; i < 3; ++i)
        out[i] = m[i * 4 + 0] * in.x + m[i * 4 + 1] * in.y + m[i * 4 + 2] * in.z;
}

void Matrix44::TransformPoint(const Vec3& v, Vec3& out) const
{
    const Vec3 in = v;
    for (int j = 0; j < 3; ++j)
        out[j] = in.x * m[0 * 4 + j] + in.y * m[1 * 4 + j] + in.z * m[2 * 4 + j] + m[12 + j];
}

void Matrix44::TransformPointProjective(const Vec3& v, Vec3& out) const
{
    const Vec3 in = v;
    const float w = in.x * m[3] + in.y * m[7] + in.z * m[11] + m[15];
    const float r = 1.0f / w;
    for (int j = 0; j < 3; ++j)
        out[j] = (in.x * m[0 * 4 + j] + in.y * m[1 * 4 + j] + in.z * m[2 * 4 + j] + m[12 + j]) * r;
}

Matrix44& Matrix44::SetFrustum(float left, float right, float bottom, float top, float nearZ, float farZ)
{
    const float rw = 1.0f / (right - left);
    const float rh = 1.0f / (top - bottom);
    const float rd = 1.0f / (farZ - nearZ);

    SetZero();
    m[0] = 2.0f * nearZ * rw;
    m[5] = 2.0f * nearZ * rh;
    m[8] = (right + left) * rw;
    m[9] = (top + bottom) * rh;
    // Together with m[14] this puts z = -nearZ at -1 and z = -farZ at 1 after the divide by w =
    // -z. For 1 and 3, m[10] = -2 and m[14] = -3, so z = -3 gives (6 - 3) / 3 = 1.
    m[10] = -(farZ + nearZ) * rd;
    m[11] = -1.0f;
    m[14] = -(2.0f * nearZ * farZ) * rd;
    return *this;
}

void Matrix44::SetPerspective(float fovRadians, float aspect, float nearZ, float farZ)
{
    const float xmax = static_cast<float>(std::tan(static_cast<double>(fovRadians) / 2.0) * nearZ);
    const float ymax = xmax / aspect;
    SetFrustum(-xmax, xmax, -ymax, ymax, nearZ, farZ);
}

Matrix44& Matrix44::Translate(const Vec3& v)
{
    for (int c = 0; c < 4; ++c)
        m[12 + c] += v.x * m[0 + c] + v.y * m[4 + c] + v.z * m[8 + c];
    return *this;
}

void Matrix44::Transpose()
{
    // Starting at r + 1 visits each pair once; a second swap would undo the first.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(m[r * 4 + c], m[c * 4 + r]);
}

Matrix44& Matrix44::InvertRigid()
{
    std::swap(m[1], m[4]);
    std::swap(m[2], m[8]);
    std::swap(m[6], m[9]);
    const Vec3 back = {-m[12], -m[13], -m[14]};
    // Translate adds to row 3, so it must be zero first, and the 3x3 must already be transposed:
    // the new translation is the negated old one taken through the inverse rotation.
    m[12] = m[13] = m[14] = 0.0f;
    return Translate(back);
}

void Matrix44::SetFromQuat(float x, float y, float z, float w, const Vec3& translation)
{
    // The quaternion must have unit length to give a pure rotation. For x = y = 0 and z = w =
    // 0.7071, zz and wz are about 1, so row 0 is about (0, -1, 0).
    const float x2 = x + x, y2 = y + y, z2 = z + z;
    const float xx = x * x2, yy = y * y2, zz = z * z2;
    const float xy = x * y2, xz = x * z2, yz = y * z2;
    const float wx = w * x2, wy = w * y2, wz = w * z2;

    m[0] = 1.0f - (yy + zz);
    m[1] = xy - wz;
    m[2] = xz + wy;
    m[3] = 0.0f;
    m[4] = xy + wz;
    m[5] = 1.0f - (xx + zz);
    m[6] = yz - wx;
    m[7] = 0.0f;
    m[8] = xz - wy;
    m[9] = yz + wx;
    m[10] = 1.0f - (xx + yy);
    m[11] = 0.0f;
    m[12] = translation.x;
    m[13] = translation.y;
    m[14] = translation.z;
    m[15] = 1.0f;
}
