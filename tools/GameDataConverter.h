#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The map of one name that the file system will find: the converted pack that holds the
// copy with precedence, and the converted file's size and CRC-32.
struct ConvertedMap {
  std::string name;  // as stored, "maps/x.bsp"
  std::string pack;  // file name of the converted pack
  uint32_t size = 0;
  uint32_t crc = 0;
};

struct ConversionResult {
  int packs = 0;
  int members = 0;
  int mapMembers = 0;     // map members converted, in all packs
  int skippedMaps = 0;    // ".bsp" members without the expected header, copied unchanged
  std::vector<std::string> packNames;  // converted packs, in the order the file system reads them
  std::vector<ConvertedMap> maps;      // one per distinct name, sorted by name
  std::string error;
};

// Converts every ".pk3" archive of sourceDir into a ".zan" pack of outputDir/baseq3: the end
// record and central directory signatures become the engine's, and every map member whose
// header is "IBSP" version 46 becomes "ZBSP" version 2 (written stored, every other byte the
// same). Other members are copied as they are. When two packs hold a file, the one whose name
// sorts last has precedence; the converted packs are named so that the engine's file system,
// which reads them in its listing order and searches the last read first, keeps that order.
bool ConvertGameData(const std::string& sourceDir, const std::string& outputDir, ConversionResult& result);

// Rewrites the header of a common version-46 map in place; false (nothing changed) for any
// other file.
bool ConvertMapHeader(std::vector<uint8_t>& map);
