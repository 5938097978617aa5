#pragma once

#include <cstdint>

// The screen: its desktop mode, mode changes for a full-screen window, and the hardware
// gamma ramp. The window is named by its SDL window id; a window that does not exist has no
// device context.

enum { GAMMA_RAMP_SIZE = 256 };
typedef uint16_t GammaRamp[3][GAMMA_RAMP_SIZE];

// The fields of a mode change that are present.
enum DisplayFields {
  DM_BITSPERPEL = 1,
  DM_PELSWIDTH = 2,
  DM_PELSHEIGHT = 4,
  DM_DISPLAYFREQUENCY = 8,
};

struct DisplaySettings {
  int fields;  // DisplayFields
  int bits;
  int width;
  int height;
  int hz;
};

// Results of a mode change.
enum DisplayChangeResult {
  DISP_CHANGE_SUCCESSFUL = 0,
  DISP_CHANGE_RESTART = 1,
  DISP_CHANGE_FAILED = -1,
  DISP_CHANGE_BADMODE = -2,
};

struct DesktopMode {
  int width;
  int height;
  int bits;
  int hz;
};

class DisplayBackend {
 public:
  virtual DesktopMode GetDesktopMode() = 0;
  // The ramp the desktop has before the program changes it.
  virtual void GetDesktopGammaRamp(GammaRamp ramp) = 0;
  virtual bool HasDeviceContext(uint32_t window) = 0;
  // True when the hardware took the ramp.
  virtual bool SetGammaRamp(uint32_t window, const GammaRamp ramp) = 0;
  // A temporary full-screen change of the window's display; null settings return the screen
  // to its desktop mode.
  virtual int ChangeDisplaySettings(uint32_t window, const DisplaySettings* settings) = 0;
  // The vertical refresh rate the window's display reports; 0 when unknown.
  virtual int GetRefreshRate(uint32_t window) = 0;

 protected:
  ~DisplayBackend() = default;
};

// The backend over SDL.
DisplayBackend& SdlDisplay();

// Run when the process ends abnormally (abort), so that a changed display mode or gamma ramp
// does not outlive it. Null removes it.
void SetEmergencyRestore(void (*restore)());
