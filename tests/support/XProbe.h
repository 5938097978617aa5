#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

// Looks at the program's windows from outside, through a connection of its own to the X
// server: where a window really is and what the screen shows.
class XProbe {
 public:
  XProbe() : display(XOpenDisplay(nullptr)) {}
  ~XProbe() {
    if (display != nullptr) XCloseDisplay(display);
  }

  static Window XWindowOf(uint32_t sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* window = SDL_GetWindowFromID(sdlWindow);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info)) return 0;
    return info.info.x11.window;
  }

  // The window's client area in screen coordinates.
  bool Rect(uint32_t sdlWindow, int* x, int* y, int* width, int* height) {
    Window window = XWindowOf(sdlWindow);
    XWindowAttributes attributes;
    if (window == 0 || !XGetWindowAttributes(display, window, &attributes)) return false;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, x, y, &child);
    *width = attributes.width;
    *height = attributes.height;
    return true;
  }

  bool Viewable(uint32_t sdlWindow) {
    Window window = XWindowOf(sdlWindow);
    XWindowAttributes attributes;
    return window != 0 && XGetWindowAttributes(display, window, &attributes) &&
           attributes.map_state == IsViewable;
  }

  // The screen's colour at a point, as 0xRRGGBB.
  uint32_t Pixel(int x, int y) {
    XSync(display, False);
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0xFFFFFFFF;
    uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  Display* display;
};
