#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builders of small image files for the image tests, the benchmark and the fuzz seeds.

struct TgaLayout {
  uint8_t idLength = 0;
  uint8_t colorMapType = 0;
  uint8_t imageType = 2;
  uint16_t width = 1;
  uint16_t height = 1;
  uint8_t bitsPerPixel = 24;
  uint8_t descriptor = 0;
};

// The 18-byte header, then idLength bytes of image id, then body as it stands.
std::string TgaFile(const TgaLayout& layout, const std::string& body);

// An uncompressed 24-bit TGA of width x height pixels of one colour (r, g, b).
std::string SolidTga(int width, int height, uint8_t r, uint8_t g, uint8_t b);

// width and height at bytes 32 and 36, index bytes from byte 100 on.
std::string WalFile(uint32_t width, uint32_t height, const std::string& indexes);

// A baseline JPEG of width x height pixels of channels (1 grey, 3 RGB) bytes each, first row
// first, at the given quality.
std::string JpegFile(int width, int height, int channels, const std::vector<uint8_t>& pixels, int quality = 95);

// Bytes as text, for the in-memory file system.
std::string Bytes(std::initializer_list<int> values);
