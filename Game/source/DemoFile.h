#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "Game/source/PackedPlayerState.h"

// A demo file's header, 136 bytes.
struct DemoHeader {
  int32_t version;
  int32_t frameCount;
  char mapName[128];  // the map the demo was recorded on, zero-terminated, the rest zero
};

// One server tick of a demo: the local player's packed state and the entity records stored
// behind it, which nothing interprets.
struct DemoFrame {
  enum { MAX_ENTITIES = 256, ENTITY_SIZE = 28 };
  int32_t entityCount;
  PackedPlayerState state;
  uint8_t entities[MAX_ENTITIES * ENTITY_SIZE];
};

// The demo file layout, little-endian and packed: the header, then for each frame its entity
// count (4 bytes), its packed player state (118 bytes) and its entity records (28 bytes each).
class DemoFile {
 public:
  enum {
    VERSION = 2,
    HEADER_SIZE = 136,
    MAX_FRAMES = 4096,
    FRAME_SIZE = 4 + PackedPlayerState::SIZE,
  };

  // Checks the whole file, every count and size against the bytes there are, then copies it
  // into header and frames (MAX_FRAMES of them). On a fault nothing is touched and problem
  // holds the line to print, which names the file by name.
  static bool Read(const char* name, const uint8_t* data, size_t size, DemoHeader& header,
                   DemoFrame* frames, char* problem, size_t problemSize);
  // The header and its frameCount frames; false when a write fails.
  static bool Write(FILE* file, const DemoHeader& header, const DemoFrame* frames);
};
