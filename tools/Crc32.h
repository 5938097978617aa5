#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32 of ZIP archives (polynomial 0xEDB88320), continued from crc (0 to start).
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
