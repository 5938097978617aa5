#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "Common/Report.h"
#include "Engine/include/MemZero.h"

// A growable array of plain records in one C-heap block. No constructor or destructor of T
// is ever run: elements are handed out zero-filled the first time and as they were left after
// Clear. When an Add does not fit, the capacity becomes n + 3n/8 + 32 for the new count n and
// the new elements read as zero. The storage only grows; Clear keeps it.
template <class T>
class DynArray {
  static_assert(std::is_trivially_copyable<T>::value, "DynArray holds plain records only");

 public:
  enum { DEFAULT_CAPACITY = 256 };

  explicit DynArray(int initialCapacity = DEFAULT_CAPACITY) { Init(initialCapacity); }
  ~DynArray() { Free(); }

  DynArray(const DynArray&) = delete;
  DynArray& operator=(const DynArray&) = delete;

  // The index of the new element, which is the old count.
  int Add() {
    const int index = count;
    ++count;
    if (count > capacity) Grow();
    return index;
  }

  // Element i, 0 <= i < GetCount().
  T* Get(int i) {
    TES_ASSERT(i>=0 && i<count);
    return &data[i];
  }
  const T* Get(int i) const {
    TES_ASSERT(i>=0 && i<count);
    return &data[i];
  }

  int GetCount() const { return count; }
  int GetCapacity() const { return capacity; }

  // count 0; the storage and its contents stay.
  void Clear() { count = 0; }

  // Releases the storage; the array holds nothing afterwards.
  void Free() {
    count = 0;
    capacity = 0;
    free(data);
    data = nullptr;
  }

  // Orders the used elements by compare (negative: a before b); equal elements keep their order.
  void Sort(int (*compare)(const T* a, const T* b)) {
    std::stable_sort(data, data + count, [compare](const T& a, const T& b) { return compare(&a, &b) < 0; });
  }

 private:
  void Init(int initialCapacity) {
    count = 0;
    capacity = initialCapacity > 0 ? initialCapacity : 1;
    data = static_cast<T*>(malloc(static_cast<size_t>(capacity) * sizeof(T)));
    if (data == nullptr) TES_FATAL("Out of memory for a growable array.");
    MemZero(data, static_cast<size_t>(capacity) * sizeof(T));
  }

  void Grow() {
    const int64_t wanted = static_cast<int64_t>(count) + (3 * static_cast<int64_t>(count)) / 8 + 32;
    if (wanted > INT32_MAX) TES_FATAL("A growable array is too large.");
    const int newCapacity = static_cast<int>(wanted);
    T* grown = static_cast<T*>(realloc(data, static_cast<size_t>(newCapacity) * sizeof(T)));
    // The old block stays valid (and is released at exit) when the reallocation fails.
    if (grown == nullptr) TES_FATAL("Out of memory for a growable array.");
    data = grown;
    capacity = newCapacity;
    MemZero(data + (count - 1), static_cast<size_t>(capacity - (count - 1)) * sizeof(T));
  }

  int32_t count;
  int32_t capacity;
  T* data;
};
