#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Common/TesIEngine.h"
#include "Common/TesIFileSystem.h"
#include "Common/TesITimer.h"
#include "Common/ViewSetup.h"
#include "Engine/source/Engine.h"
#include "Kernel/include/Kernel.h"
#include "Kernel/source/VarSystem.h"
#include "tests/support/CaptureOutput.h"

struct SDL_Window;

// The engine as the kernel creates it, over the renderer library (which the kernel loads by
// name) on a shown 640 x 480 window, with a real variable system, a timer and a capturing
// output device in the module globals; the file system is the caller's, and so is the clock
// when the caller gives one (else the kernel's timer module runs).
class EngineOnWindow {
 public:
  enum { WIDTH = 640, HEIGHT = 480 };

  struct Rgb {
    int r, g, b;
  };

  ~EngineOnWindow();

  // False, with the reason in error, when there is no display or a module cannot start.
  bool Start(TesIFileSystem* files, std::string& error, TesITimer* clock = nullptr);
  void Stop();

  // LoadMap, LoadShadersAndTextures and InitWorld; false when the map is refused.
  bool LoadMap(const char* name);
  // One frame as the game draws it; with pixels, what it drew is read back before it is shown.
  void Frame(const ViewSetup& view, std::vector<uint8_t>* pixels = nullptr);

  // Fills the colour buffer with the colour, as a frame drawn next finds it while r_clear is 0.
  void ClearColour(const Rgb& colour);

  // The pixel at (x, y) of a frame read back, y downwards.
  static Rgb At(const std::vector<uint8_t>& pixels, int x, int y);

  CaptureOutput device;
  TesIEngine* api = nullptr;
  Engine* made = nullptr;

 private:
  SDL_Window* window = nullptr;
  Kernel kernel;
  VarSystem variables;
  bool kernelStarted = false;
  bool rendering = false;
  bool ownClock = false;
};
