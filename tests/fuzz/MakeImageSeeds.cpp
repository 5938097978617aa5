// Writes the seed corpus of the image fuzzer: small TGA files of both types and both pixel
// sizes, a WAL file, and colour and grey JPEG files.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/ImageWriter.h"

namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The same bytes on every run, with no value repeated within the first 251, since 37 and 251 share
// no factor.
std::vector<uint8_t> Pattern(size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 37 % 251);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);

  Write(dir + "/stored24.tga", SolidTga(4, 3, 10, 20, 30));
  TgaLayout top;
  top.idLength = 3;
  // Bit 5 puts the first row at the top, and the low four bits declare 8 alpha bits.
  top.descriptor = 0x28;
  top.bitsPerPixel = 32;
  top.width = 2;
  top.height = 2;
  Write(dir + "/stored32-id-top.tga", TgaFile(top, Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})));
  TgaLayout rle;
  rle.imageType = 10;
  rle.width = 5;
  rle.height = 2;
  // 0x83 repeats a pixel four times, 0x02 is followed by three separate pixels and 0x82 repeats
  // one three times: ten pixels for 5 x 2. The middle packet crosses from the first row into the
  // second.
  Write(dir + "/rle24.tga", TgaFile(rle, Bytes({0x83, 1, 2, 3, 0x02, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x82, 9, 9, 9})));
  rle.bitsPerPixel = 32;
  // One run of ten pixels fills both rows; the size and type are kept from the layout above.
  Write(dir + "/rle32.tga", TgaFile(rle, Bytes({0x89, 1, 2, 3, 4})));

  const std::vector<uint8_t> indexes = Pattern(16);
  Write(dir + "/small.wal", WalFile(4, 4, std::string(indexes.begin(), indexes.end())));

  Write(dir + "/colour.jpg", JpegFile(16, 16, 3, Pattern(16 * 16 * 3), 75));
  // Neither side is a multiple of 8, so the JPEG blocks at the right and bottom edges are only
  // partly covered by the picture.
  Write(dir + "/grey.jpg", JpegFile(9, 7, 1, Pattern(9 * 7), 90));
  return 0;
}
