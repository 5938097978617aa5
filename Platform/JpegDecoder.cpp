/*
 * Decodes a JPEG stream from memory into a caller's buffer, with the decoder's state kept in the
 * properties record between calls. Reading the parameters parses the header and reports the size,
 * from which the caller can set up the destination; reading the image then decodes the rows. The
 * functions that create the decoder and read from it set their own return point first, so that a
 * fatal library error comes out as -1.
 */
#include "Platform/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// libjpeg reports a fatal error through error_exit, which by default ends the process; ours
// jumps back to the call that was running, which then fails.
struct ErrorTrap {
  // Must stay first: TrapError turns the library's pointer to it into a pointer to the whole trap.
  jpeg_error_mgr manager;
  jmp_buf back;
};

struct DecoderState {
  jpeg_decompress_struct info;
  ErrorTrap trap;
  bool headerRead;
};

void TrapError(j_common_ptr info) {
  ErrorTrap* trap = reinterpret_cast<ErrorTrap*>(info->err);
  longjmp(trap->back, 1);
}

// Warnings about damaged data are not printed; the image decodes as far as it goes.
void DropMessage(j_common_ptr) {}

DecoderState* StateOf(JpegProperties* props) { return static_cast<DecoderState*>(props->state); }

// Everything between setjmp and the calls below is plain data: no destructor is skipped.
int ReadParams(DecoderState* s, JpegProperties* props) {
  // Set anew in each function, because a jump to one that has returned is undefined.
  if (setjmp(s->trap.back) != 0) {
    jpeg_abort_decompress(&s->info);
    s->headerRead = false;
    return -1;
  }
  // A header read earlier but not decoded leaves the decoder mid-stream, so it is reset before a
  // new source is set.
  if (s->headerRead) {
    jpeg_abort_decompress(&s->info);
    s->headerRead = false;
  }
  jpeg_mem_src(&s->info, props->source, static_cast<unsigned long>(props->sourceSize));
  if (jpeg_read_header(&s->info, TRUE) != JPEG_HEADER_OK) return -1;
  s->headerRead = true;
  props->width = static_cast<int>(s->info.image_width);
  props->height = static_cast<int>(s->info.image_height);
  props->channels = s->info.num_components;
  return 0;
}

int ReadImage(DecoderState* s, JpegProperties* props) {
  if (props->dest == nullptr || props->destWidth < 1 || props->destHeight < 1) return -1;
  if (setjmp(s->trap.back) != 0) {
    jpeg_abort_decompress(&s->info);
    s->headerRead = false;
    return -1;
  }
  jpeg_decompress_struct* info = &s->info;
  // The colour space has to be chosen after the header is read and before decompression starts.
  info->out_color_space = props->destColor == JPEG_COLOR_GREY ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(info);
  // Checked before any row is written, so a 64x64 image never goes into a 32x32 buffer.
  const bool fits = static_cast<int>(info->output_width) == props->destWidth &&
                    static_cast<int>(info->output_height) == props->destHeight &&
                    info->output_components == props->destChannels;
  if (!fits) {
    jpeg_abort_decompress(info);
    s->headerRead = false;
    return -1;
  }
  const size_t stride = static_cast<size_t>(props->destWidth) * props->destChannels;
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = props->dest + stride * info->output_scanline;
    if (jpeg_read_scanlines(info, &row, 1) != 1) break;
  }
  jpeg_finish_decompress(info);
  s->headerRead = false;
  return 0;
}

}  // namespace

int JpegInit(JpegProperties* props) {
  if (props == nullptr || props->state != nullptr) return -1;
  DecoderState* s = static_cast<DecoderState*>(calloc(1, sizeof(DecoderState)));
  if (s == nullptr) return -1;
  s->info.err = jpeg_std_error(&s->trap.manager);
  s->trap.manager.error_exit = TrapError;
  s->trap.manager.output_message = DropMessage;
  // Armed before creation, which can itself raise an error.
  if (setjmp(s->trap.back) != 0) {
    jpeg_destroy_decompress(&s->info);
    free(s);
    return -1;
  }
  jpeg_create_decompress(&s->info);
  props->state = s;
  return 0;
}

int JpegRead(JpegProperties* props, int mode) {
  if (props == nullptr || props->state == nullptr) return -1;
  DecoderState* s = StateOf(props);
  if (mode == JPEG_READ_PARAMS) return ReadParams(s, props);
  if (mode != JPEG_READ_IMAGE) return -1;
  // An image read clears the flag, so a second one parses the header again.
  if (!s->headerRead && ReadParams(s, props) != 0) return -1;
  return ReadImage(s, props);
}

int JpegFree(JpegProperties* props) {
  if (props == nullptr || props->state == nullptr) return -1;
  DecoderState* s = StateOf(props);
  jpeg_destroy_decompress(&s->info);
  free(s);
  props->state = nullptr;
  return 0;
}
