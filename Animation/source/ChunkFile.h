#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Common/ByteReader.h"

struct FileData;

// Mesh and animation files share one container: a 20-byte header ("Zanthe", a file type, a
// version, the offset of the chunk table), then a table of typed, versioned chunks. Every
// number is little-endian.
enum : uint32_t {
  FileType_Geom = 0xFFFF0000u,
  FileType_Anim = 0xFFFF0001u,
};

enum : uint32_t {
  ChunkType_Mesh = 0xCCCC0000u,
  ChunkType_BoneAnim = 0xCCCC0003u,
  ChunkType_BoneNameList = 0xCCCC0005u,
};

enum : uint32_t {
  GEOM_FILE_VERSION = 0x201,
  ANIM_FILE_VERSION = 0x290,
  MESH_CHUNK_DESC_VERSION = 0x201,
  BONEANIM_CHUNK_DESC_VERSION = 0x290,
  BONENAMELIST_CHUNK_DESC_VERSION = 0x201,
};

enum : uint32_t { NO_CHUNK_TABLE = 0xFFFFFFFFu };

// Bounds on a bone tree read from a file: how deep it nests and how many bones it has.
enum { MAX_BONE_DEPTH = 256, MAX_BONE_NODES = 4096 };

struct ChunkEntry {
  uint32_t type;
  uint32_t version;
  uint32_t offset;  // from the start of the file
};

// One mesh or animation file, its header checked and its chunk table read. The messages of a
// failed check name the file and its kind ("mesh" or "animation").
class ChunkFile {
 public:
  ChunkFile() = default;
  ~ChunkFile();
  ChunkFile(const ChunkFile&) = delete;
  ChunkFile& operator=(const ChunkFile&) = delete;

  // Reads the named file whole, packs searched, and checks it as a file of the type.
  bool Load(const char* name, uint32_t fileType);
  // Checks bytes that are already in memory; they must outlive this object.
  bool Open(const uint8_t* data, size_t size, uint32_t fileType, const char* name);

  int GetCount() const { return static_cast<int>(entries.size()); }
  const ChunkEntry& GetEntry(int i) const { return entries[static_cast<size_t>(i)]; }
  // The bytes from entry i's offset to the end of the file; false when the offset lies past it.
  bool GetChunk(int i, ByteReader& chunk) const;

 private:
  bool ReadTable(uint32_t tableOffset, const char* kind, const char* name);

  FileData* file = nullptr;
  ByteReader bytes;
  std::vector<ChunkEntry> entries;
};

// The word a file type's messages call it by.
const char* ChunkFileKind(uint32_t fileType);
