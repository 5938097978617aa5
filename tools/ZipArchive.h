#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One member of a ZIP archive as its central directory describes it.
struct ZipEntry {
  std::string name;
  uint16_t versionMadeBy = 0;
  uint16_t versionNeeded = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t crc = 0;
  uint32_t compressedSize = 0;
  uint32_t size = 0;
  uint16_t internalAttributes = 0;
  uint32_t externalAttributes = 0;
  size_t dataOffset = 0;  // where the member's compressed bytes begin in the archive
};

// A standard ZIP archive read whole into memory: its members in central directory order.
class ZipArchive {
 public:
  // False with the reason in error when the file cannot be read or is not a plain ZIP
  // archive (one disk, no 64-bit records, no encryption).
  bool Read(const std::string& path, std::string& error);

  const std::vector<ZipEntry>& Entries() const { return entries; }
  const uint8_t* CompressedData(const ZipEntry& entry) const { return bytes.data() + entry.dataOffset; }
  // The member's bytes, stored or deflated; false when they do not decode to its size.
  bool Extract(const ZipEntry& entry, std::vector<uint8_t>& out) const;

 private:
  bool ReadDirectory(size_t endRecord, std::string& error);

  std::vector<uint8_t> bytes;
  std::vector<ZipEntry> entries;
};

// Writes a pack: a ZIP layout whose end record and central directory entries carry the
// engine's own signatures. Members keep their order; local headers always carry the sizes.
class ZanWriter {
 public:
  ~ZanWriter();

  bool Open(const std::string& path);
  // Appends a member whose compressed bytes are data (its method, sizes and CRC in entry).
  bool Add(const ZipEntry& entry, const uint8_t* data, size_t size);
  // Writes the central directory and the end record, and closes the file.
  bool Finish();

 private:
  FILE* fp = nullptr;
  uint64_t written = 0;
  std::vector<ZipEntry> members;
  std::vector<uint32_t> localOffsets;
  bool failed = false;

  void Put(const void* data, size_t size);
  void PutU16(uint16_t value);
  void PutU32(uint32_t value);
};
