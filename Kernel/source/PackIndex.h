#pragma once

#include <cstddef>
#include <unordered_map>

struct Pack;
struct PackEntry;

// The entries of the packs by name without regard to ASCII case, so that a lookup costs the
// same however many entries the packs hold. A name held by several entries finds the one a
// walk of the pack list would find first: the pack read last, then the entry first in its
// directory. The index points into the packs and is cleared before they are freed.
class PackIndex {
 public:
  // Indexes every entry of the list that starts at packs, replacing what was indexed.
  void Build(const Pack* packs);
  void Clear();

  // The entry that name finds and its pack; false when no entry has the name.
  bool Find(const char* name, const Pack*& pack, const PackEntry*& entry) const;

 private:
  struct CaselessHash {
    size_t operator()(const char* name) const;
  };
  struct CaselessEqual {
    bool operator()(const char* a, const char* b) const;
  };
  struct Location {
    const Pack* pack;
    const PackEntry* entry;
  };

  std::unordered_map<const char*, Location, CaselessHash, CaselessEqual> entries;
};
