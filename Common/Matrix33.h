#ifndef TES_COMMON_MATRIX33_H
#define TES_COMMON_MATRIX33_H

#include "Common/Vec3.h"

class Matrix44;

// 3x3 float matrix, element (row r, column c) at m[r*3 + c]; vectors are rows (v' = v * M).
// Construction leaves the elements undefined.
class Matrix33
{
public:
    float m[9];

    Matrix33& Set(const float values[9]);
    void SetElement(int row, int col, float v) { m[row * 3 + col] = v; }
    float GetElement(int row, int col) const { return m[row * 3 + col]; }
    Matrix33& FromMatrix44(const Matrix44& other);
    Matrix33& SetIdentity();
    Matrix33& SetZero();
    void Add(const Matrix33& a, const Matrix33& b);
    void Sub(const Matrix33& a, const Matrix33& b);
    Matrix33& SetDiagonal(const Vec3& d);
    Matrix33& SetScale(float s);

    // Rotation by radians about axis. An axis other than exactly x, y or z is
    // normalised in place (approximately), changing the caller's vector.
    void SetRotation(float radians, Vec3& axis);

    // Rotation taking unit vector from onto unit vector to; they must not be parallel.
    void SetRotationFromTo(const Vec3& from, const Vec3& to);

    // this = a * b. this may be a or b.
    void Multiply(const Matrix33& a, const Matrix33& b);

    // out = v * M; out may be v.
    void Transform(const Vec3& v, Vec3& out) const;

    // out = M * v; out may be v.
    void TransformTransposed(const Vec3& v, Vec3& out) const;

    void Transpose();
    void SwapRows(int i, int j);
    void SetRow(int i, float x, float y, float z);
    void SetRow(int i, const Vec3& v) { SetRow(i, v.x, v.y, v.z); }
    void SetColumn(int i, float x, float y, float z);
    void SetColumn(int i, const Vec3& v) { SetColumn(i, v.x, v.y, v.z); }
};

static_assert(sizeof(Matrix33) == 36, "Matrix33 is nine contiguous floats");

#endif
