#pragma once

#include <cstdint>

// The picture shown while the program starts, before the main window exists: the file
// base/gfx/misc/splash.bmp of the current directory, or the built-in picture.
class SplashDialog {
 public:
  // Nothing when show is false, or when there is no display.
  void Show(int instance, bool show);
  void Close();

  uint32_t window = 0;  // 0 until shown

 private:
  void* bitmap = nullptr;
};
