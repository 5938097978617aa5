#pragma once

#include <cstddef>
#include <cstdint>

struct TexDesc;

// Readers of the image files that materials name, and the header of the TGA files that
// screenshots write. A reader checks the file's header against its size before it reads a
// pixel, and on success sets width, height, bytesPerPixel and pixels (a malloc block that
// the caller frees) and returns null; otherwise it returns why the file was refused and
// leaves pixels null. Pixels come out RGB or RGBA, first row first.

enum {
  // Neither side of an image may exceed this: the renderer caps textures far below it, and
  // a forged header cannot ask for gigabytes.
  MAX_IMAGE_SIDE = 8192,
  TGA_HEADER_SIZE = 18,
  WAL_HEADER_SIZE = 100,
};

// TGA true-colour images, stored (type 2) or run-length coded (type 10), of 24 or 32 bits.
// An image id (its length in byte 0) is skipped; bit 5 of the descriptor (byte 17) marks
// files stored top row first, the others are stored bottom row first.
const char* ReadTga(const uint8_t* data, size_t size, TexDesc* image);

// WAL images: width and height (uint32) at bytes 32 and 36, one palette index a pixel from
// byte 100 on.
const char* ReadWal(const uint8_t* data, size_t size, TexDesc* image);

// JPEG images through the JPEG library's three calls. Grey images are expanded to RGB, since
// the renderer uploads one byte a pixel as alpha. The two failures of the library itself
// (JPEG_INIT_FAILED, JPEG_FREE_FAILED) are returned as those very pointers; the others are
// the texture manager's messages without their "*** " and line end.
const char* ReadJpeg(const uint8_t* data, size_t size, TexDesc* image);
extern const char* const JPEG_INIT_FAILED;
extern const char* const JPEG_FREE_FAILED;

// The 256 colours a WAL pixel indexes, red, green, blue.
extern const uint8_t WalPalette[256][3];

// The 18-byte header of an uncompressed 24-bit TGA of the given size, stored bottom row
// first.
void WriteTgaHeader(uint8_t header[TGA_HEADER_SIZE], int width, int height);
