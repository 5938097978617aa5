#pragma once

#include <cstdint>

#include "Common/TesITimer.h"
#include "Platform/Clock.h"

// The timer module over the high-resolution counter, or the millisecond tick when the
// platform has no counter.
class Win32Timer final : public TesITimer {
 public:
  explicit Win32Timer(Clock& clock = SystemClock());

  int GetVersion() override { return 1; }
  bool Init() override;
  bool Shutdown() override;
  double GetTime() override { return time; }
  double GetFrameTime() override { return frameTime; }
  int64_t GetFrameCount() override { return frameCount; }
  void Reset() override;
  int64_t Update() override;

 private:
  void UpdateFromCounter();
  void UpdateFromMilliseconds();

  bool init;
  double time;
  double previousTime;
  double frameTime;
  int64_t frameCount;
  double secondsPerTick;
  int shift;
  bool useCounter;
  uint32_t lastTick;
  int sameTimeCount;

  Clock& clock;
  // Millisecond path: the tick of the previous update and the ticks counted past its wraps.
  uint32_t lastMilliseconds;
  uint64_t milliseconds;
};
