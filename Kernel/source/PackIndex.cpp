/*
 * Builds and queries a hash map from entry name to pack and entry. The keys are the name pointers
 * inside the pack entries themselves, not copies, so an entry must keep its address and its name
 * while it is indexed.
 */
#include "Kernel/source/PackIndex.h"

#include <cstdint>

#include "Kernel/source/Pack.h"
#include "Platform/CaselessPath.h"

namespace {

// The folding CompareCaseless applies, so that names it finds equal hash alike.
unsigned char FoldCase(char c) {
  // The unsigned type keeps bytes from 128 up positive; sign-extended, they would flip the upper
  // bits of the 64-bit hash as well. 'A' (65) becomes 97, and a byte such as 200 stays 200.
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

}  // namespace

size_t PackIndex::CaselessHash::operator()(const char* name) const {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (; *name != '\0'; ++name) hash = (hash ^ FoldCase(*name)) * 1099511628211ull;
  return static_cast<size_t>(hash);
}

bool PackIndex::CaselessEqual::operator()(const char* a, const char* b) const { return CompareCaseless(a, b) == 0; }

void PackIndex::Build(const Pack* packs) {
  entries.clear();
  for (const Pack* pack = packs; pack != nullptr; pack = pack->next) {
    for (int i = 0; i < pack->count; ++i) {
      const PackEntry& entry = pack->entries[i];
      entries.emplace(entry.name, Location{pack, &entry});  // an earlier find keeps its place
    }
  }
}

void PackIndex::Clear() { entries.clear(); }

bool PackIndex::Find(const char* name, const Pack*& pack, const PackEntry*& entry) const {
  const auto found = entries.find(name);
  if (found == entries.end()) return false;
  pack = found->second.pack;
  entry = found->second.entry;
  return true;
}
