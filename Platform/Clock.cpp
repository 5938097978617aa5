/*
 * Serves the monotonic clock as a nanosecond counter and as a 32-bit millisecond tick, from one
 * object built on first use.
 */
#include "Platform/Clock.h"

#include <ctime>

namespace {

class MonotonicClock final : public Clock {
 public:
  bool QueryFrequency(uint64_t* frequency) override {
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
    *frequency = kNanosecondsPerSecond;
    return true;
  }

  uint64_t QueryCounter() override {
    timespec now = Read(CLOCK_MONOTONIC);
    // Widened before the multiplication, since five seconds in nanoseconds already exceed 32 bits.
    return static_cast<uint64_t>(now.tv_sec) * kNanosecondsPerSecond +
           static_cast<uint64_t>(now.tv_nsec);
  }

  uint32_t Milliseconds() override {
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) now = Read(CLOCK_REALTIME);
    uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                  static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // Keeps the low 32 bits, so the tick returns to 0 after about 49.7 days.
    return static_cast<uint32_t>(ms);
  }

 private:
  static constexpr uint64_t kNanosecondsPerSecond = 1000000000u;

  static timespec Read(clockid_t id) {
    timespec now{};
    clock_gettime(id, &now);
    return now;
  }
};

}  // namespace

Clock& SystemClock() {
  static MonotonicClock clock;
  return clock;
}
