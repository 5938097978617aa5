/*
 * Opens the container shared by meshes and animations and checks it in file order: signature,
 * type, version, table offset, then the table itself. Load gets the bytes from the file system and
 * passes them to Open, which also serves bytes already in memory. Chunks are handed out as readers
 * over those same bytes.
 */
#include "Animation/source/ChunkFile.h"

#include <cstring>

#include "Common/Report.h"
#include "Common/TesIFileSystem.h"
#include "Kernel/include/Modules.h"

namespace {

const size_t kEntrySize = 12;
// "Zanthe" and its terminator; the two bytes after it are free.
const char kSignature[] = "Zanthe";

uint32_t VersionOf(uint32_t fileType) {
  return fileType == FileType_Anim ? ANIM_FILE_VERSION : GEOM_FILE_VERSION;
}

}  // namespace

const char* ChunkFileKind(uint32_t fileType) { return fileType == FileType_Anim ? "animation" : "mesh"; }

ChunkFile::~ChunkFile() {
  // Only Load sets file, so bytes given to Open are left to their owner. Chunk readers from a
  // loaded file must not be used after this.
  if (file != nullptr) fsys->CloseFile(file);
}

bool ChunkFile::Load(const char* name, uint32_t fileType) {
  file = fsys->OpenFile(name, true);
  if (file == nullptr) {
    ReportError("*** Error loading %s file: %s\n", ChunkFileKind(fileType), name);
    return false;
  }
  return Open(file->data, file->size, fileType, name);
}

bool ChunkFile::Open(const uint8_t* data, size_t size, uint32_t fileType, const char* name) {
  const char* kind = ChunkFileKind(fileType);
  bytes = ByteReader(data, size);
  entries.clear();
  char signature[8];
  uint32_t type = 0, version = 0, tableOffset = 0;
  // The comparison covers seven bytes, terminator included, so a longer word with the same
  // beginning is refused.
  if (!bytes.ReadBytes(signature, sizeof signature) || memcmp(signature, kSignature, sizeof kSignature) != 0) {
    ReportError("*** Invalid %s file: %s (wrong signature)\n", kind, name);
    return false;
  }
  if (!bytes.ReadU32(type) || !bytes.ReadU32(version) || !bytes.ReadU32(tableOffset)) {
    ReportError("*** Invalid %s file: %s (header cut short)\n", kind, name);
    return false;
  }
  if (type != fileType) {
    ReportError("*** Invalid %s file: %s (wrong file type)\n", kind, name);
    return false;
  }
  if (version != VersionOf(fileType)) {
    ReportError("*** Invalid %s file: %s (wrong version number)\n", kind, name);
    return false;
  }
  if (tableOffset == NO_CHUNK_TABLE) {
    ReportError("*** Invalid %s file: %s (no chunk table)\n", kind, name);
    return false;
  }
  return ReadTable(tableOffset, kind, name);
}

// Only the first byte of the table's count field counts, so a table holds at most 255 chunks.
bool ChunkFile::ReadTable(uint32_t tableOffset, const char* kind, const char* name) {
  ByteReader table;
  uint8_t count = 0;
  // The offset is compared first because the subtraction would wrap for one past the end. A table
  // of 3 chunks needs 4 + 3 * 12 = 40 bytes from there.
  if (tableOffset > bytes.Size() || !bytes.Sub(tableOffset, bytes.Size() - tableOffset, table) ||
      !table.ReadU8(count) || !table.Skip(3) || !table.Fits(count, kEntrySize)) {
    ReportError("*** Invalid %s file: %s (chunk table past the end of the file)\n", kind, name);
    return false;
  }
  entries.resize(count);
  for (ChunkEntry& entry : entries) {
    table.ReadU32(entry.type);
    table.ReadU32(entry.version);
    table.ReadU32(entry.offset);
  }
  return true;
}

bool ChunkFile::GetChunk(int i, ByteReader& chunk) const {
  const uint32_t offset = GetEntry(i).offset;
  // An entry has no length, so a chunk reaches to the end of the file and its reader must stop by
  // its own counts. An offset equal to the size is refused too.
  if (offset >= bytes.Size()) return false;
  return bytes.Sub(offset, bytes.Size() - offset, chunk);
}
