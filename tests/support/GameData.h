#pragma once

#include <string>

#include "tools/GameDataConverter.h"

// The free game data of Debian's openarena-data and openarena-088-data, converted into a folder
// the engine's file system runs in. Under ctest the game_data fixture converts it once for the
// whole run into the folder that TES_GAME_DATA names; a program run by itself converts it into
// a temporary folder of its own on Convert, removed again on Remove.
struct GameData {
  // Whether the packages' data is installed.
  static bool Available();
  // Converts into folder, made if missing, and records the result there for Convert to read.
  static bool ConvertInto(const std::string& folder, ConversionResult& result);

  // Finds the data the fixture converted, else converts it; nothing when done already.
  void Convert();
  void Remove();

  std::string folder;
  bool converted = false;
  std::string error;
  ConversionResult result;

 private:
  bool ReadRecord(const std::string& from);
  bool owned = false;
};
