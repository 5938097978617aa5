#pragma once

#include <SDL.h>

#include <string>

// A shown SDL window with an OpenGL context current, and the renderer's binding table filled
// from the system's libGL.so.1 and libGLU.so.1 by name, as the driver loader binds them, with
// the extension entry points from the context and our NV layer. Process-wide; Open once.
class GLTestContext {
 public:
  // False with the reason in error when there is no display or no context.
  static bool Open(int width, int height);
  static void Close();
  static bool HasExtension(const char* name);
  static void Swap();
  static std::string error;

 private:
  static SDL_Window* window;
  static SDL_GLContext context;
};
