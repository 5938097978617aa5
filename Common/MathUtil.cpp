/*
 * Computes integer logs and powers of two, rounding, trigonometry and approximate square roots,
 * the last built on a reciprocal root guessed from the float's bits.
 */
#include "Common/MathUtil.h"

#include <cmath>
#include <cstring>

uint32_t NextPowerOfTwo(uint32_t n)
{
    if (n == 0 || n > 65536u)
        return 0;
    uint32_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

int32_t IntLog2(uint32_t n)
{
    int32_t log = 0;
    while (n >>= 1)
        ++log;
    return log;
}

// Halves go upward, so 2.5 gives 3 and -2.5 gives -2.
float RoundFloat(float x)
{
    return std::floor(x + 0.5f);
}

float FabsFloat(float x)
{
    return std::fabs(x);
}

float SinFloat(float radians)
{
    return static_cast<float>(std::sin(static_cast<double>(radians)));
}

float CosFloat(float radians)
{
    return static_cast<float>(std::cos(static_cast<double>(radians)));
}

namespace {

uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

float FastInvSqrt(float x)
{
    const uint32_t i = FloatBits(x);
    // Subtracting the bits and halving roughly negates and halves the exponent, which is a first
    // guess at 1 / sqrt(x).
    long double y = BitsFloat((0xBE6EB508u - i) >> 1);
    // Taking one from the exponent field halves a normal x, so h is x / 2, as the Newton steps
    // below need.
    const long double h = BitsFloat(i - 0x00800000u);
    for (int step = 0; step < 3; ++step)
        y = y * (1.5L - h * y * y);
    return static_cast<float>(y);
}

float FastSqrt(float x)
{
    if (x == 0.0f)
        return 0.0f;
    return x * FastInvSqrt(x);
}
