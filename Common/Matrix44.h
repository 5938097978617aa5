#ifndef TES_COMMON_MATRIX44_H
#define TES_COMMON_MATRIX44_H

#include "Common/EulerAngles.h"
#include "Common/Vec3.h"

// 4x4 float matrix, element (row r, column c) at m[r*4 + c]. Points are row vectors
// (p' = p * M): the upper 3x3 is the rotation, elements 12-14 the translation. Read
// column by column the sixteen floats are the OpenGL matrix. Construction leaves the
// elements undefined.
class Matrix44
{
public:
    float m[16];

    Matrix44& Set(const float values[16]);
    float GetElement(int row, int col) const { return m[row * 4 + col]; }
    Matrix44& SetIdentity();
    Matrix44& SetZero();
    Matrix44& SetScale(float s);

    // Multiplies rows 0 to 2 (all four columns) by s, or each row by its own factor.
    Matrix44& Scale(float s);
    Matrix44& Scale(float sx, float sy, float sz);

    // Rotation by radians about axis, no translation. An axis other than exactly x, y or z
    // is normalised in place (approximately), changing the caller's vector.
    void SetRotation(float radians, Vec3& axis);

    // Rz(a[0]) * Rx(a[1]) * Ry(a[2]), no translation.
    void SetFromAngles(const EulerAngles& a);

    // this = b * a: a point times this goes through b first, then a (the OpenGL a * b).
    // this may be a or b.
    void Multiply(const Matrix44& a, const Matrix44& b);

    // As Multiply for columns 0 to 2; column 3 becomes (0, 0, 0, 1). this may be a or b.
    Matrix44& MultiplyAffine(const Matrix44& a, const Matrix44& b);

    // In all four transforms out may be v.
    void TransformVector(const Vec3& v, Vec3& out) const;
    void TransformVectorTransposed(const Vec3& v, Vec3& out) const;
    void TransformPoint(const Vec3& v, Vec3& out) const;
    // Divides by w; w must not be 0.
    void TransformPointProjective(const Vec3& v, Vec3& out) const;

    Matrix44& SetFrustum(float left, float right, float bottom, float top, float nearZ, float farZ);

    // Horizontal field of view; aspect is width / height.
    void SetPerspective(float fovRadians, float aspect, float nearZ, float farZ);

    // Row 3 += v.x row 0 + v.y row 1 + v.z row 2: a translation applied before this matrix.
    Matrix44& Translate(const Vec3& v);
    void Transpose();

    // Inverse of an orthonormal rotation plus translation with last column (0, 0, 0, 1).
    Matrix44& InvertRigid();

    // Rotation from the quaternion as given (not normalised), plus the translation.
    void SetFromQuat(float x, float y, float z, float w, const Vec3& translation);
};

static_assert(sizeof(Matrix44) == 64, "Matrix44 is sixteen contiguous floats");

#endif
