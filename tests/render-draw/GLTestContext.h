#pragma once

#include <SDL.h>

#include <array>
#include <string>

// A shown SDL window with an OpenGL context current, and the renderer's binding table filled
// from the system's libGL.so.1 and libGLU.so.1 by name, as the driver loader binds them, with
// the extension entry points from the context and our NV layer. The table's SwapBuffers keeps
// the back buffer as it stood just before each swap (what the frame put there; the back
// buffer is undefined after a swap), then swaps the window. Process-wide; Open once.
class GLTestContext {
 public:
  // False with the reason in error when there is no display or no context.
  static bool Open(int width, int height);
  static void Close();
  static bool HasExtension(const char* name);
  static void Swap();
  // The swaps through the table since Open, and the pixel at (x, y) from the top left of the
  // last frame they swapped (RGB, {-1, -1, -1} outside it or before the first swap).
  static int Swaps();
  static std::array<int, 3> SwappedPixel(int x, int y);
  static std::string error;

 private:
  static SDL_Window* window;
  static SDL_GLContext context;
};
