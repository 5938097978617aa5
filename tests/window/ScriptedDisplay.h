/*
 * Stands in for the real screen behind the display code. Tests set the public fields to choose its
 * answers, and afterwards read back the masks, ramp and counters it recorded. Nothing resets
 * between calls, so answers are consumed in order over the object's whole life.
 */
#pragma once

#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/DisplayBackend.h"

// A screen whose answers to mode changes are scripted; it records what it was asked.
class ScriptedDisplay final : public DisplayBackend {
 public:
  DesktopMode GetDesktopMode() override { return desktop; }
  void GetDesktopGammaRamp(GammaRamp ramp) override {
    for (int i = 0; i < GAMMA_RAMP_SIZE; ++i) ramp[0][i] = ramp[1][i] = ramp[2][i] = i << 8;
  }
  bool HasDeviceContext(uint32_t window) override { return window != 0 && deviceContext; }
  bool SetGammaRamp(uint32_t, const GammaRamp ramp) override {
    ++gammaCalls;
    memcpy(lastRamp, ramp, sizeof(GammaRamp));
    if (logToStderr) fprintf(stderr, "ramp[100]=%d\n", ramp[0][100]);
    return acceptGamma;
  }
  int ChangeDisplaySettings(uint32_t, const DisplaySettings* settings) override {
    // Null settings mean a return to the desktop mode; they are counted apart and use up no
    // scripted answer.
    if (settings == nullptr) {
      ++restores;
      if (logToStderr) fprintf(stderr, "desktop mode back\n");
      return DISP_CHANGE_SUCCESSFUL;
    }
    asked.push_back(settings->fields);
    size_t attempt = asked.size() - 1;
    // With answers {-2, 0}, the third attempt and later ones succeed.
    return attempt < answers.size() ? answers[attempt] : DISP_CHANGE_SUCCESSFUL;
  }
  int GetRefreshRate(uint32_t) override { return refresh; }

  DesktopMode desktop = {1024, 768, 32, 60};
  std::vector<int> answers;
  std::vector<int> asked;
  bool deviceContext = true;
  bool acceptGamma = true;
  bool logToStderr = false;
  int refresh = 75;
  int gammaCalls = 0;
  int restores = 0;
  GammaRamp lastRamp = {};
};
