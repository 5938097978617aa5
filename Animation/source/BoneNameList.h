#pragma once

#include <vector>

#include "Common/ByteReader.h"

// The bone names of a mesh, an animation or a skeleton: a bone is its index in this list.
// Every name is terminated within its 64 bytes, whatever the file held.
class BoneNameList {
 public:
  enum { NAME_SIZE = 64 };

  // Replaces the names with those of a bone-name list chunk. A chunk of another type or
  // version, or one cut short, is refused and leaves the names as they were.
  bool ReadBoneNameList(ByteReader chunk);

  int GetCount() const { return static_cast<int>(names.size()); }
  const char* GetName(int i) const { return names[static_cast<size_t>(i)].text; }
  // The index of the first name equal to name (case-sensitive); -1 when none is.
  int Find(const char* name) const;

 private:
  struct Name {
    char text[NAME_SIZE];
  };
  std::vector<Name> names;
};
