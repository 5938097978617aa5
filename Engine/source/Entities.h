#pragma once

#include <cstdint>

#include "Common/Tokenizer.h"
#include "Common/Vec3.h"

// One key and its value, both owned.
struct EntityPair {
  EntityPair* next;
  char* key;
  char* value;
};

// One entity of the map's entity text: its origin and its other keys.
struct Entity {
  Vec3 origin;
  EntityPair* pairs;
  Entity* next;
};

// The entities of the loaded map, newest first. The world owns the one list and empties it
// with the map.
//
// The entity text is not parsed yet: the list stays empty.
class Entities {
 public:
  Entities();
  ~Entities();

  Entity* First() { return head; }
  int GetCount() const { return count; }
  // Frees every entity and its pairs.
  void Clear();

  Entities(const Entities&) = delete;
  Entities& operator=(const Entities&) = delete;

 private:
  int32_t count;
  Entity* head;
  Entity* cursor;
  Tokenizer tokenizer;
  const char* lastKey;
  const char* lastValue;
};
