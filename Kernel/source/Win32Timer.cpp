/*
 * Turns clock readings into seconds. Init picks the high-resolution counter or the millisecond
 * tick and sets the matching scale, so it must run before Update. A frameCount of zero makes the
 * next update take a starting tick instead of measuring a step.
 */
#include "Kernel/source/Win32Timer.h"

#include "Common/Report.h"

namespace {

constexpr uint64_t kMaxCounterFrequency = 2000000;
// A tick this far below the previous one means the 32-bit tick wrapped around.
constexpr uint32_t kWrapDistance = 1u << 28;
constexpr int kMaxSameTimeUpdates = 100000;

}  // namespace

Win32Timer::Win32Timer(Clock& clock)
    : init(false),
      time(0),
      previousTime(0),
      frameTime(0),
      frameCount(0),
      secondsPerTick(0),
      shift(0),
      useCounter(false),
      lastTick(0),
      sameTimeCount(0),
      clock(clock),
      lastMilliseconds(0),
      milliseconds(0) {}

bool Win32Timer::Init() {
  TES_ASSERT(init==false);  // spelled as the message shows it
  uint64_t frequency = 0;
  if (!clock.QueryFrequency(&frequency) || frequency == 0) {
    ReportError("--- No Performance Counter available\n");
    secondsPerTick = static_cast<double>(0.001f);
    useCounter = false;
  } else {
    ReportError("--- Performance Counter available\n");
    useCounter = true;
    shift = 0;
    // Halves the frequency until it fits: 10,000,000 becomes 1,250,000 with shift 3, so one tick
    // is 0.8 microseconds and the 32-bit tick wraps after about 57 minutes.
    while (frequency > kMaxCounterFrequency) {
      frequency >>= 1;
      ++shift;
    }
    secondsPerTick = 1.0 / static_cast<double>(frequency);
  }
  init = true;
  return true;
}

bool Win32Timer::Shutdown() {
  TES_ASSERT(init==true);
  init = false;
  return true;
}

// Keeps the source and scale chosen by Init.
void Win32Timer::Reset() {
  time = 0;
  previousTime = 0;
  frameTime = 0;
  frameCount = 0;
  lastTick = 0;
  lastMilliseconds = 0;
  milliseconds = 0;
}

int64_t Win32Timer::Update() {
  if (useCounter) {
    UpdateFromCounter();
  } else {
    UpdateFromMilliseconds();
  }
  return ++frameCount;
}

void Win32Timer::UpdateFromCounter() {
  const uint32_t tick = static_cast<uint32_t>(clock.QueryCounter() >> shift);
  if (frameCount == 0) {
    lastTick = tick;
    return;
  }
  const uint32_t elapsed = tick - lastTick;  // modulo 2^32
  // From 0xFFFFFFF0 to 0x10 the distance back is 0xFFFFFFE0, so it is a wrap and elapsed is 0x20.
  // A step back by 5 gives a distance of 5 and is no wrap.
  const bool wrapped = lastTick - tick >= kWrapDistance;
  if (tick > lastTick || (tick < lastTick && wrapped)) {
    frameTime = static_cast<double>(elapsed) * secondsPerTick;
    time += frameTime;
    lastTick = tick;
    // Equality means the step was too small to change the double.
    if (time == previousTime) {
      if (++sameTimeCount > kMaxSameTimeUpdates) {
        time += 1.0;
        sameTimeCount = 0;
      }
    } else {
      sameTimeCount = 0;
    }
    previousTime = time;
  } else {
    lastTick = tick;  // the counter stood still or stepped back a little
  }
}

void Win32Timer::UpdateFromMilliseconds() {
  const uint32_t now = clock.Milliseconds();
  if (frameCount == 0) {
    milliseconds = now;
    lastMilliseconds = now;
    // Starts at the clock's own reading, so 5000 ms gives about 5 seconds, while the counter path
    // adds up from zero.
    time = static_cast<double>(milliseconds) * secondsPerTick;
    previousTime = time;
    frameTime = 0;
    return;
  }
  // Counted as a 64-bit total so the 32-bit tick's wrap does not send the time backwards.
  milliseconds += static_cast<uint32_t>(now - lastMilliseconds);
  lastMilliseconds = now;
  previousTime = time;
  time = static_cast<double>(milliseconds) * secondsPerTick;
  frameTime = time - previousTime;
}
