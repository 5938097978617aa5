/*
 * Turns a JPEG held in memory into a malloc'd block of pixels described by a TexDesc. ReadJpeg
 * brackets the work with the library's init and free calls, and Decode between them reads the
 * header, sizes the buffer from it and then reads the pixels. A null return means success; with
 * any message image->pixels is null, so the caller has a buffer to free only after success.
 */
#include <cstdlib>

#include "Common/TesIRender.h"
#include "Engine/source/ImageFile.h"
#include "Platform/JpegDecoder.h"

const char* const JPEG_INIT_FAILED = "Can't initialize intel jpeg library!\n";
const char* const JPEG_FREE_FAILED = "Can't free intel jpeg library!\n";

namespace {

// Decodes with a record the library has initialised; leaves pixels null on failure.
const char* Decode(JpegProperties& props, const uint8_t* data, size_t size, TexDesc* image) {
  props.source = data;
  props.sourceSize = size;
  if (JpegRead(&props, JPEG_READ_PARAMS) != 0) return "Can't read jpeg header";
  if (props.width < 1 || props.height < 1) return "Can't read jpeg header";
  if (props.width > MAX_IMAGE_SIDE || props.height > MAX_IMAGE_SIDE) {
    return "Can't read jpeg header (the image is larger than 8192 pixels a side)";
  }
  // Grey comes out as RGB: the renderer would upload one byte a pixel as alpha.
  const int channels = props.channels == 1 ? 3 : props.channels;
  // The cast widens the product before it can overflow an int. At the largest size with three
  // channels it is 8192 x 8192 x 3 = 201,326,592 bytes.
  const size_t bytes = static_cast<size_t>(props.width) * props.height * channels;
  uint8_t* pixels = static_cast<uint8_t*>(malloc(bytes));
  if (pixels == nullptr) return "Error Allocating memory for textures!";
  props.dest = pixels;
  props.destWidth = props.width;
  props.destHeight = props.height;
  props.destChannels = channels;
  props.destColor = JPEG_COLOR_RGB;
  if (JpegRead(&props, JPEG_READ_IMAGE) != 0) {
    free(pixels);
    return "Can't read jpeg file";
  }
  image->width = props.width;
  image->height = props.height;
  image->bytesPerPixel = channels;
  image->pixels = pixels;
  return nullptr;
}

}  // namespace

const char* ReadJpeg(const uint8_t* data, size_t size, TexDesc* image) {
  image->pixels = nullptr;
  JpegProperties props = {};
  if (JpegInit(&props) != 0) return JPEG_INIT_FAILED;
  const char* why = Decode(props, data, size, image);
  // The record is freed whether or not decoding worked. A failure here replaces the decoder's own
  // message and discards finished pixels; after a failed decode the pointer is null, which free
  // accepts.
  if (JpegFree(&props) != 0) {
    free(image->pixels);
    image->pixels = nullptr;
    return JPEG_FREE_FAILED;
  }
  return why;
}
