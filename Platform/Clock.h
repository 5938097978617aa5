#pragma once

#include <cstdint>

// The platform's clocks as the timer sees them: a high-resolution counter with its
// frequency, and a millisecond tick for when there is no counter. Tests pass their own.
class Clock {
 public:
  // Ticks per second of the counter; false when the platform has no counter.
  virtual bool QueryFrequency(uint64_t* frequency) = 0;
  virtual uint64_t QueryCounter() = 0;
  // Milliseconds since an arbitrary start, wrapping after 2^32.
  virtual uint32_t Milliseconds() = 0;

 protected:
  ~Clock() = default;
};

// The process's clock over the monotonic system clock (nanosecond counter).
Clock& SystemClock();
