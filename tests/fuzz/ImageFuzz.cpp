// The image readers under libFuzzer: the same bytes are read as a TGA, a WAL and a JPEG file.
#include <cstdlib>
#include <vector>

#include "Common/TesIRender.h"
#include "Engine/source/ImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A block of exactly the input's size, so a read past its end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  for (auto reader : {ReadTga, ReadWal, ReadJpeg}) {
    TexDesc image = {};
    const char* why = reader(bytes.data(), bytes.size(), &image);
    if ((why == nullptr) != (image.pixels != nullptr)) abort();
    if (why == JPEG_INIT_FAILED || why == JPEG_FREE_FAILED) abort();
    free(image.pixels);
  }
  return 0;
}
