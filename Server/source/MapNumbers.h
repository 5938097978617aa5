#pragma once

#include <cmath>
#include <cstdint>

// Conversions of numbers that come from map files (and so may be anything a float can hold)
// into the integers the server computes with. Converting a float outside the integer's range
// is undefined, so every one is brought into range first.

// The integer part (toward zero) of x, clamped to [lo, hi]; NaN gives 0.
inline int32_t TruncateClamped(double x, int32_t lo, int32_t hi) {
  if (std::isnan(x)) return 0;
  if (x <= lo) return lo;
  if (x >= hi) return hi;
  return static_cast<int32_t>(x);
}

// The low 16 bits of the integer part of x, as the command angles wrap: x is first brought
// into (-65536, 65536) by whole turns, which leaves the low 16 bits as they were.
inline uint16_t WrapToUint16(double x) {
  if (!std::isfinite(x)) return 0;
  const double reduced = std::fmod(x, 65536.0);
  return static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(reduced)));
}

inline int16_t WrapToInt16(double x) { return static_cast<int16_t>(WrapToUint16(x)); }

// Whole seconds that a map may give for a wait or a random spread: enough for any map, and
// small enough that their milliseconds fit an int32.
const int32_t kMaxMapSeconds = 2000000;
