#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Common/ViewSetup.h"
#include "Kernel/source/Win32FileSystem.h"
#include "tests/support/FakeTimer.h"
#include "tests/world/EngineOnWindow.h"

// Files written into a folder of their own (under "base"), read through the real file system,
// and the engine over the renderer library on a shown 640 x 480 window, with a clock the test
// sets: what the renderer's timed effects read.
class Gallery : public EngineOnWindow {
 public:
  ~Gallery();

  // False, with the reason in error, when there is no display or a module cannot start.
  bool Start(const std::map<std::string, std::string>& files, std::string& error);
  void Stop();

  // One frame of the view as the game draws it, read back before it is shown.
  void Frame(const ViewSetup& view);
  // The pixel at (x, y) of the last frame, y downwards.
  Rgb At(int x, int y) const;

  FakeTimer clock;

 private:
  std::filesystem::path folder;
  std::filesystem::path previous;
  Win32FileSystem files;
  bool filesStarted = false;
  std::vector<uint8_t> pixels;
};

// The view from the eye with yaw and pitch in degrees, 640 x 480, a field of view of 90. Yaw
// 0 looks along +y, 90 along -x, 180 along -y, 270 along +x; positive pitch looks up.
ViewSetup ViewFrom(Vec3 eye, float yaw, float pitch = 0.0f);

// An uncompressed 24-bit TGA; colour(x, y) gives the pixel of image row y, the first row
// (t = 0) being y = 0.
std::string Tga(int width, int height, const std::function<Gallery::Rgb(int x, int y)>& colour);
