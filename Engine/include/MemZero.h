#pragma once

#include <cstddef>

// Sets count bytes from p to zero: whole 32-bit words first, then the last 0 to 3 bytes.
void MemZero(void* p, size_t count);
