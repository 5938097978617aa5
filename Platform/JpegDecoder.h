#pragma once

#include <cstddef>

// The JPEG library as the texture manager calls it: one properties record and three calls
// (initialise, read, free), each returning 0 on success. A corrupt stream makes a call fail;
// it never ends the process. Decoding reads only the given memory buffer.
struct JpegProperties {
  // Source: the whole JPEG stream in memory.
  const unsigned char* source;
  size_t sourceSize;
  // Written by a JPEG_READ_PARAMS read: the image's size and channel count.
  int width;
  int height;
  int channels;
  // Set before a JPEG_READ_IMAGE read: a buffer of destWidth x destHeight x destChannels
  // bytes, rows first row first, and the colour space wanted.
  unsigned char* dest;
  int destWidth;
  int destHeight;
  int destChannels;
  int destColor;
  // The library's state between JpegInit and JpegFree.
  void* state;
};

enum JpegReadMode {
  JPEG_READ_PARAMS = 1,  // the image parameters from the stream's header
  JPEG_READ_IMAGE = 3,   // the whole image into dest
};

enum JpegColor {
  JPEG_COLOR_RGB = 1,   // three bytes a pixel; grey streams are expanded
  JPEG_COLOR_GREY = 4,  // one byte a pixel, from grey streams only
};

// Readies a record that the caller has zeroed.
int JpegInit(JpegProperties* props);
int JpegRead(JpegProperties* props, int mode);
// Releases the library's state; the record may be initialised again afterwards.
int JpegFree(JpegProperties* props);
