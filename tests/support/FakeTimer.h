/*
 * Hands back the time and frame time a test has stored in the fields; Update raises the frame
 * count alone, so time stands still until the test changes it.
 */
#pragma once

#include <cstdint>

#include "Common/TesITimer.h"

// A clock the test sets; Update counts frames.
class FakeTimer final : public TesITimer {
 public:
  int GetVersion() override { return 1; }
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  double GetTime() override { return time; }
  double GetFrameTime() override { return frameTime; }
  int64_t GetFrameCount() override { return frameCount; }
  void Reset() override {}
  int64_t Update() override { return ++frameCount; }

  double time = 0;
  double frameTime = 0;
  int64_t frameCount = 0;
};
