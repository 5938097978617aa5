/*
 * Serves files by copying their bytes from the maps into new heap buffers, and backs its one log
 * stream with a memory stream. Closing that stream moves its bytes to closedText, where they stay
 * until the next stream is opened.
 */
#include "tests/support/FakeFileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

FakeFileSystem::~FakeFileSystem() {
  if (stream != nullptr) CloseStream(stream);
}

FileData* FakeFileSystem::OpenFile(const char* name, bool searchPacks) {
  const std::string* bytes = nullptr;
  auto plain = files.find(name);
  if (plain != files.end()) {
    bytes = &plain->second;
  } else if (searchPacks && packsRead) {
    auto packed = packFiles.find(name);
    if (packed != packFiles.end()) bytes = &packed->second;
  }
  // An empty file is answered with null, just like a missing one.
  if (bytes == nullptr || bytes->empty()) return nullptr;
  FileData* file = new FileData();
  file->size = static_cast<uint32_t>(bytes->size());
  file->data = new uint8_t[file->size];
  memcpy(file->data, bytes->data(), file->size);
  ++openFiles;
  return file;
}

void FakeFileSystem::CloseFile(FileData* file) {
  if (file == nullptr) return;
  --openFiles;
  delete[] file->data;
  delete file;
}

FileStream* FakeFileSystem::OpenStream(const char* name) {
  if (refuseStreams) return nullptr;
  if (stream != nullptr) CloseStream(stream);
  streamName = name;
  closedText.clear();
  stream = new FileStream();
  stream->fp = open_memstream(&buffer, &size);
  return stream;
}

void FakeFileSystem::CloseStream(FileStream* closing) {
  if (closing == nullptr) return;
  // fclose brings buffer and size up to date, so they are read after it; the buffer must then be
  // released with free.
  fclose(closing->fp);
  closedText.assign(buffer, size);
  free(buffer);
  buffer = nullptr;
  size = 0;
  if (closing == stream) stream = nullptr;
  delete closing;
}

std::string FakeFileSystem::Written() const {
  if (stream == nullptr) return closedText;
  // While the stream is open, buffer and size are as the last flush left them.
  return std::string(buffer, size);
}
