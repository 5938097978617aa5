#pragma once

#include <cstdint>

#include "Common/Tokenizer.h"
#include "Common/Vec3.h"

// One key and its value, both owned.
struct EntityPair {
  EntityPair* next;
  char* key;
  char* value;  // "" when the key has no value
};

// One entity of the map's entity text: its origin and its other keys, the last in the text
// first.
struct Entity {
  Vec3 origin;  // (0, 0, 0) without an "origin" key
  EntityPair* pairs;
  Entity* next;
};

// The entities of the loaded map, the last of the text first. The world owns the one list,
// fills it once per map load from the map's entity text and empties it with the map; the
// strings it hands out stay valid (and may be edited in place) until then.
//
// The text is a run of entities "{" key value ... "}", keys and values tokens of the
// Tokenizer, a key and its value on one line. Malformed text never fails: parsing stops at a
// token that cannot start an entity, and an entity cut short keeps what was read.
class Entities {
 public:
  Entities();
  ~Entities();

  void Parse(const char* text, int length);
  Entity* First() { return head; }
  int GetCount() const { return count; }

  // The value of the entity's first pair in list order whose key equals key without regard to
  // case; "" (never null) for none or a null entity. "origin" is no pair: use VectorForKey.
  const char* ValueForKey(const Entity* entity, const char* key) const;
  float FloatForKey(const Entity* entity, const char* key) const;
  // The entity's origin for "origin" (any case); otherwise three numbers of the key's value,
  // (0, 0, 0) when there are fewer or no such key.
  void VectorForKey(const Entity* entity, const char* key, Vec3* out) const;
  // The entities whose value for key equals value without regard to case, one per call: a
  // call with the same two pointers as the last goes on after the entity returned last, any
  // other call starts again from the first. Null when no further entity matches.
  Entity* Find(const char* key, const char* value);

  // Frees every entity and its pairs.
  void Clear();

  Entities(const Entities&) = delete;
  Entities& operator=(const Entities&) = delete;

 private:
  bool ParseEntity();
  bool ParsePair(Entity* entity);
  bool ParseOrigin(Entity* entity);

  int32_t count;
  Entity* head;
  Entity* cursor;
  Tokenizer tokenizer;
  const char* lastKey;
  const char* lastValue;
};
