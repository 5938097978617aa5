/*
 * Clears memory four bytes at a time, then singly: ten bytes take two steps and two single bytes.
 */
#include "Engine/include/MemZero.h"

#include <cstdint>
#include <cstring>

void MemZero(void* p, size_t count) {
  uint8_t* bytes = static_cast<uint8_t*>(p);
  const uint32_t zero = 0;
  size_t i = 0;
  for (; i + sizeof(zero) <= count; i += sizeof(zero)) memcpy(bytes + i, &zero, sizeof(zero));
  for (; i < count; ++i) bytes[i] = 0;
}
