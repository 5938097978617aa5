// tes_convert_data OUTPUT [SOURCE]
//
// Turns the free game data that Debian installs (openarena-data, openarena-088-data) into
// packs and maps the engine reads: OUTPUT/baseq3/*.zan. SOURCE is the folder of the ".pk3"
// archives, /usr/share/games/openarena/baseoa by default. Run the engine in OUTPUT.
#include <cstdio>

#include "tools/GameDataConverter.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: %s OUTPUT [SOURCE]\n", argv[0]);
    return 2;
  }
  const char* source = argc == 3 ? argv[2] : "/usr/share/games/openarena/baseoa";
  ConversionResult result;
  if (!ConvertGameData(source, argv[1], result)) {
    fprintf(stderr, "%s: %s\n", argv[0], result.error.c_str());
    return 1;
  }
  for (const std::string& pack : result.packNames) printf("pack %s\n", pack.c_str());
  for (const ConvertedMap& map : result.maps) printf("map %s from %s\n", map.name.c_str(), map.pack.c_str());
  printf("%d packs, %d members, %d maps converted, %d distinct maps", result.packs, result.members, result.mapMembers,
         static_cast<int>(result.maps.size()));
  if (result.skippedMaps > 0) printf(", %d maps of another format copied unchanged", result.skippedMaps);
  printf("\n");
  return 0;
}
