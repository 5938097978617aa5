/*
 * Checks the TGA, WAL and JPEG readers on small files built in memory by the image writer. Each
 * test hands a file to `Decoded`, which runs one reader and keeps its result: the reason for a
 * refusal, or the size and pixels of the image. Good files are compared byte for byte, except JPEG
 * ones, which may differ by a small tolerance. One table of damaged files then checks that a
 * refusal gives the expected reason and leaves no pixels behind. The last test checks the header
 * that the TGA writer produces.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Common/TesIRender.h"
#include "Engine/source/ImageFile.h"
#include "tools/ImageWriter.h"

namespace {

// Returns null when the image was read, or else a text saying why it was refused.
typedef const char* (*Reader)(const uint8_t*, size_t, TexDesc*);

// Decodes from a heap block of exactly the file's size, so a read past its end is caught.
class Decoded {
 public:
  Decoded(Reader reader, const std::string& file) : bytes(file.begin(), file.end()) {
    // No real image has these values, so a size the reader fails to set shows up in the tests.
    image.width = image.height = image.bytesPerPixel = -1;
    why = reader(bytes.data(), bytes.size(), &image);
  }
  // The pixels belong to the caller and come from the C heap. After a refusal the pointer is null,
  // which `free` accepts.
  ~Decoded() { free(image.pixels); }

  // Built with an explicit length, so zero bytes among the pixels count. A refused file gives an
  // empty string.
  std::string Pixels() const {
    if (image.pixels == nullptr) return std::string();
    return std::string(reinterpret_cast<const char*>(image.pixels),
                       static_cast<size_t>(image.width) * image.height * image.bytesPerPixel);
  }

  std::vector<uint8_t> bytes;
  TexDesc image = {};
  const char* why;
};

// Type 2 is uncompressed true-colour and type 10 the same with run-length packets.
TgaLayout Layout(uint8_t type, uint16_t width, uint16_t height, uint8_t bits = 24) {
  TgaLayout layout;
  layout.imageType = type;
  layout.width = width;
  layout.height = height;
  layout.bitsPerPixel = bits;
  return layout;
}

TEST(TgaReader, StoredRowsComeOutTopFirstAsRedGreenBlue) {
  // Stored bottom row first: the file's first row is the image's last.
  Decoded tga(ReadTga, TgaFile(Layout(2, 2, 2), Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})));
  ASSERT_EQ(tga.why, nullptr);
  EXPECT_EQ(tga.image.width, 2);
  EXPECT_EQ(tga.image.height, 2);
  EXPECT_EQ(tga.image.bytesPerPixel, 3);
  // The file's third pixel, stored blue first as 7 8 9, starts the top row and comes out as 9 8 7.
  EXPECT_EQ(tga.Pixels(), Bytes({9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));
}

TEST(TgaReader, ThirtyTwoBitPixelsKeepTheirAlpha) {
  Decoded tga(ReadTga, TgaFile(Layout(2, 1, 1, 32), Bytes({10, 20, 30, 40})));
  ASSERT_EQ(tga.why, nullptr);
  EXPECT_EQ(tga.image.bytesPerPixel, 4);
  // Only blue and red change places; the alpha 40 stays last.
  EXPECT_EQ(tga.Pixels(), Bytes({30, 20, 10, 40}));
}

TEST(TgaReader, AnImageIdIsSkippedAndTopFirstFilesKeepTheirRowOrder) {
  TgaLayout layout = Layout(2, 1, 2);
  // The reader must step over these five bytes between the header and the pixels.
  layout.idLength = 5;
  // Bit 0x20 marks the top row as stored first, so only the bytes within each pixel are turned
  // round.
  layout.descriptor = 0x20;
  Decoded tga(ReadTga, TgaFile(layout, Bytes({1, 2, 3, 4, 5, 6})));
  ASSERT_EQ(tga.why, nullptr);
  EXPECT_EQ(tga.Pixels(), Bytes({3, 2, 1, 6, 5, 4}));
}

TEST(TgaReader, RunLengthPacketsRunOnAcrossRowsAndStopWhenTheImageIsFull) {
  // 3 x 2: a run of 4 crosses from the file's first row into its second, a raw packet of 3
  // holds one pixel more than the image has room for.
  const std::string packets = Bytes({0x83, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  // 0x83 has the high bit set, so it is a run of 3 + 1 = 4 pixels; 0x02 is a raw packet of 2 + 1 =
  // 3. The image holds 6, so pixel 10 11 12 is dropped. The file's second row is the run's last
  // pixel followed by 4 5 6 and 7 8 9.
  Decoded tga(ReadTga, TgaFile(Layout(10, 3, 2), packets));
  ASSERT_EQ(tga.why, nullptr);
  EXPECT_EQ(tga.Pixels(), Bytes({3, 2, 1, 6, 5, 4, 9, 8, 7,  // image row 0: the file's second row
                                 3, 2, 1, 3, 2, 1, 3, 2, 1}));
}

TEST(WalReader, IndexesFromByteHundredBecomePaletteColours) {
  const std::string indexes = Bytes({0, 15, 255, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2});
  Decoded wal(ReadWal, WalFile(4, 4, indexes));
  ASSERT_EQ(wal.why, nullptr);
  EXPECT_EQ(wal.image.width, 4);
  EXPECT_EQ(wal.image.height, 4);
  EXPECT_EQ(wal.image.bytesPerPixel, 3);
  const std::string pixels = wal.Pixels();
  EXPECT_EQ(pixels.substr(0, 12), Bytes({0, 0, 0, 235, 235, 235, 159, 91, 83, 15, 15, 15}));
  // The sixteenth index, 2, lands at byte 15 * 3 = 45 of the 48.
  EXPECT_EQ(pixels.substr(45, 3), Bytes({31, 31, 31}));
}

std::vector<uint8_t> Gradient(int width, int height, int channels) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
  // Five brightness steps of 30 repeat along the pixels, and each channel adds 10. Pixel 7,
  // channel 1 gives 40 + 2 * 30 + 10 = 110; the highest value is 180, so nothing wraps.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(40 + (i / channels) % 5 * 30 + i % channels * 10);
  return pixels;
}

// JPEG is lossy: pixels are compared within a tolerance.
void ExpectNear(const std::string& got, const std::vector<uint8_t>& want, int tolerance) {
  // Must stop here on a mismatch, as the loop indexes `got` by the length of `want`.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // Without the cast, a signed `char` would turn 200 into -56.
    ASSERT_NEAR(static_cast<uint8_t>(got[i]), want[i], tolerance) << "byte " << i;
  }
}

TEST(JpegReader, ColourImagesDecodeAsRgb) {
  // One flat colour at quality 100 keeps the coding loss within the tolerance of 3.
  std::vector<uint8_t> flat(16 * 8 * 3);
  for (size_t i = 0; i < flat.size(); i += 3) {
    flat[i] = 200;
    flat[i + 1] = 100;
    flat[i + 2] = 50;
  }
  Decoded jpeg(ReadJpeg, JpegFile(16, 8, 3, flat, 100));
  ASSERT_EQ(jpeg.why, nullptr);
  EXPECT_EQ(jpeg.image.width, 16);
  EXPECT_EQ(jpeg.image.height, 8);
  EXPECT_EQ(jpeg.image.bytesPerPixel, 3);
  ExpectNear(jpeg.Pixels(), flat, 3);
}

TEST(JpegReader, GreyImagesAreExpandedToRgb) {
  const std::vector<uint8_t> grey = Gradient(8, 8, 1);
  Decoded jpeg(ReadJpeg, JpegFile(8, 8, 1, grey, 100));
  ASSERT_EQ(jpeg.why, nullptr);
  EXPECT_EQ(jpeg.image.bytesPerPixel, 3);
  std::vector<uint8_t> rgb;
  // Each grey value is expected three times, once for each channel.
  for (uint8_t g : grey) rgb.insert(rgb.end(), {g, g, g});
  ExpectNear(jpeg.Pixels(), rgb, 3);
}

std::string JpegOf(int width, int height) { return JpegFile(width, height, 3, Gradient(width, height, 3)); }

// A JPEG whose frame header claims another size.
std::string JpegClaiming(uint16_t width, uint16_t height) {
  std::string file = JpegOf(8, 8);
  // FF C0 starts the baseline frame header. Two length bytes and one precision byte follow, so the
  // height is at +5 and the width at +7, both high byte first: 60000 is stored as EA 60.
  const size_t frame = file.find("\xFF\xC0");
  file[frame + 5] = static_cast<char>(height >> 8);
  file[frame + 6] = static_cast<char>(height & 0xFF);
  file[frame + 7] = static_cast<char>(width >> 8);
  file[frame + 8] = static_cast<char>(width & 0xFF);
  return file;
}

struct CorruptRow {
  const char* label;
  Reader reader;
  std::string file;
  const char* why;
};

TEST(ImageReaders, CorruptFilesAreRefusedWithTheirReasonAndNoPixels) {
  const std::string six = Bytes({1, 2, 3, 4, 5, 6});
  TgaLayout withLongId = Layout(2, 1, 1);
  // With the 18-byte header this id would end at byte 218, but the table cuts the file to 40.
  withLongId.idLength = 200;
  TgaLayout mapped = Layout(1, 1, 1);
  mapped.colorMapType = 1;
  // The short files miss by little: a 2 x 1 TGA needs 6 bytes and gets 5, a 4 x 4 WAL needs 16 and
  // gets 15. The 8192 x 8192 run-length image is within the size limit, but a packet holds at most
  // 128 pixels, so it needs at least 524288 packets and has one.
  const CorruptRow rows[] = {
      {"tga shorter than its header", ReadTga, TgaFile(Layout(2, 1, 1), "").substr(0, 17), "shorter than a TGA header"},
      {"tga width 0", ReadTga, TgaFile(Layout(2, 0, 2), six), "no pixels"},
      {"tga height 0", ReadTga, TgaFile(Layout(2, 2, 0), six), "no pixels"},
      {"tga pixels one byte short", ReadTga, TgaFile(Layout(2, 2, 1), Bytes({1, 2, 3, 4, 5})), "pixel data ends"},
      {"tga of 65535 x 65535 pixels", ReadTga, TgaFile(Layout(2, 65535, 65535), six), "larger than 8192"},
      {"tga image id past the end", ReadTga, TgaFile(withLongId, "").substr(0, 40), "image id runs past"},
      {"tga colour-mapped", ReadTga, TgaFile(mapped, six), "colour-mapped"},
      {"tga grey (type 3)", ReadTga, TgaFile(Layout(3, 1, 1, 8), six), "only true-colour"},
      {"tga unknown type 77", ReadTga, TgaFile(Layout(77, 1, 1), six), "only true-colour"},
      {"tga 16 bits", ReadTga, TgaFile(Layout(2, 1, 1, 16), six), "24- and 32-bit"},
      {"rle without packets", ReadTga, TgaFile(Layout(10, 1, 1), ""), "too short"},
      {"rle ends after a packet", ReadTga, TgaFile(Layout(10, 2, 1), Bytes({0x00, 1, 2, 3})), "data ends before"},
      {"rle run without its pixel", ReadTga, TgaFile(Layout(10, 2, 1), Bytes({0x00, 1, 2, 3, 0x80, 1, 2})),
       "ends inside its pixel"},
      {"rle raw packet short", ReadTga, TgaFile(Layout(10, 2, 1), Bytes({0x01, 1, 2, 3, 4, 5})), "ends before its pixels"},
      {"rle claiming more than packets can hold", ReadTga, TgaFile(Layout(10, 8192, 8192), Bytes({0xFF, 1, 2, 3})),
       "too short"},
      {"wal shorter than its header", ReadWal, WalFile(4, 4, "").substr(0, 99), "shorter than a WAL header"},
      {"wal width 0", ReadWal, WalFile(0, 4, six), "no pixels"},
      {"wal height 0", ReadWal, WalFile(4, 0, six), "no pixels"},
      {"wal pixels one byte short", ReadWal, WalFile(4, 4, std::string(15, '\0')), "pixel data ends"},
      {"wal of 2^32 - 1 pixels a side", ReadWal, WalFile(0xFFFFFFFF, 0xFFFFFFFF, six), "larger than 8192"},
      {"jpeg of text", ReadJpeg, "this is no jpeg file at all", "Can't read jpeg header"},
      {"jpeg cut inside its header", ReadJpeg, JpegOf(8, 8).substr(0, 30), "Can't read jpeg header"},
      {"jpeg of one byte", ReadJpeg, Bytes({0xFF}), "Can't read jpeg header"},
      {"jpeg of 0 x 8 pixels", ReadJpeg, JpegClaiming(0, 8), "Can't read jpeg header"},
      {"jpeg of 60000 x 60000 pixels", ReadJpeg, JpegClaiming(60000, 60000), "larger than 8192"},
  };
  for (const CorruptRow& row : rows) {
    Decoded decoded(row.reader, row.file);
    // Ends the test on a file that was wrongly accepted, since the next check needs a text to
    // search.
    ASSERT_NE(decoded.why, nullptr) << row.label;
    EXPECT_THAT(decoded.why, testing::HasSubstr(row.why)) << row.label;
    EXPECT_EQ(decoded.image.pixels, nullptr) << row.label;
  }
}

TEST(TgaWriter, HeaderOfAnUncompressedTwentyFourBitImage) {
  uint8_t header[TGA_HEADER_SIZE];
  // 641 is 0x0281 and 258 is 0x0102, so swapped bytes or a swapped width and height would show.
  // The final 0 means bottom row first.
  WriteTgaHeader(header, 641, 258);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header), sizeof(header)),
            Bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x81, 0x02, 0x02, 0x01, 24, 0}));
}

}  // namespace
