// The demo file reader under libFuzzer. A file it takes is unpacked frame by frame, written
// out again and read back, and writing that must give the same bytes once more.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Common/PlayerState.h"
#include "Game/source/DemoFile.h"

namespace {

DemoFrame frames[DemoFile::MAX_FRAMES];
DemoFrame again[DemoFile::MAX_FRAMES];

std::vector<uint8_t> Written(const DemoHeader& header, const DemoFrame* from) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* file = open_memstream(&buffer, &size);
  if (file == nullptr) abort();
  if (!DemoFile::Write(file, header, from)) abort();
  fclose(file);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  free(buffer);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A block of exactly the input's size, so a read past its end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  DemoHeader header = {};
  char problem[256];
  if (!DemoFile::Read("fuzz", bytes.data(), bytes.size(), header, frames, problem, sizeof problem)) {
    if (memchr(problem, '\n', sizeof problem) == nullptr) abort();
    return 0;
  }
  if (header.frameCount < 1 || header.frameCount > DemoFile::MAX_FRAMES) abort();
  PlayerState state = {};
  for (int i = 0; i < header.frameCount; ++i) {
    frames[i].state.Unpack(state);
    if (state.eventCount < 0 || state.eventCount > TES_PLAYER_EVENTS) abort();
  }
  const std::vector<uint8_t> first = Written(header, frames);
  DemoHeader reread = {};
  if (!DemoFile::Read("fuzz", first.data(), first.size(), reread, again, problem, sizeof problem)) abort();
  if (Written(reread, again) != first) abort();
  return 0;
}
