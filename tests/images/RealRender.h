#pragma once

#include <SDL.h>

#include <string>

#include "Kernel/include/Kernel.h"
#include "Kernel/source/VarSystem.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/FakeFileSystem.h"

// The renderer library as the program brings it up (the kernel loads it by name over the real
// variable system) on a shown window, with an in-memory file system and a capturing output
// device in the module globals. One at a time.
class RealRender {
 public:
  // False with the reason in error when there is no display or the renderer does not start.
  bool Start(int width, int height);
  void Stop();

  std::string error;
  FakeFileSystem files;
  CaptureOutput device;

 private:
  SDL_Window* window = nullptr;
  Kernel kernel;
  VarSystem variables;
  bool started = false;
  bool rendering = false;  // the renderer's Init succeeded
};
