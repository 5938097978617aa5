#pragma once

#include <cstdint>
#include <vector>

#include "Common/ByteReader.h"

// One key of a bone's track: the time in frames (30 a second), a position and a rotation
// quaternion (x, y, z, w). The layout of the file's 44-byte key.
struct BoneKey {
  int32_t time;
  uint8_t unread[12];
  float position[3];
  float rotation[4];
};
static_assert(sizeof(BoneKey) == 44, "BoneKey is the 44-byte key of the animation files");

// The head of a bone record: the bone's index in the bone-name list, how many children
// follow its keys, and how many keys it has.
struct BoneRecord {
  uint32_t id;
  uint32_t nChildren;
  uint32_t numKeys;
};

// Counts the bones of one tree, its root included, against MAX_BONE_NODES.
struct BoneTreeBudget {
  int nodes = 1;
};

// One bone of an animation: its keys and its child tracks, depth first as the file stores
// them.
class BoneKeyNode {
 public:
  BoneKeyNode() = default;
  BoneKeyNode(const BoneKeyNode&) = delete;
  BoneKeyNode& operator=(const BoneKeyNode&) = delete;

  // Reads the record at the reader's cursor and all its descendants, leaving the cursor after
  // the last of them. False, with the tree freed, when a count does not fit in the bytes left
  // or the tree nests or grows past its bounds.
  bool Read(ByteReader& reader, BoneTreeBudget& budget, int depth = 0);
  void Free();

  uint32_t id = 0;
  BoneKeyNode* parent = nullptr;
  std::vector<BoneKeyNode> children;
  int nChildren = 0;
  int numKeys = 0;
  std::vector<BoneKey> keys;
};

// Reads a bone record head (48 bytes) and checks that its keys fit in what is left.
bool ReadBoneRecord(ByteReader& reader, BoneRecord& record);
// Reads one 44-byte key.
bool ReadBoneKey(ByteReader& reader, BoneKey& key);
// Whether a record may have nChildren children: each takes at least a head's bytes, and the
// tree may not outgrow its bounds.
bool ChildrenFit(const ByteReader& reader, uint32_t nChildren, BoneTreeBudget& budget, int depth);

// Reads a bone-animation chunk: its type and version (reported when wrong), its four header
// words, and the bone tree from offset 24.
bool ReadBoneAnimChunk(ByteReader chunk, uint32_t header[4], BoneKeyNode& root);
