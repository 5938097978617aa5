/*
 * Logs uploads and deletions under texture names counted up from 1, so that tests can check what
 * would have reached the card.
 */
#include "tests/images/RecordingRender.h"

#include <cstring>

int RecordingRender::UploadTexture(TexDesc* tex, int flags) {
  // A texture that already has a name counts as uploaded and is not recorded twice.
  if (tex->glName != 0) return 1;
  tex->glName = nextName++;
  const size_t bytes = static_cast<size_t>(tex->width) * tex->height * tex->bytesPerPixel;
  uploads.push_back({tex->glName, tex->width, tex->height, tex->bytesPerPixel, flags,
                     std::string(reinterpret_cast<const char*>(tex->pixels), bytes)});
  return 1;
}

void RecordingRender::DeleteTexture(TexDesc* tex) {
  if (tex->glName != 0) deleted.push_back(tex->glName);
}

void RecordingRender::ReadPixels(void* buffer, int, int, int width, int height) {
  const size_t bytes = static_cast<size_t>(width) * height * 3;
  memset(buffer, 0, bytes);
  // A frame shorter than the request leaves zeroes after it; a longer one is cut.
  memcpy(buffer, frame.data(), frame.size() < bytes ? frame.size() : bytes);
}
