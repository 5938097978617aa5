/*
 * Loads a list of fixed 64-byte bone names and looks them up by a linear search.
 */
#include "Animation/source/BoneNameList.h"

#include <cstring>

#include "Animation/source/ChunkFile.h"
#include "Common/Report.h"

bool BoneNameList::ReadBoneNameList(ByteReader chunk) {
  uint32_t type = 0, version = 0, count = 0;
  if (!chunk.ReadU32(type) || !chunk.ReadU32(version)) return false;
  if (type != ChunkType_BoneNameList) {
    ReportError("*** Wrong bone name list type.\n");
    return false;
  }
  if (version != BONENAMELIST_CHUNK_DESC_VERSION) {
    ReportError("*** Wrong bone name list version.\n");
    return false;
  }
  if (!chunk.ReadU32(count) || !chunk.Fits(count, NAME_SIZE)) return false;
  // The count was checked against the bytes left, so this allocation is bounded and the reads
  // below need no check.
  std::vector<Name> read(count);
  for (Name& name : read) {
    chunk.ReadBytes(name.text, NAME_SIZE);
    // A name filling all 64 bytes loses its last one, which lets Find use strcmp.
    name.text[NAME_SIZE - 1] = '\0';
  }
  names.swap(read);
  return true;
}

int BoneNameList::Find(const char* name) const {
  for (size_t i = 0; i < names.size(); ++i) {
    if (strcmp(names[i].text, name) == 0) return static_cast<int>(i);
  }
  return -1;
}
