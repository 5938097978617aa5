#pragma once

#include <cstddef>
#include <cstdint>

#include "Animation/source/ChunkFile.h"
#include "Common/StrUtil.h"

// The base of the mesh and animation files: a file of the chunk container known by its name.
// Load reads the named file, packs searched, and keeps the name; Read takes bytes in memory for
// the name already kept. Either checks the container as a file of the type and hands it to
// File::ReadChunks; false, with the cause reported, when any of it fails.
template <class File, uint32_t fileType>
class ChunkFileReader {
 public:
  bool Load(const char* fileName) {
    FormatText(name, sizeof name, "%s", fileName);
    ChunkFile file;
    return file.Load(fileName, fileType) && Chunks(file);
  }
  bool Read(const uint8_t* data, size_t size) {
    ChunkFile file;
    return file.Open(data, size, fileType, name) && Chunks(file);
  }

  char name[256];

 protected:
  ChunkFileReader() : name() {}
  ~ChunkFileReader() = default;

 private:
  bool Chunks(const ChunkFile& file) { return static_cast<File*>(this)->ReadChunks(file); }
};
