// The game_data fixture of the test run: converts the free game data once into the folder
// named on the command line, for every suite that uses it (tests/support/GameData.h).
#include <cstdio>
#include <filesystem>

#include "tests/support/GameData.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: tes_game_data_setup FOLDER\n");
    return 2;
  }
  std::error_code ignored;
  std::filesystem::remove_all(argv[1], ignored);
  if (!GameData::Available()) {
    printf("the openarena-data packages are not installed: nothing to convert\n");
    return 0;
  }
  ConversionResult result;
  if (!GameData::ConvertInto(argv[1], result)) {
    fprintf(stderr, "tes_game_data_setup: %s\n", result.error.c_str());
    return 1;
  }
  printf("%d packs, %zu maps converted into %s\n", result.packs, result.maps.size(), argv[1]);
  return 0;
}
