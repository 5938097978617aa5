#pragma once

#include <cstdint>

// One slot of a resource manager: a reference count and the object. A slot whose object is
// null is free, and its count is then always 0.
template <class T>
struct ResourceSlot {
  int32_t refCount;
  T* object;
};
