#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Animation/source/BoneKeyNode.h"
#include "Animation/source/BoneNameList.h"
#include "Animation/source/ChunkFileReader.h"

// One loaded animation: the bone tree with its keys and the bone names. Made and owned by the
// animation manager, which loads it once per file name.
class AnimFile : public ChunkFileReader<AnimFile, FileType_Anim> {
 public:
  AnimFile();
  ~AnimFile();
  AnimFile(const AnimFile&) = delete;
  AnimFile& operator=(const AnimFile&) = delete;

  // Reports, once for this animation, that it does not fit the skeleton it is played on.
  void ReportMismatch(int poseChildren, int trackChildren) const;

  uint32_t header[4];
  std::unique_ptr<BoneKeyNode> root;  // null when the file has no bone-animation chunk
  BoneNameList boneNames;

 private:
  friend class ChunkFileReader<AnimFile, FileType_Anim>;
  // A file without a bone-animation chunk loads with no bone tree.
  bool ReadChunks(const ChunkFile& file);
  bool ReadBoneAnimChunk(ByteReader chunk);

  mutable bool mismatchReported;
};
