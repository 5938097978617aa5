#include "Kernel/source/Pack.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Common/ByteReader.h"
#include "Common/Report.h"
#include "Platform/ZipMethods.h"

namespace {

const long kEndRecordSize = 22;
const long kDirectoryEntrySize = 46;
const long kLocalHeaderSize = 30;

// No published method expands its data further than this; larger stated sizes are damage.
const uint64_t kMaxExpansion = 8192;
const uint64_t kExpansionSlack = 65536;

// The largest a directory entry can be: the record and three fields of up to 65535 bytes.
const size_t kMaxDirectoryEntry = kDirectoryEntrySize + 3 * 65535;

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

// Reads size bytes at offset into bytes; false when they cannot be read or held.
bool ReadSpan(FILE* fp, long offset, size_t size, std::vector<uint8_t>& bytes) {
  try {
    bytes.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return fseek(fp, offset, SEEK_SET) == 0 && ReadExactly(fp, bytes.data(), size);
}

// The fixed part of one central directory entry, as far as it is used.
struct DirectoryRecord {
  uint32_t size = 0;
  uint16_t nameLength = 0;
  uint16_t extraLength = 0;
  uint16_t commentLength = 0;
  uint32_t localHeaderOffset = 0;
};

// False when the record is cut or its signature is wrong.
bool ReadDirectoryRecord(ByteReader& directory, DirectoryRecord& out) {
  ByteReader record;
  uint32_t signature = 0;
  return directory.Take(kDirectoryEntrySize, record) && record.ReadU32(signature) &&
         signature == kPackDirectorySignature && record.Skip(20) && record.ReadU32(out.size) &&
         record.ReadU16(out.nameLength) && record.ReadU16(out.extraLength) && record.ReadU16(out.commentLength) &&
         record.Skip(8) && record.ReadU32(out.localHeaderOffset);
}

// Takes the next directory entry into pack (or skips it with a message when its name does not
// fit the field); false when the entry is damaged or cut.
bool ReadDirectoryEntry(ByteReader& directory, Pack* pack, const char* displayName) {
  DirectoryRecord record;
  if (!ReadDirectoryRecord(directory, record)) return false;
  const size_t skipped = static_cast<size_t>(record.extraLength) + record.commentLength;
  if (directory.Remaining() < record.nameLength + skipped) return false;
  if (record.nameLength >= sizeof pack->entries[0].name) {
    ReportError("*** Skipped an entry with a name of %ld bytes in %s\n", static_cast<long>(record.nameLength),
                displayName);
    return directory.Skip(record.nameLength + skipped);
  }
  PackEntry& entry = pack->entries[pack->count];
  memset(entry.name, 0, sizeof entry.name);
  if (!directory.ReadBytes(entry.name, record.nameLength)) return false;
  entry.size = record.size;
  entry.localHeaderOffset = record.localHeaderOffset;
  ++pack->count;
  return directory.Skip(skipped);
}

// Reads up to capacity directory entries from [directoryOffset, directoryEnd) into pack; false
// at the first damaged or cut entry.
bool ReadDirectory(FILE* fp, Pack* pack, int capacity, long directoryOffset, long directoryEnd,
                   const char* displayName) {
  if (directoryOffset > directoryEnd || capacity < 0) return false;
  size_t span = static_cast<size_t>(directoryEnd - directoryOffset);
  // No more than capacity entries are read, so the rest of a larger span is never needed.
  const size_t wanted = static_cast<size_t>(capacity);
  if (span / kMaxDirectoryEntry >= wanted) span = wanted * kMaxDirectoryEntry;
  std::vector<uint8_t> bytes;
  if (!ReadSpan(fp, directoryOffset, span, bytes)) return false;
  ByteReader directory(bytes.data(), bytes.size());
  for (int i = 0; i < capacity; ++i) {
    if (!ReadDirectoryEntry(directory, pack, displayName)) return false;
  }
  return true;
}

// The fields of an entry's local header that extraction uses.
struct LocalHeader {
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t compressedSize = 0;
  uint32_t size = 0;
  uint16_t nameLength = 0;
  uint16_t extraLength = 0;
};

bool ReadLocalHeader(FILE* fp, LocalHeader& header) {
  uint8_t bytes[kLocalHeaderSize];
  if (!ReadExactly(fp, bytes, sizeof bytes)) return false;
  ByteReader r(bytes, sizeof bytes);
  return r.Skip(6) && r.ReadU16(header.flags) && r.ReadU16(header.method) && r.Skip(8) &&
         r.ReadU32(header.compressedSize) && r.ReadU32(header.size) && r.ReadU16(header.nameLength) &&
         r.ReadU16(header.extraLength);
}

// Reads the end record that closes the file; false when there is none.
bool ReadEndRecord(FILE* fp, long length, uint16_t& stated, uint32_t& directoryOffset) {
  uint8_t bytes[kEndRecordSize];
  ByteReader end(bytes, sizeof bytes);
  uint32_t signature = 0;
  return length >= kEndRecordSize && fseek(fp, length - kEndRecordSize, SEEK_SET) == 0 &&
         ReadExactly(fp, bytes, sizeof bytes) && end.ReadU32(signature) && signature == kPackEndSignature &&
         end.Skip(4) && end.ReadU16(stated) && end.Skip(6) && end.ReadU32(directoryOffset);
}

}  // namespace

Pack* ReadPack(FILE* fp, const char* path, const char* displayName) {
  const long length = FileLength(fp);
  uint16_t stated = 0;
  uint32_t directoryOffset = 0;
  if (!ReadEndRecord(fp, length, stated, directoryOffset)) {
    ReportError("Corrupted file %s\n", displayName);
    return nullptr;
  }
  const long directoryEnd = length - kEndRecordSize;

  Pack* pack = new (std::nothrow) Pack{};
  if (pack == nullptr) return nullptr;
  pack->path = strdup(path);
  // Entries beyond what the directory's bytes can hold would only be damage.
  const long start = static_cast<long>(directoryOffset);
  const long room = start <= directoryEnd ? (directoryEnd - start) / kDirectoryEntrySize : 0;
  const int capacity = room < stated ? static_cast<int>(room) : stated;
  pack->entries = new (std::nothrow) PackEntry[capacity > 0 ? capacity : 1];
  if (pack->path == nullptr || pack->entries == nullptr) {
    FreePack(pack);
    return nullptr;
  }
  const bool whole = ReadDirectory(fp, pack, capacity, start, directoryEnd, displayName) && capacity == stated;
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
  LocalHeader header;
  if (!ReadLocalHeader(fp, header)) return nullptr;
  const long skipped = static_cast<long>(header.nameLength) + header.extraLength;
  if (fseek(fp, skipped, SEEK_CUR) != 0) return nullptr;
  if (header.flags & 1) return nullptr;
  const uint32_t compressedSize = header.compressedSize;
  const uint32_t size = header.size;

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
      !UnzipMember(header.method, header.flags, compressed.data(), compressed.size(), output, size)) {
    free(output);
    return nullptr;
  }
  if (localSize != nullptr) *localSize = size;
  return output;
}
