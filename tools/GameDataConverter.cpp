/*
 * Copies source archives into packs member by member, rewriting only the maps whose header it
 * knows. ConvertGameData lists the sources, picks the output names and runs ConvertPack from
 * lowest to highest precedence; that order lets a later map overwrite an earlier one in winners,
 * which becomes result.maps. The first failure stops the run with its reason in result.error.
 */
#include "tools/GameDataConverter.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "tools/Crc32.h"
#include "tools/ZipArchive.h"

namespace fs = std::filesystem;

namespace {

const uint8_t kSourceId[4] = {'I', 'B', 'S', 'P'};
const uint8_t kEngineId[4] = {'Z', 'B', 'S', 'P'};
const uint32_t kSourceVersion = 46;
const uint32_t kEngineVersion = 2;

// Folding up rather than down matters for an underscore, which lies between the two cases: aab
// comes before a_b here, but after it in byte order.
char FoldUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The order in which the engine's file system lists a directory: ASCII with letters folded to
// upper case, shorter first on a common prefix, then byte order.
bool ListedBefore(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ca = static_cast<unsigned char>(FoldUpper(a[i]));
    const unsigned char cb = static_cast<unsigned char>(FoldUpper(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool IsMapName(const std::string& name) {
  const std::string lower = Lower(name);
  // More than 9 characters means at least one between "maps/" and ".bsp", and keeps both compares
  // in range.
  return lower.size() > 9 && lower.compare(0, 5, "maps/") == 0 && lower.compare(lower.size() - 4, 4, ".bsp") == 0;
}

uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Source archives by precedence, lowest first: byte order of their names.
std::vector<std::string> ListSources(const std::string& sourceDir) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that cannot be opened gives an empty loop, which ConvertGameData reports as having no
  // archives.
  for (const fs::directory_entry& item : fs::directory_iterator(sourceDir, ec)) {
    const std::string name = item.path().filename().string();
    if (item.is_regular_file(ec) && name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".pk3")
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Output names keep the sources' stems when the file system lists them in the same order;
// otherwise a number in front fixes the order.
std::vector<std::string> OutputNames(const std::vector<std::string>& sources) {
  std::vector<std::string> names;
  for (const std::string& source : sources) names.push_back(source.substr(0, source.size() - 4) + ".zan");
  if (std::is_sorted(names.begin(), names.end(), ListedBefore)) return names;
  for (size_t i = 0; i < names.size(); ++i) {
    // Padding to three digits keeps 10 behind 2, as 010 and 002; plain numbers would list 10
    // first.
    std::string prefix = std::to_string(i);
    names[i] = std::string(prefix.size() < 3 ? 3 - prefix.size() : 0, '0') + prefix + "-" + names[i];
  }
  return names;
}

bool ConvertMember(const ZipArchive& archive, const ZipEntry& entry, ZanWriter& writer, ConversionResult& result,
                   ConvertedMap* map) {
  // Other members keep their compressed bytes and are not unpacked.
  if (!IsMapName(entry.name)) return writer.Add(entry, archive.CompressedData(entry), entry.compressedSize);
  std::vector<uint8_t> bytes;
  if (!archive.Extract(entry, bytes)) {
    result.error = "cannot decompress " + entry.name;
    return false;
  }
  if (!ConvertMapHeader(bytes)) {
    ++result.skippedMaps;
    return writer.Add(entry, archive.CompressedData(entry), entry.compressedSize);
  }
  ++result.mapMembers;
  ZipEntry stored = entry;
  // The rewritten map goes in uncompressed, so the method, flags, checksum and size are set to
  // match the new bytes; the rest of the entry is passed on as it was.
  stored.method = 0;
  stored.flags = 0;
  stored.versionNeeded = 10;
  stored.crc = Crc32(bytes.data(), bytes.size());
  stored.size = static_cast<uint32_t>(bytes.size());
  // Filled for converted maps only; ConvertPack takes an empty name to mean there is nothing to
  // record.
  if (map != nullptr) {
    map->name = entry.name;
    map->size = stored.size;
    map->crc = stored.crc;
  }
  return writer.Add(stored, bytes.data(), bytes.size());
}

bool ConvertPack(const std::string& source, const std::string& target, const std::string& packName,
                 ConversionResult& result, std::map<std::string, ConvertedMap>& winners) {
  ZipArchive archive;
  if (!archive.Read(source, result.error)) return false;
  ZanWriter writer;
  if (!writer.Open(target)) {
    result.error = "cannot write " + target;
    return false;
  }
  for (const ZipEntry& entry : archive.Entries()) {
    ConvertedMap map;
    if (!ConvertMember(archive, entry, writer, result, &map)) {
      // An empty error means the writer failed, since a failed Extract has set its own.
      if (result.error.empty()) result.error = "cannot write " + target;
      return false;
    }
    ++result.members;
    if (!map.name.empty()) {
      map.pack = packName;
      // Packs come lowest precedence first, so a later copy replaces an earlier one.
      winners[Lower(map.name)] = map;
    }
  }
  if (!writer.Finish()) {
    result.error = "cannot finish " + target;
    return false;
  }
  ++result.packs;
  return true;
}

}  // namespace

bool ConvertMapHeader(std::vector<uint8_t>& map) {
  // The size is tested first, since the id and version take 8 bytes.
  if (map.size() < 8 || !std::equal(kSourceId, kSourceId + 4, map.begin()) || LoadU32(map.data() + 4) != kSourceVersion)
    return false;
  std::copy(kEngineId, kEngineId + 4, map.begin());
  // The version is little-endian, so 2 is stored as 02 00 00 00.
  map[4] = static_cast<uint8_t>(kEngineVersion);
  map[5] = map[6] = map[7] = 0;
  return true;
}

bool ConvertGameData(const std::string& sourceDir, const std::string& outputDir, ConversionResult& result) {
  result = ConversionResult();
  const std::vector<std::string> sources = ListSources(sourceDir);
  if (sources.empty()) {
    result.error = "no .pk3 archives in " + sourceDir;
    return false;
  }
  const fs::path target = fs::path(outputDir) / "baseq3";
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) {
    result.error = "cannot create " + target.string();
    return false;
  }
  const std::vector<std::string> outputs = OutputNames(sources);
  std::map<std::string, ConvertedMap> winners;
  for (size_t i = 0; i < sources.size(); ++i) {
    const std::string source = (fs::path(sourceDir) / sources[i]).string();
    if (!ConvertPack(source, (target / outputs[i]).string(), outputs[i], result, winners)) return false;
  }
  result.packNames = outputs;
  // The winners are ordered by lower-case name, which gives the sorted result.
  for (const auto& item : winners) result.maps.push_back(item.second);
  return true;
}
