#include "Platform/DisplayConnection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace {

std::atomic<bool> lost{false};

// Called by Xlib, on the thread whose call found the connection broken, in place of its own
// handler, which prints a line and ends the process.
int OnConnectionBroken(Display*) {
  lost.store(true);
  return 0;
}

// Called next, in place of Xlib's exit: returning lets the failed call return.
void OnConnectionExit(Display*, void*) {}

}  // namespace

void WatchDisplayConnection(uint32_t window) {
  SDL_Window* sdl = SDL_GetWindowFromID(window);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (sdl == nullptr || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorHandler(OnConnectionBroken);
  XSetIOErrorExitHandler(info.info.x11.display, OnConnectionExit, nullptr);
}

bool DisplayConnectionLost() { return lost.load(); }

void LeaveLostDisplay() {
  if (DisplayConnectionLost() && SDL_GL_GetCurrentContext() != nullptr) SDL_GL_MakeCurrent(nullptr, nullptr);
}
