/*
 * Switches the screen mode and gamma ramp through a DisplayBackend and puts both back. SaveDesktop
 * has to run first, because RestoreGamma, RestoreDesktop's record of the current mode and the
 * abort path rely on what it stored. A successful SetDisplayMode or SetGamma marks what changed
 * and installs the emergency hook, and the matching restore clears the mark.
 */
#include "Tessaro/Win32Display.h"

#include <cmath>

#include "Common/MathUtil.h"
#include "Common/Report.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesIVarSystem.h"
#include "Kernel/include/Modules.h"
#include "Tessaro/DisplayVariables.h"

namespace {

// The hook takes no argument, so it finds its display here: the last one that changed the mode or
// the gamma.
Win32Display* watchedDisplay = nullptr;

uint32_t MainWindow() { return static_cast<uint32_t>(wnd_handle.intValue); }

}  // namespace

Win32Display::Win32Display(DisplayBackend& backend) : savedRamp(), backend(&backend) {}

// Removes the hook only if it still points at this display. The screen itself is not restored
// here.
Win32Display::~Win32Display() {
  if (watchedDisplay == this) {
    watchedDisplay = nullptr;
    SetEmergencyRestore(nullptr);
  }
}

void Win32Display::SaveDesktop() {
  DesktopMode mode = backend->GetDesktopMode();
  // The rate is stored as 0, the display's default.
  desktop = DisplayMode{mode.width, mode.height, mode.bits, 0};
  previous = desktop;
  current = desktop;
  backend->GetDesktopGammaRamp(savedRamp);
}

int Win32Display::ChangeMode(uint32_t window, int fields, const DisplayMode& mode) {
  DisplaySettings settings = {fields, mode.bits, mode.width, mode.height, mode.hz};
  return backend->ChangeDisplaySettings(window, &settings);
}

void Win32Display::SetDisplayMode(const DisplayMode& mode) {
  out->Print("--- Setting display\n");
  uint32_t window = MainWindow();
  const int whole = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  // For 800x600x32 at 85 Hz the tries are all four fields, then the same without the rate, then
  // depth alone followed by size. With hz 0 the first try already omits the rate.
  int result = ChangeMode(window, mode.hz != 0 ? whole | DM_DISPLAYFREQUENCY : whole, mode);
  if (result != DISP_CHANGE_SUCCESSFUL && mode.hz != 0) result = ChangeMode(window, whole, mode);
  if (result != DISP_CHANGE_SUCCESSFUL) {
    out->Print("--- Trying with separate changes to bitdepth and resolution\n");
    result = ChangeMode(window, DM_BITSPERPEL, mode);
    if (result == DISP_CHANGE_SUCCESSFUL) {
      result = ChangeMode(window, DM_PELSWIDTH | DM_PELSHEIGHT, mode);
    }
  }
  if (result != DISP_CHANGE_SUCCESSFUL) {
    ReportFailure(result, mode);
    return;
  }

  modeChanged = true;
  // Remembered separately so that the abort path does not depend on wnd_handle.
  changedWindow = window;
  WatchForAbort();
  previous = current;
  current = mode;
  vars->SetInt("v_width", mode.width, 0);
  vars->SetInt("v_height", mode.height, 0);
  vars->SetInt("v_bpp", mode.bits, 0);
  // The requested rate may have been dropped by a fallback, so the actual one is read back.
  if (backend->HasDeviceContext(window)) {
    current.hz = backend->GetRefreshRate(window);
  } else {
    ReportError("Error getting dc\n");
    current.hz = 0;
  }
  vars->SetInt("v_hz", current.hz, 0);
  out->Print("--- video mode %dx%dx%d at %d Hz set\n", current.width, current.height,
             current.bits, current.hz);
}

void Win32Display::ReportFailure(int result, const DisplayMode& mode) {
  long width = mode.width, height = mode.height, bits = mode.bits;
  switch (result) {
    case DISP_CHANGE_RESTART:
      ReportError("You must change your video mode to %ldx%ldx%ld-bit color and then restart\n",
                  width, height, bits);
      break;
    case DISP_CHANGE_BADMODE:
      ReportError("The video mode %ldx%ldx%ld-bit color is not supported\n", width, height, bits);
      break;
    case DISP_CHANGE_FAILED:
      ReportError("Hardware failed to change to %ldx%ldx%ld-bit color\n", width, height, bits);
      break;
    default:
      ReportError("Failed to change to %ldx%ldx%ld-bit color - unknown reason\n", width, height,
                  bits);
      break;
  }
}

void Win32Display::BuildGammaRamp(float gamma, float factor, GammaRamp ramp) {
  float exponent = 1.0f / gamma;
  for (int i = 0; i < GAMMA_RAMP_SIZE; ++i) {
    // A gamma above 1 lifts the middle values. With gamma 1 and factor 2, entry 64 becomes 128 and
    // is stored as 32768, while entry 200 reaches 400, is clamped to 255 and is stored as 65280.
    float v = static_cast<float>(pow(i / 255.0, static_cast<double>(exponent)) * 255 * factor);
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    uint16_t entry = static_cast<uint16_t>(FloatToInt(v) << 8);
    ramp[0][i] = ramp[1][i] = ramp[2][i] = entry;
  }
}

bool Win32Display::SetGamma(float gamma, float factor) {
  uint32_t window = MainWindow();
  if (!backend->HasDeviceContext(window)) TES_FATAL("Error getting dc\n");
  GammaRamp ramp;
  BuildGammaRamp(gamma, factor, ramp);
  bool accepted = backend->SetGammaRamp(window, ramp);
  // Written on refusal too, so an earlier success does not linger.
  vars->SetFloat("v_hardwareGamma", accepted ? 1.0f : 0.0f, 0);
  if (accepted) {
    gammaChanged = true;
    changedWindow = window;
    WatchForAbort();
  }
  return accepted;
}

void Win32Display::RestoreGamma() {
  uint32_t window = MainWindow();
  if (!backend->HasDeviceContext(window)) TES_FATAL("Error getting dc");
  backend->SetGammaRamp(window, savedRamp);
  gammaChanged = false;
}

void Win32Display::RestoreDesktop() {
  // Null settings ask for the desktop's own mode.
  backend->ChangeDisplaySettings(MainWindow(), nullptr);
  modeChanged = false;
  current = desktop;
  out->Print("--- display restored\n");
}

void Win32Display::WatchForAbort() {
  watchedDisplay = this;
  SetEmergencyRestore(&Win32Display::RestoreOnAbort);
}

// Puts back only what is still marked as changed, using the backend directly without variables or
// output.
void Win32Display::RestoreOnAbort() {
  Win32Display* display = watchedDisplay;
  if (display == nullptr) return;
  if (display->gammaChanged) display->backend->SetGammaRamp(display->changedWindow, display->savedRamp);
  if (display->modeChanged) display->backend->ChangeDisplaySettings(display->changedWindow, nullptr);
}
