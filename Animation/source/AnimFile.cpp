/*
 * Fills one animation from its chunk container: the base class opens the file or takes its bytes,
 * then calls ReadChunks, which sorts the chunks by type into the bone tree and the name list.
 * Other chunk types are passed over.
 */
#include "Animation/source/AnimFile.h"

#include <cstring>

#include "Animation/source/ChunkFile.h"
#include "Common/Report.h"

AnimFile::AnimFile() : header(), mismatchReported(false) {}

AnimFile::~AnimFile() = default;

// Every chunk is read in table order; the first bad one fails the file, and nothing read
// before it stays.
bool AnimFile::ReadChunks(const ChunkFile& file) {
  for (int i = 0; i < file.GetCount(); ++i) {
    const uint32_t type = file.GetEntry(i).type;
    ByteReader chunk;
    if (type == ChunkType_BoneAnim) {
      // A second bone tree is reported and skipped without failing the file, whereas a second name
      // list replaces the first.
      if (root != nullptr) {
        ReportError("*** Multiple skeletons in file %s\n", name);
        continue;
      }
      if (!file.GetChunk(i, chunk) || !ReadBoneAnimChunk(chunk)) {
        ReportError("*** Bad bone anim chunk in %s\n", name);
        root.reset();
        return false;
      }
    } else if (type == ChunkType_BoneNameList) {
      if (!file.GetChunk(i, chunk) || !boneNames.ReadBoneNameList(chunk)) {
        ReportError("*** Bad bone name list chunk in %s\n", name);
        root.reset();
        return false;
      }
    }
  }
  return true;
}

bool AnimFile::ReadBoneAnimChunk(ByteReader chunk) {
  std::unique_ptr<BoneKeyNode> tree(new BoneKeyNode());
  // The tree is built aside and moved in only when complete, so root is either null or whole. The
  // leading :: reaches the free function that this member hides.
  if (!::ReadBoneAnimChunk(chunk, header, *tree)) return false;
  root = std::move(tree);
  return true;
}

void AnimFile::ReportMismatch(int poseChildren, int trackChildren) const {
  if (mismatchReported) return;
  mismatchReported = true;
  ReportError("*** Animation %s does not fit its skeleton: a bone has %d children there and %d here.\n", name,
              poseChildren, trackChildren);
}
