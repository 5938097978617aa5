#include "Kernel/source/Pack.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Common/Report.h"
#include "Platform/ZipMethods.h"

namespace {

const long kEndRecordSize = 22;
const long kDirectoryEntrySize = 46;
const long kLocalHeaderSize = 30;

// No published method expands its data further than this; larger stated sizes are damage.
const uint64_t kMaxExpansion = 8192;
const uint64_t kExpansionSlack = 65536;

uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool ReadExactly(FILE* fp, void* buffer, size_t size) {
  return size == 0 || fread(buffer, 1, size, fp) == size;
}

long FileLength(FILE* fp) {
  const long pos = ftell(fp);
  if (pos < 0 || fseek(fp, 0, SEEK_END) != 0) return -1;
  const long length = ftell(fp);
  if (fseek(fp, pos, SEEK_SET) != 0) return -1;
  return length;
}

// Reads the directory entries into pack; false at the first damaged or cut entry.
bool ReadDirectory(FILE* fp, Pack* pack, int stated, long directoryEnd, const char* displayName) {
  long pos = ftell(fp);
  for (int i = 0; i < stated; ++i) {
    uint8_t record[kDirectoryEntrySize];
    if (pos < 0 || directoryEnd - pos < kDirectoryEntrySize || !ReadExactly(fp, record, sizeof record))
      return false;
    if (LoadU32(record) != kPackDirectorySignature) return false;
    const long nameLength = LoadU16(record + 28);
    const long skipped = static_cast<long>(LoadU16(record + 30)) + LoadU16(record + 32);
    pos += kDirectoryEntrySize;
    if (directoryEnd - pos < nameLength + skipped) return false;
    if (nameLength >= static_cast<long>(sizeof pack->entries[0].name)) {
      ReportError("*** Skipped an entry with a name of %ld bytes in %s\n", nameLength, displayName);
    } else {
      PackEntry& entry = pack->entries[pack->count];
      memset(entry.name, 0, sizeof entry.name);
      if (!ReadExactly(fp, entry.name, static_cast<size_t>(nameLength))) return false;
      entry.size = LoadU32(record + 24);
      entry.localHeaderOffset = LoadU32(record + 42);
      ++pack->count;
    }
    pos += nameLength + skipped;
    if (fseek(fp, pos, SEEK_SET) != 0) return false;
  }
  return true;
}

}  // namespace

Pack* ReadPack(FILE* fp, const char* path, const char* displayName) {
  const long length = FileLength(fp);
  uint8_t end[kEndRecordSize];
  if (length < kEndRecordSize || fseek(fp, length - kEndRecordSize, SEEK_SET) != 0 ||
      !ReadExactly(fp, end, sizeof end) || LoadU32(end) != kPackEndSignature) {
    ReportError("Corrupted file %s\n", displayName);
    return nullptr;
  }
  const int stated = LoadU16(end + 8);
  const long directoryOffset = static_cast<long>(LoadU32(end + 16));
  const long directoryEnd = length - kEndRecordSize;

  Pack* pack = new (std::nothrow) Pack{};
  if (pack == nullptr) return nullptr;
  pack->path = strdup(path);
  // Entries beyond what the directory's bytes can hold would only be damage.
  long room = directoryOffset <= directoryEnd ? (directoryEnd - directoryOffset) / kDirectoryEntrySize : 0;
  const int capacity = room < stated ? static_cast<int>(room) : stated;
  pack->entries = new (std::nothrow) PackEntry[capacity > 0 ? capacity : 1];
  if (pack->path == nullptr || pack->entries == nullptr) {
    FreePack(pack);
    return nullptr;
  }
  const bool whole = directoryOffset <= directoryEnd && fseek(fp, directoryOffset, SEEK_SET) == 0 &&
                     ReadDirectory(fp, pack, capacity, directoryEnd, displayName) && capacity == stated;
  if (!whole) ReportError("Corrupted file %s\n", displayName);
  return pack;
}

void FreePack(Pack* pack) {
  if (pack == nullptr) return;
  free(pack->path);
  delete[] pack->entries;
  delete pack;
}

uint8_t* ExtractPackEntry(FILE* fp, uint32_t* localSize) {
  uint8_t header[kLocalHeaderSize];
  if (!ReadExactly(fp, header, sizeof header)) return nullptr;
  const unsigned flags = LoadU16(header + 6);
  const int method = LoadU16(header + 8);
  const uint32_t compressedSize = LoadU32(header + 18);
  const uint32_t size = LoadU32(header + 22);
  const long skipped = static_cast<long>(LoadU16(header + 26)) + LoadU16(header + 28);
  if (fseek(fp, skipped, SEEK_CUR) != 0) return nullptr;
  if (flags & 1) return nullptr;

  const long dataStart = ftell(fp);
  const long length = FileLength(fp);
  if (dataStart < 0 || length < dataStart || static_cast<uint64_t>(length - dataStart) < compressedSize)
    return nullptr;
  if (size > compressedSize * kMaxExpansion + kExpansionSlack) return nullptr;

  std::vector<uint8_t> compressed;
  uint8_t* output = static_cast<uint8_t*>(calloc(static_cast<size_t>(size) + 1, 1));
  if (output == nullptr) return nullptr;
  try {
    compressed.resize(compressedSize);
  } catch (const std::bad_alloc&) {
    free(output);
    return nullptr;
  }
  if (!ReadExactly(fp, compressed.data(), compressed.size()) ||
      !UnzipMember(method, flags, compressed.data(), compressed.size(), output, size)) {
    free(output);
    return nullptr;
  }
  if (localSize != nullptr) *localSize = size;
  return output;
}
