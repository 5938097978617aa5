#pragma once

#include <cstdint>
#include <string>

// The bytes of a demo file, built field by field the way the file lays them out, so that a
// test can write any file at all, sound or not.
class DemoBytes {
 public:
  // One frame: its entity count, packed player state and entity records.
  struct Frame {
    int32_t entityCount = 0;
    int eventCount = 0;  // stored in one byte
    int16_t events[8][6] = {};  // id, origin x y z, param1, param2
    int16_t bobCycle = 0;
    int16_t xySpeed = 0;
    int16_t origin[3] = {};
    int16_t viewAngles[3] = {};
    int16_t viewHeight = 0;
    int16_t pmFlags = 0;
    std::string entities;

    Frame& Event(int slot, int16_t id, int16_t originX);
    // count records of 28 bytes, each byte its record's number; the count goes with them.
    Frame& Entities(int count);
    std::string Bytes() const;
  };

  explicit DemoBytes(const std::string& mapName) : mapName(mapName) {}

  // Appends a frame's bytes and counts it.
  DemoBytes& Add(const std::string& frame);
  // Appends count frames whose origins step along x.
  DemoBytes& Frames(int count);
  std::string Bytes() const;

  int32_t version = 2;
  int32_t frameCount = 0;
  std::string mapName;  // put in the 128-byte field, zero-padded, cut at 128 bytes
  std::string frames;
};

// Little-endian fields.
void PutLE(std::string& bytes, uint32_t value, int size);
