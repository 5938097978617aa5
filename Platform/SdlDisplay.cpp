/*
 * Implements the display settings calls on SDL: desktop mode, gamma ramps, fullscreen switching
 * and refresh rate. Calls that act on a window take its SDL id and fail, or return 0, when no such
 * window exists. One shared backend object is handed out by SdlDisplay. Apart from it, a SIGABRT
 * handler runs a registered restore function once, so that the display can be put back when the
 * program aborts.
 */
#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include "Platform/DisplayBackend.h"

namespace {

SDL_Window* Find(uint32_t window) { return window != 0 ? SDL_GetWindowFromID(window) : nullptr; }

bool IsDepth(int bits) { return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32; }

class SdlDisplayBackend final : public DisplayBackend {
 public:
  DesktopMode GetDesktopMode() override {
    SDL_DisplayMode mode;
    // SDL also uses 0 for a rate it does not know, so the fallback's 0 reads the same.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return DesktopMode{640, 480, 16, 0};
    return DesktopMode{mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format)),
                       mode.refresh_rate};
  }

  // X11 does not report the desktop's ramp; SDL starts every window from the linear one.
  void GetDesktopGammaRamp(GammaRamp ramp) override {
    for (int channel = 0; channel < 3; ++channel) SDL_CalculateGammaRamp(1.0f, ramp[channel]);
  }

  bool HasDeviceContext(uint32_t window) override { return Find(window) != nullptr; }

  bool SetGammaRamp(uint32_t window, const GammaRamp ramp) override {
    SDL_Window* sdl = Find(window);
    return sdl != nullptr && SDL_SetWindowGammaRamp(sdl, ramp[0], ramp[1], ramp[2]) == 0;
  }

  int ChangeDisplaySettings(uint32_t window, const DisplaySettings* settings) override {
    SDL_Window* sdl = Find(window);
    if (sdl == nullptr) return DISP_CHANGE_FAILED;
    // Null settings mean back to the desktop's own mode: fullscreen is left.
    if (settings == nullptr) {
      return SDL_SetWindowFullscreen(sdl, 0) == 0 ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_FAILED;
    }
    // The X server's depth is fixed: a depth it can show is taken as set.
    if ((settings->fields & DM_BITSPERPEL) && !IsDepth(settings->bits)) return DISP_CHANGE_BADMODE;
    if (!(settings->fields & (DM_PELSWIDTH | DM_PELSHEIGHT))) return DISP_CHANGE_SUCCESSFUL;
    SDL_DisplayMode mode;
    if (!FindMode(sdl, *settings, &mode)) return DISP_CHANGE_BADMODE;
    // The mode is set first, since SDL uses the stored one when it enters fullscreen.
    if (SDL_SetWindowDisplayMode(sdl, &mode) != 0) return DISP_CHANGE_FAILED;
    if (SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) != 0) return DISP_CHANGE_FAILED;
    return DISP_CHANGE_SUCCESSFUL;
  }

  int GetRefreshRate(uint32_t window) override {
    SDL_Window* sdl = Find(window);
    SDL_DisplayMode mode;
    if (sdl == nullptr) return 0;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(sdl), &mode) != 0) return 0;
    return mode.refresh_rate;
  }

 private:
  static bool FindMode(SDL_Window* sdl, const DisplaySettings& settings, SDL_DisplayMode* found) {
    int display = SDL_GetWindowDisplayIndex(sdl);
    int count = SDL_GetNumDisplayModes(display);
    // Fields not flagged match anything, and the first match in SDL's order wins: 800 by 600
    // without DM_DISPLAYFREQUENCY takes the first 800 by 600 entry, whatever its rate.
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode mode;
      if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
      if ((settings.fields & DM_PELSWIDTH) && mode.w != settings.width) continue;
      if ((settings.fields & DM_PELSHEIGHT) && mode.h != settings.height) continue;
      if ((settings.fields & DM_DISPLAYFREQUENCY) && mode.refresh_rate != settings.hz) continue;
      *found = mode;
      return true;
    }
    return false;
  }
};

void (*emergencyRestore)() = nullptr;
pid_t restorePid = 0;

void OnAbort(int) {
  // A forked child (a death test, say) shares the parent's display connection: leave it.
  if (emergencyRestore != nullptr && getpid() == restorePid) {
    void (*restore)() = emergencyRestore;
    // Cleared before the call, so an abort inside restore does not start it again.
    emergencyRestore = nullptr;
    restore();
  }
}

}  // namespace

DisplayBackend& SdlDisplay() {
  static SdlDisplayBackend backend;
  return backend;
}

void SetEmergencyRestore(void (*restore)()) {
  static bool installed = false;
  if (!installed && restore != nullptr) {
    struct sigaction action = {};
    action.sa_handler = OnAbort;
    sigemptyset(&action.sa_mask);
    sigaction(SIGABRT, &action, nullptr);
    installed = true;
  }
  // Null turns the restore off while the handler stays installed. The process id is taken anew on
  // each call, which is what OnAbort compares against.
  emergencyRestore = restore;
  restorePid = getpid();
}
