/*
 * Runs a test's engine inside a temporary folder that becomes the working directory, and builds
 * the views and images the tests feed it. Start records each stage as it completes, so Stop, which
 * the destructor also calls, undoes just what was reached, even after a failed Start.
 */
#include "tests/patches/Gallery.h"

#include <stdlib.h>

#include <fstream>

namespace fs = std::filesystem;

Gallery::~Gallery() { Stop(); }

bool Gallery::Start(const std::map<std::string, std::string>& written, std::string& error) {
  char name[] = "/tmp/tes-gallery-XXXXXX";
  // mkdtemp replaces the X's in place, so name must be a writable array.
  if (mkdtemp(name) == nullptr) {
    error = "no temporary folder";
    return false;
  }
  folder = name;
  for (const auto& file : written) {
    const fs::path path = folder / "base" / file.first;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << file.second;
  }
  previous = fs::current_path();
  fs::current_path(folder);
  files.Init();
  // Set before the engine starts, so that Stop still shuts the file system down if that start
  // fails.
  filesStarted = true;
  if (!EngineOnWindow::Start(&files, error, &clock)) return false;
  files.ReadPacks();
  return true;
}

void Gallery::Stop() {
  EngineOnWindow::Stop();
  if (filesStarted) {
    files.Shutdown();
    filesStarted = false;
  }
  // Leaves the folder before it is deleted; an empty path means the directory was never changed.
  if (!previous.empty()) {
    fs::current_path(previous);
    previous.clear();
  }
  if (!folder.empty()) {
    fs::remove_all(folder);
    folder.clear();
  }
}

void Gallery::Frame(const ViewSetup& view) { EngineOnWindow::Frame(view, &pixels); }

Gallery::Rgb Gallery::At(int x, int y) const { return EngineOnWindow::At(pixels, x, y); }

ViewSetup ViewFrom(Vec3 eye, float yaw, float pitch) {
  ViewSetup view;
  view.x = 0.0f;
  view.y = 0.0f;
  view.width = Gallery::WIDTH;
  view.height = Gallery::HEIGHT;
  view.fov = 90.0f;
  // The cast avoids integer division, which would make 640 / 480 equal 1 instead of 1.33.
  view.aspect = static_cast<float>(Gallery::WIDTH) / Gallery::HEIGHT;
  view.origin = eye;
  view.angles = {pitch, yaw, 0.0f};
  view.ComputeMatrix();
  return view;
}

std::string Tga(int width, int height, const std::function<Gallery::Rgb(int x, int y)>& colour) {
  std::string file(18, '\0');
  file[2] = 2;
  // Sizes are stored low byte first: a width of 640 becomes 128, 2.
  file[12] = static_cast<char>(width & 0xFF);
  file[13] = static_cast<char>(width >> 8);
  file[14] = static_cast<char>(height & 0xFF);
  file[15] = static_cast<char>(height >> 8);
  file[16] = 24;
  // Stored bottom row first.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const Gallery::Rgb c = colour(x, y);
      file += static_cast<char>(c.b);
      file += static_cast<char>(c.g);
      file += static_cast<char>(c.r);
    }
  }
  return file;
}
