/*
 * Rebuilds a bone tree from its depth-first records: each node reads its head and keys, then has
 * its children read themselves from the same cursor. One budget is shared by the whole recursion,
 * so size and depth are bounded before memory is taken.
 */
#include "Animation/source/BoneKeyNode.h"

#include "Animation/source/ChunkFile.h"
#include "Common/Report.h"

namespace {

const size_t kRecordSize = 48;
const size_t kKeySize = 44;

}  // namespace

bool ReadBoneRecord(ByteReader& reader, BoneRecord& record) {
  uint32_t unread = 0;
  // The keys are measured after the 48 head bytes are consumed, so a count that passes bounds the
  // later resize by the bytes left.
  return reader.ReadU32(record.id) && reader.ReadU32(unread) && reader.ReadU32(record.nChildren) &&
         reader.ReadU32(record.numKeys) && reader.Skip(32) && reader.Fits(record.numKeys, kKeySize);
}

bool ReadBoneKey(ByteReader& reader, BoneKey& key) {
  bool read = reader.ReadS32(key.time) && reader.ReadBytes(key.unread, sizeof key.unread);
  for (float& p : key.position) read = read && reader.ReadFloat(p);
  for (float& q : key.rotation) read = read && reader.ReadFloat(q);
  return read;
}

bool ChildrenFit(const ByteReader& reader, uint32_t nChildren, BoneTreeBudget& budget, int depth) {
  if (nChildren == 0) return true;
  // The root has depth 0, so a bone at depth 255 may exist but may not have children.
  if (depth + 1 >= MAX_BONE_DEPTH || !reader.Fits(nChildren, kRecordSize)) return false;
  // Children are charged before they are read. With 4000 bones counted, 96 more pass and 97 are
  // refused; subtracting avoids an overflowing sum.
  if (nChildren > static_cast<uint32_t>(MAX_BONE_NODES - budget.nodes)) return false;
  budget.nodes += static_cast<int>(nChildren);
  return true;
}

bool BoneKeyNode::Read(ByteReader& reader, BoneTreeBudget& budget, int depth) {
  BoneRecord record;
  if (!ReadBoneRecord(reader, record)) return false;
  id = record.id;
  keys.resize(record.numKeys);
  for (BoneKey& key : keys) ReadBoneKey(reader, key);
  numKeys = static_cast<int>(record.numKeys);
  if (!ChildrenFit(reader, record.nChildren, budget, depth)) {
    Free();
    return false;
  }
  // The vector gets its final size at once, since nodes cannot be copied and the parent pointers
  // need them to stay put.
  children = std::vector<BoneKeyNode>(record.nChildren);
  nChildren = static_cast<int>(record.nChildren);
  for (BoneKeyNode& child : children) {
    child.parent = this;
    if (!child.Read(reader, budget, depth + 1)) {
      Free();
      return false;
    }
  }
  return true;
}

void BoneKeyNode::Free() {
  children.clear();
  keys.clear();
  nChildren = 0;
  numKeys = 0;
}

bool ReadBoneAnimChunk(ByteReader chunk, uint32_t header[4], BoneKeyNode& root) {
  uint32_t type = 0, version = 0;
  if (!chunk.ReadU32(type) || !chunk.ReadU32(version)) return false;
  if (type != ChunkType_BoneAnim) {
    ReportError("*** Bad bone anim chunk type\n");
    return false;
  }
  if (version != BONEANIM_CHUNK_DESC_VERSION) {
    ReportError("*** Bad bone anim chunk version\n");
    return false;
  }
  for (int i = 0; i < 4; ++i) {
    if (!chunk.ReadU32(header[i])) return false;
  }
  BoneTreeBudget budget;
  return root.Read(chunk, budget);
}
