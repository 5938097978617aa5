#pragma once

#include <cstdint>

#include "Platform/DisplayBackend.h"

// A screen mode; hz 0 means the display's default refresh rate.
struct DisplayMode {
  int32_t width = 640;
  int32_t height = 480;
  int32_t bits = 16;
  int32_t hz = 0;
};

// The screen under the main window: switches it into a full-screen mode with fallbacks,
// keeps the desktop's mode and gamma ramp and puts them back, and sets the hardware gamma
// ramp. The window is the one named by wnd_handle.
class Win32Display {
 public:
  explicit Win32Display(DisplayBackend& backend = SdlDisplay());
  ~Win32Display();

  void SetDisplayMode(const DisplayMode& mode);
  // True when the hardware took the ramp; v_hardwareGamma tells the renderer.
  bool SetGamma(float gamma, float factor);
  void SaveDesktop();
  void RestoreGamma();
  void RestoreDesktop();

  // The ramp for gamma and an overbright factor: the same 256 entries for each channel.
  static void BuildGammaRamp(float gamma, float factor, GammaRamp ramp);

  Win32Display(const Win32Display&) = delete;
  Win32Display& operator=(const Win32Display&) = delete;

  GammaRamp savedRamp;
  DisplayMode desktop;
  DisplayMode previous;
  DisplayMode current;

 private:
  int ChangeMode(uint32_t window, int fields, const DisplayMode& mode);
  void ReportFailure(int result, const DisplayMode& mode);
  void WatchForAbort();
  static void RestoreOnAbort();

  DisplayBackend* backend;
  // What an abnormal end must put back, and on which window.
  bool gammaChanged = false;
  bool modeChanged = false;
  uint32_t changedWindow = 0;
};
