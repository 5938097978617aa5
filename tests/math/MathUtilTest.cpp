/*
 * Checks the small numeric helpers at the points where implementations tend to differ: ties,
 * signed zeros, NaN, and the edges of the integer and float ranges. Exact helpers are compared
 * with tables of inputs and results. The fast roots are compared with double-precision values
 * within a relative tolerance.
 */
#include "Common/MathUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

struct FloatToIntCase
{
    float in;
    int32_t out;
};

// Ties go to the even neighbour, so 1.5 and 2.5 both give 2. The input 0.49999997 guards against
// adding 0.5 and truncating: that sum rounds to 1.0 in float and would give 1.
TEST(FloatToInt, RoundsToNearestWithTiesToEven)
{
    const FloatToIntCase cases[] = {
        {0.0f, 0},          {-0.0f, 0},         {0.5f, 0},          {1.5f, 2},          {2.5f, 2},
        {3.5f, 4},          {-0.5f, 0},         {-1.5f, -2},        {-2.5f, -2},        {-3.5f, -4},
        {2.4999998f, 2},    {2.5000002f, 3},    {-2.5000002f, -3},  {0.49999997f, 0},   {-0.7f, -1},
        {1e9f, 1000000000}, {-1e9f, -1000000000},
        {2147483520.0f, 2147483520},  // the largest float below 2^31
        {-2147483648.0f, INT_MIN},    // -2^31 itself is in range
    };
    for (const FloatToIntCase& c : cases)
        EXPECT_EQ(FloatToInt(c.in), c.out) << "x = " << c.in;
}

// INT_MIN is also the proper result for -2^31, so a caller cannot tell that input from a failed
// conversion by the result alone.
TEST(FloatToInt, OutOfRangeAndNaNGiveIntMin)
{
    const float cases[] = {
        2147483648.0f,   // 2^31
        -2147483904.0f,  // the next float below -2^31
        1e20f,
        -1e20f,
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
        -std::numeric_limits<float>::quiet_NaN(),
    };
    for (float x : cases)
        EXPECT_EQ(FloatToInt(x), INT_MIN) << "x = " << x;
}

TEST(FloatMinMax, FirstArgumentWinsOnEquality)
{
    EXPECT_EQ(FloatMax(1.0f, 2.0f), 2.0f);
    EXPECT_EQ(FloatMax(2.0f, 1.0f), 2.0f);
    EXPECT_EQ(FloatMin(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(FloatMin(2.0f, 1.0f), 1.0f);

    // The two zeros compare equal, so the sign bit is the one thing that shows which argument came
    // back.
    EXPECT_TRUE(std::signbit(FloatMax(-0.0f, 0.0f)));
    EXPECT_FALSE(std::signbit(FloatMax(0.0f, -0.0f)));
    EXPECT_TRUE(std::signbit(FloatMin(-0.0f, 0.0f)));
    EXPECT_FALSE(std::signbit(FloatMin(0.0f, -0.0f)));
}

// Powers of two map to themselves. Above 65536 the result is 0, so a caller with larger sizes has
// to check for it.
TEST(NextPowerOfTwo, Table)
{
    const uint32_t cases[][2] = {{0, 0},         {1, 1},         {2, 2},         {3, 4},
                                 {4, 4},         {5, 8},         {1000, 1024},   {32769, 65536},
                                 {65536, 65536}, {65537, 0},     {0x80000000u, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << "n = " << c[0];
}

// The logarithm is rounded down, so 1023 gives 9 and 1024 gives 10. Zero gives 0, the same as one.
TEST(IntLog2, Table)
{
    const uint32_t cases[][2] = {{0, 0},   {1, 0},     {2, 1},      {3, 1},           {1023, 9},
                                 {1024, 10}, {1025, 10}, {65536, 16}, {0xFFFFFFFFu, 31}, {0x80000000u, 31}};
    for (const auto& c : cases)
        EXPECT_EQ(IntLog2(c[0]), static_cast<int32_t>(c[1])) << "n = " << c[0];
}

// Unlike FloatToInt, ties go towards positive infinity: 2.5 gives 3 here and 2 there.
TEST(RoundFloat, RoundsHalvesUp)
{
    const float cases[][2] = {{2.5f, 3.0f}, {-2.5f, -2.0f}, {-0.5f, 0.0f}, {1.4f, 1.0f}, {-1.6f, -2.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundFloat(c[0]), c[1]) << "x = " << c[0];
}

TEST(FabsFloat, ClearsTheSign)
{
    EXPECT_EQ(FabsFloat(-3.25f), 3.25f);
    // An equality check would accept -0.0 as well, so the sign bit is tested.
    EXPECT_FALSE(std::signbit(FabsFloat(-0.0f)));
}

TEST(FastInvSqrt, FourGivesAHalf)
{
    // The tolerance of 5e-8 admits only 0.5 itself and the float just below it.
    EXPECT_NEAR(FastInvSqrt(4.0f), 0.5f, 0.5f * 1e-7f);
}

// Both exponent parities and the whole normal range: the start value and the halving
// of x by the exponent field must hold everywhere.
TEST(FastInvSqrt, CloseToTheExactValueOverTheNormalRange)
{
    // The fixed seed repeats the same inputs on each run, so a failing x can be reproduced.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    // Half of 2^-125 is 2^-126, the smallest normal float, so x / 2 is still normal at the low
    // end.
    for (int e = -125; e <= 127; ++e)
    {
        for (int k = 0; k < 4; ++k)
        {
            const float x = std::ldexp(k == 0 ? 1.0f : mantissa(rng), e);
            const double exact = 1.0 / std::sqrt(static_cast<double>(x));
            EXPECT_NEAR(FastInvSqrt(x) / exact, 1.0, 2e-7) << "x = " << x;
        }
    }
}

TEST(FastSqrt, ZeroIsExactAndOthersAreClose)
{
    // Zero is checked apart from the others because the ratio used for them would be 0 / 0.
    EXPECT_EQ(FastSqrt(0.0f), 0.0f);
    EXPECT_EQ(FastSqrt(-0.0f), 0.0f);
    const float cases[] = {1.0f, 2.0f, 16.0f, 1e-20f, 12345.678f, 3e38f};
    for (float x : cases)
        EXPECT_NEAR(FastSqrt(x) / std::sqrt(static_cast<double>(x)), 1.0, 2e-7) << "x = " << x;
}

}  // namespace
