/*
 * Keeps 32-bit settings in a process-wide list of key and value name pairs, which reads, writes
 * and existence checks search from the front through one case-insensitive helper.
 */
#include "Platform/RegistryStore.h"

#include <strings.h>

#include <string>
#include <vector>

namespace {

struct Entry {
  std::string key;
  std::string value;
  uint32_t data;
};

std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

// The pointer goes into the vector, so a later push_back or clear leaves it dangling; use it at
// once.
Entry* Find(const char* key, const char* value) {
  if (key == nullptr || value == nullptr) {
    return nullptr;
  }
  for (Entry& entry : Entries()) {
    if (strcasecmp(entry.key.c_str(), key) == 0 && strcasecmp(entry.value.c_str(), value) == 0) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace

bool RegistryReadDword(const char* key, const char* value, uint32_t* out) {
  const Entry* entry = Find(key, value);
  if (entry == nullptr) {
    return false;
  }
  // A null out turns the read into an existence test.
  if (out != nullptr) {
    *out = entry->data;
  }
  return true;
}

void RegistryWriteDword(const char* key, const char* value, uint32_t data) {
  if (key == nullptr || value == nullptr) {
    return;
  }
  if (Entry* entry = Find(key, value)) {
    entry->data = data;
    return;
  }
  Entries().push_back(Entry{key, value, data});
}

bool RegistryValueExists(const char* key, const char* value) {
  return Find(key, value) != nullptr;
}

void RegistryClear() {
  Entries().clear();
}
