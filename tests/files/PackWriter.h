#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One member of a pack being built: its stored name, method, flags and the bytes as stored.
struct PackMember {
  std::string name;
  uint16_t method = 0;
  uint16_t flags = 0;
  std::vector<uint8_t> data;  // compressed bytes
  uint32_t size = 0;          // uncompressed size in the central directory
  uint32_t localSize = 0;     // uncompressed size in the local header
  uint32_t crc = 0;
  bool sizesAfterData = false;  // the local header carries zero sizes (flag bit 3 style)
  std::string directoryExtra;  // extra field and comment of the central directory entry
  std::string directoryComment;

  static PackMember Stored(const std::string& name, const std::string& text);
  static PackMember Deflated(const std::string& name, const std::string& text);
};

// A pack's bytes and where its parts begin, for tests that damage them.
struct PackImage {
  std::vector<uint8_t> bytes;
  std::vector<size_t> directoryEntries;  // offset of each central directory entry
  std::vector<size_t> localHeaders;
  size_t endRecord = 0;

  void PutU16(size_t offset, uint16_t value);
  void PutU32(size_t offset, uint32_t value);
};

// Lays the members out as a pack: local headers with their data, the central directory and
// the end record (with the archive comment when one is given, which packs must not have).
PackImage WritePack(const std::vector<PackMember>& members, const std::string& archiveComment = "");

// A copy of a ZIP archive (no archive comment) with the pack's own end record and central
// directory signatures; empty when the archive is not laid out as expected.
std::vector<uint8_t> ZipToPack(const std::vector<uint8_t>& zip);

// Raw deflate of the bytes.
std::vector<uint8_t> DeflateRaw(const std::string& text);

std::vector<uint8_t> ReadBinaryFile(const std::string& path);
void WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes);
