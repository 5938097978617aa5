#include "Engine/source/Entities.h"

Entities::Entities() : count(0), head(nullptr), cursor(nullptr), lastKey(nullptr), lastValue(nullptr) {}

Entities::~Entities() { Clear(); }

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
