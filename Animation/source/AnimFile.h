#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Animation/source/BoneKeyNode.h"
#include "Animation/source/BoneNameList.h"

class ChunkFile;

// One loaded animation: the bone tree with its keys and the bone names. Made and owned by the
// animation manager, which loads it once per file name.
class AnimFile {
 public:
  AnimFile();
  ~AnimFile();
  AnimFile(const AnimFile&) = delete;
  AnimFile& operator=(const AnimFile&) = delete;

  // Reads the named file; false, with the cause reported, when it is missing or any of its
  // chunks is bad. A file without a bone-animation chunk loads with no bone tree.
  bool Load(const char* name);
  // The same from bytes in memory, for the file name already stored.
  bool Read(const uint8_t* data, size_t size);

  // Reports, once for this animation, that it does not fit the skeleton it is played on.
  void ReportMismatch(int poseChildren, int trackChildren) const;

  char name[256];
  uint32_t header[4];
  std::unique_ptr<BoneKeyNode> root;  // null when the file has no bone-animation chunk
  BoneNameList boneNames;

 private:
  bool ReadChunks(const ChunkFile& file);
  bool ReadBoneAnimChunk(ByteReader chunk);

  mutable bool mismatchReported;
};
