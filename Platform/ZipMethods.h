#pragma once

#include <cstddef>
#include <cstdint>

// Decompressors of the published ZIP member methods. Each decodes exactly the inSize bytes
// given and must produce exactly outSize bytes; data that ends early, is inconsistent or
// would produce more or fewer bytes gives false (the output is then unspecified).

enum ZipMethod {
  ZIP_STORED = 0,
  ZIP_SHRUNK = 1,
  ZIP_REDUCED1 = 2,
  ZIP_REDUCED4 = 5,
  ZIP_IMPLODED = 6,
  ZIP_DEFLATED = 8,
};

// Chooses the decompressor by method (0 stored, 1 shrunk, 2 to 5 reduced with factors 1 to 4,
// 6 imploded, 8 deflated); flags are the member's general-purpose flags (implode reads its
// window size and tree count from bits 1 and 2). Any other method gives false.
bool UnzipMember(int method, unsigned flags, const uint8_t* in, size_t inSize, uint8_t* out,
                 size_t outSize);

bool InflateRaw(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);
bool Unshrink(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);
bool Unreduce(int factor, const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);
bool Explode(unsigned flags, const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);
