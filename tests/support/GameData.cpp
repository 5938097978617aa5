/*
 * Provides a folder of converted game data. Convert first tries the shared folder named by the
 * environment and accepts it if its record can be read; otherwise it converts into a temporary
 * folder that it owns. WriteRecord and ReadRecord must agree on the keys and on the order of the
 * fields. Remove deletes the folder only if it is owned, so a shared one survives for other
 * programs.
 */
#include "tests/support/GameData.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const char* const kSource = "/usr/share/games/openarena/baseoa";
// Written last, so a folder that holds it is complete.
const char* const kRecord = "conversion.txt";

// Each line is a key and its values. They are split at white space when read back, so pack and map
// names must contain none.
void WriteRecord(const std::string& folder, const ConversionResult& result) {
  std::ofstream record(fs::path(folder) / kRecord);
  record << "packs " << result.packs << "\nmembers " << result.members << "\nmapMembers " << result.mapMembers
         << "\nskippedMaps " << result.skippedMaps << "\n";
  for (const std::string& pack : result.packNames) record << "pack " << pack << "\n";
  for (const ConvertedMap& map : result.maps)
    record << "map " << map.name << " " << map.pack << " " << map.size << " " << map.crc << "\n";
}

}  // namespace

bool GameData::Available() { return fs::exists(kSource); }

bool GameData::ConvertInto(const std::string& folder, ConversionResult& result) {
  std::error_code failed;
  fs::create_directories(folder, failed);
  if (failed) {
    result.error = "cannot make " + folder + ": " + failed.message();
    return false;
  }
  if (!ConvertGameData(kSource, folder, result)) return false;
  WriteRecord(folder, result);
  return true;
}

bool GameData::ReadRecord(const std::string& from) {
  std::ifstream record(fs::path(from) / kRecord);
  if (!record) return false;
  // Filled apart from the members, so a rejected record leaves result and folder as they were.
  ConversionResult read;
  for (std::string line; std::getline(record, line);) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "packs") fields >> read.packs;
    if (key == "members") fields >> read.members;
    if (key == "mapMembers") fields >> read.mapMembers;
    if (key == "skippedMaps") fields >> read.skippedMaps;
    if (key == "pack") {
      std::string pack;
      fields >> pack;
      read.packNames.push_back(pack);
    }
    if (key == "map") {
      ConvertedMap map;
      fields >> map.name >> map.pack >> map.size >> map.crc;
      read.maps.push_back(map);
    }
    // A missing or malformed value, or a blank line, rejects the whole record; an unknown key is
    // passed over.
    if (fields.fail()) return false;
  }
  result = read;
  folder = from;
  return true;
}

void GameData::Convert() {
  if (converted || !Available()) return;
  const char* shared = getenv("TES_GAME_DATA");
  if (shared != nullptr && ReadRecord(shared)) {
    converted = true;
    return;
  }
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char made[] = "/tmp/tes-gamedata-XXXXXX";
  if (mkdtemp(made) == nullptr) {
    error = "no temporary folder";
    return;
  }
  folder = made;
  // Set before the conversion, so that Remove also deletes the folder of one that failed.
  owned = true;
  converted = ConvertInto(folder, result);
  error = result.error;
}

void GameData::Remove() {
  if (owned) fs::remove_all(folder);
  owned = false;
  folder.clear();
  converted = false;
}
