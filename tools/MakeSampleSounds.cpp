// Writes the sample sounds (the player's, the jump pad's and teleporter's, a speaker's loop
// and the music) into a game folder: tes_make_sample_sounds <folder>, for instance base.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/SampleSounds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <game folder>\n", argv[0]);
    return 2;
  }
  const auto files = SampleSoundFiles();
  if (files.empty()) {
    fprintf(stderr, "%s: the sound library cannot write WAV and MP3 files\n", argv[0]);
    return 1;
  }
  const std::filesystem::path folder = argv[1];
  for (const auto& [name, bytes] : files) {
    const std::filesystem::path path = folder / name;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
      fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
      return 1;
    }
    printf("%s\n", path.c_str());
  }
  return 0;
}
