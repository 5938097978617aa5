/*
 * Reads the map's entity text into a linked list of entities, each with a list of key and value
 * strings that it owns, and answers lookups by key. Parse takes entities one after another until a
 * token other than an opening brace turns up, and puts new ones at the head. Find keeps its place
 * between calls, so that repeating a call walks through the matches; Clear frees the lists and
 * resets that place.
 */
#include "Engine/include/Entities.h"

#include <cstring>

#include "Common/Report.h"
#include "Common/StrUtil.h"
#include "Platform/CaselessPath.h"

namespace {

char* CopyText(const char* text) {
  const size_t size = strlen(text) + 1;
  char* copy = new char[size];
  memcpy(copy, text, size);
  return copy;
}

const EntityPair* FindPair(const Entity* entity, const char* key) {
  if (entity == nullptr || key == nullptr) return nullptr;
  // Pairs are put in at the front, so for a key that occurs twice the value written last is found.
  for (const EntityPair* pair = entity->pairs; pair != nullptr; pair = pair->next)
    if (CompareCaseless(pair->key, key) == 0) return pair;
  return nullptr;
}

}  // namespace

Entities::Entities() : count(0), head(nullptr), cursor(nullptr), lastKey(nullptr), lastValue(nullptr) {}

Entities::~Entities() { Clear(); }

void Entities::Parse(const char* text, int length) {
  tokenizer = Tokenizer();
  if (text == nullptr || length <= 0) return;
  tokenizer.SetBuffer(text, length);
  while (ParseEntity()) {
  }
}

bool Entities::ParseEntity() {
  if (!tokenizer.GetToken(true) || strcmp(tokenizer.token, "{") != 0) return false;
  Entity* entity = new Entity{Vec3{0.0f, 0.0f, 0.0f}, nullptr, head};
  // Linked in before its pairs are read, so an entity cut short by the end of the text stays in
  // the list and Clear frees it.
  head = entity;
  ++count;
  while (ParsePair(entity)) {
  }
  return true;
}

// False at the end of the entity.
bool Entities::ParsePair(Entity* entity) {
  if (!tokenizer.GetToken(true) || strcmp(tokenizer.token, "}") == 0) return false;
  // The origin is kept as numbers and not as a pair, so ValueForKey gives an empty string for it.
  if (strcmp(tokenizer.token, "origin") == 0) return ParseOrigin(entity);
  // The empty value is a heap copy too, so a key without a value still has something that delete[]
  // may free.
  EntityPair* pair = new EntityPair{entity->pairs, CopyText(tokenizer.token), CopyText("")};
  entity->pairs = pair;
  if (!tokenizer.GetToken(false) || strcmp(tokenizer.token, "}") == 0) return false;
  delete[] pair->value;
  pair->value = CopyText(tokenizer.token);
  return true;
}

bool Entities::ParseOrigin(Entity* entity) {
  if (!tokenizer.GetToken(true)) return false;
  Tokenizer numbers;
  // The whole origin is one token, such as "0 64 32", which a second tokenizer splits into its
  // three numbers.
  numbers.SetString(tokenizer.token);
  for (int i = 0; i < 3; ++i) {
    if (!numbers.GetToken(true)) return false;
    entity->origin[i] = static_cast<float>(TextToFloat(numbers.token));
  }
  return true;
}

const char* Entities::ValueForKey(const Entity* entity, const char* key) const {
  const EntityPair* pair = FindPair(entity, key);
  return pair != nullptr ? pair->value : "";
}

float Entities::FloatForKey(const Entity* entity, const char* key) const {
  const EntityPair* pair = FindPair(entity, key);
  return pair != nullptr ? static_cast<float>(TextToFloat(pair->value)) : 0.0f;
}

void Entities::VectorForKey(const Entity* entity, const char* key, Vec3* out) const {
  *out = Vec3{0.0f, 0.0f, 0.0f};
  if (entity == nullptr || key == nullptr) return;
  if (CompareCaseless(key, "origin") == 0) {
    *out = entity->origin;
    return;
  }
  const EntityPair* pair = FindPair(entity, key);
  if (pair == nullptr) return;
  Tokenizer numbers;
  numbers.SetString(pair->value);
  Vec3 value;
  for (int i = 0; i < 3; ++i) {
    // out changes only after three numbers were read: "1 2" leaves it at zero.
    if (!numbers.GetToken(true)) return;
    value[i] = static_cast<float>(TextToFloat(numbers.token));
  }
  *out = value;
}

Entity* Entities::Find(const char* key, const char* value) {
  TES_ASSERT_AT(key != nullptr, "key!=NULL", __FILE__, __LINE__);
  TES_ASSERT_AT(value != nullptr, "value!=NULL", __FILE__, __LINE__);
  Entity* from = head;
  // The search goes on after the last match only if both pointers, not just their texts, are those
  // of the previous call. With two matching entities, repeated calls return the newer, the older,
  // then null, and stay at null until the key or value pointer changes or Clear runs. An empty
  // value also matches entities that lack the key.
  if (key == lastKey && value == lastValue) from = cursor != nullptr ? cursor->next : nullptr;
  lastKey = key;
  lastValue = value;
  for (Entity* entity = from; entity != nullptr; entity = entity->next) {
    if (CompareCaseless(ValueForKey(entity, key), value) == 0) {
      cursor = entity;
      return entity;
    }
  }
  cursor = nullptr;
  return nullptr;
}

void Entities::Clear() {
  while (head != nullptr) {
    Entity* entity = head;
    head = entity->next;
    while (entity->pairs != nullptr) {
      EntityPair* pair = entity->pairs;
      entity->pairs = pair->next;
      delete[] pair->key;
      delete[] pair->value;
      delete pair;
    }
    delete entity;
  }
  count = 0;
  cursor = nullptr;
  lastKey = nullptr;
  lastValue = nullptr;
}
