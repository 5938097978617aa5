// The pictures two builds must agree on, drawn on a 640 x 480 window and read back: the view
// from every player start of some maps of the free game data and of the sample map, and the
// first, middle and last frame of the recorded walk on oa_shouse (base/demos/oa_shouse.dem,
// which scripts/timedemo records), the whole walk drawn in turn. The clock stands still, so
// moving materials are drawn the same each run. Run by hand under a display:
//
//   world_pictures DATA OUT       DATA: the converted data with the sample data in it
//                                 (build/release/gamedata); OUT: the folder for NAME.ppm
//   world_pictures --compare A B  per picture, the pixels that differ and the largest
//                                 difference of a channel; exit 1 when any picture differs
//                                 or is missing

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Game/source/DemoFile.h"
#include "Kernel/source/Win32FileSystem.h"
#include "tests/support/FakeTimer.h"
#include "tests/world/EngineOnWindow.h"
#include "tests/world/GameDataFolder.h"

namespace {

const char* const kMaps[] = {"oa_shouse", "oa_dm4", "aggressor", "kaos2", "czest1dm", "sample"};
const char* const kWalkMap = "oa_shouse";

namespace fs = std::filesystem;

bool WritePicture(const fs::path& file, const std::vector<uint8_t>& pixels) {
  // The read-back's first row is the bottom one; the file's first row is the top one.
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << EngineOnWindow::WIDTH << ' ' << EngineOnWindow::HEIGHT << "\n255\n";
  const size_t row = EngineOnWindow::WIDTH * 3;
  for (int y = EngineOnWindow::HEIGHT - 1; y >= 0; --y)
    out.write(reinterpret_cast<const char*>(pixels.data() + y * row), static_cast<std::streamsize>(row));
  return static_cast<bool>(out);
}

// Draws a view twice, the first time to store the static vertices, and writes the second.
bool DrawStill(EngineOnWindow& window, const ViewSetup& view, const fs::path& file) {
  std::vector<uint8_t> pixels;
  window.Frame(view);
  window.Frame(view, &pixels);
  return WritePicture(file, pixels);
}

ViewSetup WalkView(const PackedPlayerState& state) {
  return ScreenView({PackedPlayerState::FromFixed(state.origin[0]), PackedPlayerState::FromFixed(state.origin[1]),
                     PackedPlayerState::FromFixed(state.origin[2]) + static_cast<float>(state.viewHeight)},
                    {PackedPlayerState::FromFixed(state.viewAngles[0]), PackedPlayerState::FromFixed(state.viewAngles[1]),
                     PackedPlayerState::FromFixed(state.viewAngles[2])});
}

// The walk's views without the bob of the player's steps, every frame drawn as playback would.
bool DrawWalk(EngineOnWindow& window, const fs::path& out) {
  const char* name = "base/demos/oa_shouse.dem";
  std::ifstream in(name, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DemoHeader header;
  std::vector<DemoFrame> frames(DemoFile::MAX_FRAMES);
  char problem[256] = "";
  if (!DemoFile::Read(name, bytes.data(), bytes.size(), header, frames.data(), problem, sizeof problem) ||
      header.frameCount < 1) {
    fprintf(stderr, "world_pictures: no walk to draw: %s\n", bytes.empty() ? name : problem);
    return false;
  }
  const int last = std::min(header.frameCount, static_cast<int>(DemoFile::MAX_FRAMES)) - 1;
  const int kept[] = {0, last / 2, last};
  const char* names[] = {"walk-first", "walk-middle", "walk-last"};
  bool ok = true;
  for (int i = 0; i <= last; ++i) {
    std::vector<uint8_t> pixels;
    const bool keep = i == kept[0] || i == kept[1] || i == kept[2];
    window.Frame(WalkView(frames[static_cast<size_t>(i)].state), keep ? &pixels : nullptr);
    for (int k = 0; k < 3; ++k)
      if (i == kept[k]) ok = WritePicture(out / (std::string(names[k]) + ".ppm"), pixels) && ok;
  }
  return ok;
}

int Draw(const fs::path& data, const fs::path& out) {
  fs::create_directories(out);
  fs::current_path(data);
  Win32FileSystem files;
  files.Init();
  FakeTimer clock;
  clock.time = 12.5;
  EngineOnWindow window;
  std::string error;
  int result = 0;
  if (!window.Start(&files, error, &clock)) {
    fprintf(stderr, "world_pictures: %s\n", error.c_str());
    result = 1;
  } else {
    files.ReadPacks();
    for (const char* map : kMaps) {
      if (!window.LoadMap(map)) {
        fprintf(stderr, "world_pictures: %s was refused:\n%s", map, window.device.text.c_str());
        result = 1;
        continue;
      }
      const std::vector<PlayerStart> starts = PlayerStarts(window.api->GetEntities());
      for (size_t i = 0; i < starts.size(); ++i) {
        const fs::path file = out / (std::string(map) + "-start" + std::to_string(i) + ".ppm");
        if (!DrawStill(window, StartView(starts[i]), file)) result = 1;
      }
      if (std::string(map) == kWalkMap && !DrawWalk(window, out)) result = 1;
      window.api->UnloadMap();
    }
  }
  window.Stop();
  files.Shutdown();
  return result;
}

std::vector<uint8_t> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Compare(const fs::path& a, const fs::path& b) {
  std::vector<fs::path> names;
  for (const fs::path& folder : {a, b})
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".ppm") names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  int result = 0;
  for (const fs::path& name : names) {
    const std::vector<uint8_t> x = ReadBytes(a / name);
    const std::vector<uint8_t> y = ReadBytes(b / name);
    if (x.empty() || x.size() != y.size()) {
      printf("%-24s missing or of another size\n", name.c_str());
      result = 1;
      continue;
    }
    // Both files have the same header, so the pixels line up byte for byte after it.
    const size_t header = x.size() - static_cast<size_t>(EngineOnWindow::WIDTH) * EngineOnWindow::HEIGHT * 3;
    long differing = 0;
    int largest = 0;
    for (size_t p = header; p < x.size(); p += 3) {
      int d = 0;
      for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(static_cast<int>(x[p + c]) - static_cast<int>(y[p + c])));
      if (d > 0) ++differing;
      largest = std::max(largest, d);
    }
    printf("%-24s %7ld pixels differ, largest difference %d\n", name.c_str(), differing, largest);
    if (differing > 0) result = 1;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--compare") return Compare(argv[2], argv[3]);
  if (argc != 3) {
    fprintf(stderr, "usage: world_pictures DATA OUT | world_pictures --compare A B\n");
    return 2;
  }
  return Draw(fs::absolute(argv[1]), fs::absolute(argv[2]));
}
