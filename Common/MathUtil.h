#ifndef TES_COMMON_MATHUTIL_H
#define TES_COMMON_MATHUTIL_H

#include <cstdint>
#include <xmmintrin.h>

// Scalar helpers shared by every module. All arithmetic is on 32-bit floats.

// Nearest integer, ties to even, under the default rounding mode. NaN and values
// outside the int32 range give INT_MIN (0x80000000), as the processor's conversion does.
inline int32_t FloatToInt(float x)
{
    return _mm_cvtss_si32(_mm_set_ss(x));
}

// a when a >= b, else b: the first argument wins on equality.
inline float FloatMax(float a, float b)
{
    return a >= b ? a : b;
}

// a when a <= b, else b: the first argument wins on equality.
inline float FloatMin(float a, float b)
{
    return a <= b ? a : b;
}

// Smallest power of two >= n for 1..65536; 0 for 0 and for anything above 65536.
uint32_t NextPowerOfTwo(uint32_t n);

// floor(log2 n); 0 for 0 and 1.
int32_t IntLog2(uint32_t n);

// floor(x + 0.5).
float RoundFloat(float x);

float FabsFloat(float x);
float SinFloat(float radians);
float CosFloat(float radians);

// Approximate 1 / sqrt(x) for positive normal x; undefined for 0, negatives,
// infinities and denormals.
float FastInvSqrt(float x);

// x * FastInvSqrt(x); exactly 0 for 0.
float FastSqrt(float x);

#endif
