/*
 * Decodes true-colour TGA files, stored plainly or run-length packed, into rows of red, green,
 * blue and optional alpha, and fills in the header for writing one. ReadTga checks the header and
 * the amount of data before it allocates, then one of two readers feeds pixels to a RowWriter,
 * which settles channel and row order. Failures travel up as a message, with null meaning success.
 */
#include <cstdlib>

#include "Common/ByteReader.h"
#include "Common/TesIRender.h"
#include "Engine/source/ImageFile.h"

namespace {

enum {
  TGA_TRUECOLOR = 2,
  TGA_TRUECOLOR_RLE = 10,
  TGA_TOP_FIRST = 0x20,  // descriptor bit: the first stored row is the top one
  TGA_RUN = 0x80,        // packet bit: one pixel repeated
};

struct TgaHeader {
  uint8_t idLength;
  uint8_t colorMapType;
  uint8_t imageType;
  uint16_t width;
  uint16_t height;
  uint8_t bitsPerPixel;
  uint8_t descriptor;
};

bool ReadHeader(ByteReader& file, TgaHeader& h) {
  // Reads the 18 header bytes in file order, stopping at the first that is missing. The 9 skipped
  // bytes are the colour map's description and the image's origin.
  return file.ReadU8(h.idLength) && file.ReadU8(h.colorMapType) && file.ReadU8(h.imageType) &&
         file.Skip(9) && file.ReadU16(h.width) && file.ReadU16(h.height) && file.ReadU8(h.bitsPerPixel) &&
         file.ReadU8(h.descriptor);
}

const char* CheckHeader(const TgaHeader& h) {
  if (h.colorMapType != 0) return "colour-mapped images are not read";
  if (h.imageType != TGA_TRUECOLOR && h.imageType != TGA_TRUECOLOR_RLE) {
    return "only true-colour images (types 2 and 10) are read";
  }
  if (h.bitsPerPixel != 24 && h.bitsPerPixel != 32) return "only 24- and 32-bit pixels are read";
  if (h.width == 0 || h.height == 0) return "the image has no pixels";
  if (h.width > MAX_IMAGE_SIDE || h.height > MAX_IMAGE_SIDE) return "the image is larger than 8192 pixels a side";
  return nullptr;
}

// Places the pixels in file order into the image's rows: the file's first row becomes the
// image's last one unless the file is stored top row first.
class RowWriter {
 public:
  RowWriter(uint8_t* pixels, int width, int height, int bytesPerPixel, bool topFirst)
      : pixels(pixels), width(width), height(height), bpp(bytesPerPixel), topFirst(topFirst) {
    StartRow();
  }

  bool Done() const { return row == height; }

  // One pixel stored blue, green, red (, alpha), written red, green, blue (, alpha).
  void Put(const uint8_t* stored) {
    out[0] = stored[2];
    out[1] = stored[1];
    out[2] = stored[0];
    if (bpp == 4) out[3] = stored[3];
    out += bpp;
    if (++column == width) {
      ++row;
      // No row is started after the last one: in a bottom-first file its target would be -1.
      if (!Done()) StartRow();
    }
  }

 private:
  void StartRow() {
    // With a height of 3 and the bottom row stored first, rows 0, 1 and 2 go to 2, 1 and 0.
    const int target = topFirst ? row : height - 1 - row;
    out = pixels + static_cast<size_t>(target) * width * bpp;
    column = 0;
  }

  uint8_t* pixels;
  int width;
  int height;
  int bpp;
  bool topFirst;
  int row = 0;
  int column = 0;
  uint8_t* out = nullptr;
};

// Does no bounds checks of its own; ReadTga must have made sure that all the pixels are there.
void ReadStored(ByteReader& file, RowWriter& rows, int bpp) {
  const uint8_t* stored = file.Cursor();
  while (!rows.Done()) {
    rows.Put(stored);
    stored += bpp;
  }
}

const char* ReadRunLength(ByteReader& file, RowWriter& rows, int bpp) {
  uint8_t pixel[4];
  while (!rows.Done()) {
    uint8_t head = 0;
    if (!file.ReadU8(head)) return "the run-length data ends before the image is complete";
    // The low seven bits hold the count less one: 0x83 is a run of 4 pixels, 0x03 is 4 separate
    // pixels.
    const int count = (head & 0x7F) + 1;
    if (head & TGA_RUN) {
      if (!file.ReadBytes(pixel, bpp)) return "a run-length packet ends inside its pixel";
      // A packet may cross from one row into the next; pixels beyond the end of the image are
      // dropped.
      for (int i = 0; i < count && !rows.Done(); ++i) rows.Put(pixel);
    } else {
      for (int i = 0; i < count && !rows.Done(); ++i) {
        if (!file.ReadBytes(pixel, bpp)) return "a run-length packet ends before its pixels";
        rows.Put(pixel);
      }
    }
  }
  return nullptr;
}

}  // namespace

// On success the caller owns the pixels and releases them with free. On failure pixels is null and
// the other fields are untouched.
const char* ReadTga(const uint8_t* data, size_t size, TexDesc* image) {
  image->pixels = nullptr;
  ByteReader file(data, size);
  TgaHeader h;
  if (!ReadHeader(file, h)) return "the file is shorter than a TGA header";
  if (const char* why = CheckHeader(h)) return why;
  if (!file.Skip(h.idLength)) return "the image id runs past the end of the file";

  const int bpp = h.bitsPerPixel / 8;
  const size_t count = static_cast<size_t>(h.width) * h.height;
  if (h.imageType == TGA_TRUECOLOR && !file.Fits(count, bpp)) {
    return "the pixel data ends before the image is complete";
  }
  // A packet of 1 + bpp bytes gives at most 128 pixels.
  if (h.imageType == TGA_TRUECOLOR_RLE && count > file.Remaining() / (1 + bpp) * 128) {
    return "the run-length data is too short for the image";
  }

  uint8_t* pixels = static_cast<uint8_t*>(malloc(count * bpp));
  if (pixels == nullptr) return "out of memory for the pixels";
  RowWriter rows(pixels, h.width, h.height, bpp, (h.descriptor & TGA_TOP_FIRST) != 0);
  if (h.imageType == TGA_TRUECOLOR) {
    ReadStored(file, rows, bpp);
  } else if (const char* why = ReadRunLength(file, rows, bpp)) {
    free(pixels);
    return why;
  }
  image->width = h.width;
  image->height = h.height;
  image->bytesPerPixel = bpp;
  image->pixels = pixels;
  return nullptr;
}

// Sizes go low byte first: 640 is stored as 0x80, 0x02. The descriptor stays 0, which declares the
// bottom row first.
void WriteTgaHeader(uint8_t header[TGA_HEADER_SIZE], int width, int height) {
  for (int i = 0; i < TGA_HEADER_SIZE; ++i) header[i] = 0;
  header[2] = TGA_TRUECOLOR;
  header[12] = static_cast<uint8_t>(width & 0xFF);
  header[13] = static_cast<uint8_t>((width >> 8) & 0xFF);
  header[14] = static_cast<uint8_t>(height & 0xFF);
  header[15] = static_cast<uint8_t>((height >> 8) & 0xFF);
  header[16] = 24;
}
