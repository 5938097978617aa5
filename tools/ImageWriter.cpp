/*
 * Encodes tiny TGA, WAL and JPEG images in memory and returns each as a byte string, which may
 * hold zero bytes, so callers must go by its size. SolidTga fills a pixel body and lets TgaFile
 * put the header on it, WalFile sets two sizes in a blank header, and JpegFile runs libjpeg.
 */
#include "tools/ImageWriter.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

std::string TgaFile(const TgaLayout& layout, const std::string& body) {
  std::string file(18, '\0');
  file[0] = static_cast<char>(layout.idLength);
  file[1] = static_cast<char>(layout.colorMapType);
  file[2] = static_cast<char>(layout.imageType);
  // Sizes are little-endian: a width of 300 (0x012C) is stored as 0x2C, then 0x01.
  file[12] = static_cast<char>(layout.width & 0xFF);
  file[13] = static_cast<char>(layout.width >> 8);
  file[14] = static_cast<char>(layout.height & 0xFF);
  file[15] = static_cast<char>(layout.height >> 8);
  file[16] = static_cast<char>(layout.bitsPerPixel);
  file[17] = static_cast<char>(layout.descriptor);
  file.append(layout.idLength, 'i');
  return file + body;
}

std::string SolidTga(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  TgaLayout layout;
  layout.width = static_cast<uint16_t>(width);
  layout.height = static_cast<uint16_t>(height);
  std::string body;
  body.reserve(static_cast<size_t>(width) * height * 3);
  for (int i = 0; i < width * height; ++i) {
    // TGA stores blue first.
    body.push_back(static_cast<char>(b));
    body.push_back(static_cast<char>(g));
    body.push_back(static_cast<char>(r));
  }
  return TgaFile(layout, body);
}

std::string WalFile(uint32_t width, uint32_t height, const std::string& indexes) {
  std::string file(100, '\0');
  for (int i = 0; i < 4; ++i) {
    file[32 + i] = static_cast<char>((width >> (8 * i)) & 0xFF);
    file[36 + i] = static_cast<char>((height >> (8 * i)) & 0xFF);
  }
  return file + indexes;
}

std::string JpegFile(int width, int height, int channels, const std::vector<uint8_t>& pixels, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error manager must be set before jpeg_create_compress, which may already report through
  // it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates one itself and leaves it to the caller to free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = channels;
  info.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so they come after it, and the quality after them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const size_t stride = static_cast<size_t>(width) * channels;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + stride * info.next_scanline;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Destroying the compressor does not release the output buffer, so it can still be copied here.
  std::string file(reinterpret_cast<char*>(buffer), size);
  free(buffer);
  return file;
}
