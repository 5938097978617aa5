/*
 * Decodes one ZIP member between two memory buffers: UnzipMember picks the decoder by method
 * number, and InflateRaw hands zlib the whole input and output in one call.
 */
#include "Platform/ZipMethods.h"

#include <zlib.h>

#include <climits>
#include <cstring>

bool InflateRaw(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
  // zlib counts in uInt, so larger sizes would be cut by the casts below.
  if (inSize > UINT_MAX || outSize > UINT_MAX) return false;
  z_stream stream;
  memset(&stream, 0, sizeof stream);
  // Negative window bits select bare deflate data, without a zlib header or checksum.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = static_cast<uInt>(inSize);
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(outSize);
  const int result = inflate(&stream, Z_FINISH);
  // Data too long for out never reaches Z_STREAM_END; the total_out test rejects data that ends
  // short of outSize.
  const bool complete = result == Z_STREAM_END && stream.total_out == outSize;
  inflateEnd(&stream);
  return complete;
}

bool UnzipMember(int method, unsigned flags, const uint8_t* in, size_t inSize, uint8_t* out,
                 size_t outSize) {
  switch (method) {
    case ZIP_STORED:
      if (inSize != outSize) return false;
      if (outSize > 0) memcpy(out, in, outSize);
      return true;
    case ZIP_SHRUNK:
      return Unshrink(in, inSize, out, outSize);
    case 2:
    case 3:
    case 4:
    case 5:
      return Unreduce(method - 1, in, inSize, out, outSize);
    case ZIP_IMPLODED:
      return Explode(flags, in, inSize, out, outSize);
    case ZIP_DEFLATED:
      return InflateRaw(in, inSize, out, outSize);
    default:
      return false;
  }
}
