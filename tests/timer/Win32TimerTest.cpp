/*
 * Runs Win32Timer on a clock whose readings the tests set by hand, then checks time, frame time
 * and frame count after each Update. The report and assertion functions the timer needs are
 * defined here: reports gather in reported, which is emptied before each test, and a failed
 * assertion prints its expression and aborts, which the death test looks for. A timer is given its
 * clock when made, then Init, then an Update for each new reading. One test uses the timer's own
 * default clock instead.
 */
#include "Kernel/source/Win32Timer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Common/Report.h"

namespace {

std::string reported;

}  // namespace

// The timer reaches the output device only through these; the test keeps what they print.
void ReportError(const char* format, ...) {
  // Longer messages are cut to 1023 characters.
  char buffer[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  reported += buffer;
}

void AssertFailed(const char* expression, const char* file, int line) {
  fprintf(stderr, "*** Assertion failed: %s / %s / %d\n", expression, file, line);
  abort();
}

void FatalError(const char* file, int line, const char* message) {
  fprintf(stderr, "*** Error %s/%d: %s\n", file, line, message);
  abort();
}

namespace {

// Each call reads the fields afresh, so a test moves time by assigning to them, even after the
// timer was made. At the default frequency one count is one microsecond.
class FakeClock final : public Clock {
 public:
  bool QueryFrequency(uint64_t* value) override {
    *value = frequency;
    // The frequency is filled in either way; only this result tells the timer to fall back on
    // milliseconds.
    return hasCounter;
  }
  uint64_t QueryCounter() override { return counter; }
  uint32_t Milliseconds() override { return milliseconds; }

  bool hasCounter = true;
  uint64_t frequency = 1000000;
  uint64_t counter = 0;
  uint32_t milliseconds = 0;
};

// Widening 0.001f gives 0.0010000000474974513, not 0.001. The exact comparisons below hold only
// with the same rounding.
constexpr double kMillisecond = static_cast<double>(0.001f);

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override { reported.clear(); }

  FakeClock clock;
};

TEST_F(TimerTest, ReadsAreZeroBeforeInitAndTheFirstUpdate) {
  Win32Timer timer(clock);
  EXPECT_EQ(timer.GetType(), 6);
  EXPECT_EQ(timer.GetVersion(), 1);
  EXPECT_EQ(timer.GetTime(), 0.0);
  EXPECT_EQ(timer.GetFrameTime(), 0.0);
  EXPECT_EQ(timer.GetFrameCount(), 0);

  ASSERT_TRUE(timer.Init());
  EXPECT_EQ(reported, "--- Performance Counter available\n");
  // The first reading can be anything: it becomes the zero point, so the time after it is still 0.
  clock.counter = 123456789;
  EXPECT_EQ(timer.Update(), 1);
  EXPECT_EQ(timer.GetTime(), 0.0);
  EXPECT_EQ(timer.GetFrameTime(), 0.0);

  clock.counter += 1000;
  EXPECT_EQ(timer.Update(), 2);
  EXPECT_EQ(timer.GetFrameTime(), 1000 * (1.0 / 1000000));
  EXPECT_EQ(timer.GetTime(), timer.GetFrameTime());
  EXPECT_TRUE(timer.Shutdown());
}

// The counter is read in units of its frequency halved until it is at most 2 MHz.
TEST_F(TimerTest, FastCountersAreHalvedToAtMostTwoMegahertz) {
  struct Case {
    uint64_t frequency;
    int shift;
    uint64_t halved;
  };
  // Halving drops the remainder, so 3579545 becomes 1789772 in one step. Exactly 2000000 is left
  // alone. 2^32 does not fit in 32 bits and needs 12 steps, since 11 still leave 2097152.
  const Case cases[] = {
      {3579545, 1, 1789772},
      {1193182, 0, 1193182},
      {10000000, 3, 1250000},
      {1000000000, 9, 1953125},
      {2000000, 0, 2000000},
      {0x100000000ull, 12, 1048576},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    clock.frequency = c.frequency;
    clock.counter = 0;
    Win32Timer timer(clock);
    timer.Init();
    timer.Update();
    // Less than one halved unit: the tick stands still.
    clock.counter = (uint64_t{1} << c.shift) - 1;
    timer.Update();
    EXPECT_EQ(timer.GetTime(), 0.0);
    // The tick stood at 0 after the last update, so this frame is exactly 1000 halved units long.
    clock.counter = uint64_t{1000} << c.shift;
    timer.Update();
    EXPECT_EQ(timer.GetFrameTime(), 1000 * (1.0 / static_cast<double>(c.halved)));
  }
}

TEST_F(TimerTest, CounterSequences) {
  struct Step {
    uint64_t counter;
    double time;       // in ticks of 1 us
    double frameTime;  // in ticks of 1 us
  };
  struct Case {
    const char* name;
    Step steps[4];
  };
  // The last case falls from 0x10000001, which is 268435457, to 0. Taken as a wrap, that is 2^32 -
  // 268435457 = 4026531839 ticks forward.
  const double farBack = 4294967296.0 - 268435457.0;
  // Each step gives the counter to set, then the total time and the frame time expected after the
  // update. In the first case 0xFFFFFFF6 is 10 short of 2^32 and the next reading is 5 past it,
  // hence 15.
  const Case cases[] = {
      // A 32-bit tick wrapping to a small value is a short frame, not a jump backwards.
      {"wrap", {{0xFFFFFFF6, 0, 0}, {0x100000005, 15, 15}, {0x100000010, 26, 11}, {0x100000010, 26, 11}}},
      // Stepping back a little changes nothing; the next frame counts from the lower tick.
      {"step back", {{5000, 0, 0}, {6000, 1000, 1000}, {5997, 1000, 1000}, {6997, 2000, 1000}}},
      // A standing counter keeps the last frame's values.
      {"standing", {{7, 0, 0}, {7, 0, 0}, {9, 2, 2}, {9, 2, 2}}},
      // A fall of 2^28 ticks or more counts as a wrap.
      {"far back", {{0x10000000, 0, 0}, {0x10000001, 1, 1}, {0, 1 + farBack, farBack}, {0, 1 + farBack, farBack}}},
  };
  const double tick = 1.0 / 1000000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Win32Timer timer(clock);
    timer.Init();
    int64_t frames = 0;
    for (const Step& step : c.steps) {
      clock.counter = step.counter;
      // The frame count rises on each update, even when the counter stands still or steps back.
      EXPECT_EQ(timer.Update(), ++frames);
      EXPECT_EQ(timer.GetFrameCount(), frames);
      EXPECT_NEAR(timer.GetTime(), step.time * tick, 1e-9);
      EXPECT_NEAR(timer.GetFrameTime(), step.frameTime * tick, 1e-9);
    }
  }
}

TEST_F(TimerTest, MillisecondClockGivesUptimeAndSurvivesItsWrap) {
  clock.hasCounter = false;
  // 16 ms before the 32-bit clock wraps.
  clock.milliseconds = 0xFFFFFFF0u;
  Win32Timer timer(clock);
  ASSERT_TRUE(timer.Init());
  EXPECT_EQ(reported, "--- No Performance Counter available\n");

  EXPECT_EQ(timer.Update(), 1);
  // Without the counter the first reading is not taken as zero: the time is the whole clock value,
  // 4294967280 ms, while the frame time still starts at 0.
  EXPECT_EQ(timer.GetTime(), 4294967280.0 * 0.0010000000474974513);
  EXPECT_EQ(timer.GetFrameTime(), 0.0);

  clock.milliseconds = 0xFFFFFFFAu;
  EXPECT_EQ(timer.Update(), 2);
  EXPECT_EQ(timer.GetTime(), 4294967290.0 * kMillisecond);
  EXPECT_NEAR(timer.GetFrameTime(), 10 * kMillisecond, 1e-6);

  clock.milliseconds = 6;  // wrapped after 2^32 ms
  EXPECT_EQ(timer.Update(), 3);
  // The reading of 6 continues as 2^32 + 6 = 4294967302 ms, which is 12 ms after 4294967290.
  EXPECT_EQ(timer.GetTime(), 4294967302.0 * kMillisecond);
  EXPECT_NEAR(timer.GetFrameTime(), 12 * kMillisecond, 1e-6);

  EXPECT_EQ(timer.Update(), 4);  // clock unchanged
  // This differs from the counter, where a standing reading keeps the last frame time.
  EXPECT_EQ(timer.GetFrameTime(), 0.0);
}

TEST_F(TimerTest, ResetStartsOver) {
  Win32Timer timer(clock);
  timer.Init();
  clock.counter = 100;
  timer.Update();
  clock.counter = 300;
  timer.Update();
  ASSERT_GT(timer.GetTime(), 0.0);

  timer.Reset();
  EXPECT_EQ(timer.GetTime(), 0.0);
  EXPECT_EQ(timer.GetFrameTime(), 0.0);
  EXPECT_EQ(timer.GetFrameCount(), 0);
  // The first update after Reset takes 400 as the new zero point, with no second Init, so 450 then
  // reads as 50 microseconds.
  clock.counter = 400;
  timer.Update();
  EXPECT_EQ(timer.GetTime(), 0.0);
  clock.counter = 450;
  timer.Update();
  EXPECT_NEAR(timer.GetTime(), 50e-6, 1e-12);
}

TEST_F(TimerTest, SystemClockAdvances) {
  Win32Timer timer;
  ASSERT_TRUE(timer.Init());
  EXPECT_EQ(reported, "--- Performance Counter available\n");
  timer.Update();
  double last = 0;
  for (int i = 0; i < 100; ++i) {
    timer.Update();
    // The real clock may not move between two updates, so equal times are allowed.
    EXPECT_GE(timer.GetTime(), last);
    EXPECT_GE(timer.GetFrameTime(), 0.0);
    last = timer.GetTime();
  }
  // One update before the loop and 100 inside it.
  EXPECT_EQ(timer.GetFrameCount(), 101);
  // Time runs from the first update, not from system start, so it stays small here.
  EXPECT_LT(timer.GetTime(), 10.0);
}

using TimerDeathTest = TimerTest;

TEST_F(TimerDeathTest, InitTwiceAndShutdownWithoutInitAreAssertions) {
  Win32Timer timer(clock);
  // EXPECT_DEATH runs its statement in a child process, so this timer is still not initialised and
  // the Init below succeeds. The pattern is matched against what AssertFailed prints to stderr.
  EXPECT_DEATH(timer.Shutdown(), "init==true");
  timer.Init();
  EXPECT_DEATH(timer.Init(), "init==false");
}

}  // namespace
