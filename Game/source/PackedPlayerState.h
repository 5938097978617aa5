#pragma once

#include <cstdint>

class ByteReader;
struct PlayerState;

// One event of a packed player state, 12 bytes in a demo file.
struct PackedEvent {
  int16_t id;
  int16_t origin[3];  // fixed point, 1/8 unit
  int16_t param1;     // fixed point
  int16_t param2;     // fixed point
};

// The part of a player's state that a demo keeps for each server tick: the events, the
// position and view, in 16-bit fields. Fixed point fields hold the value x 8 truncated toward
// zero, so -4096 to 4095.875 survive in steps of 1/8; integers keep their low 16 bits.
// 118 bytes in a demo file, little-endian.
class PackedPlayerState {
 public:
  enum { SIZE = 118, EVENT_SIZE = 12, EVENTS = 8 };

  // The first eight events of the ring at most, in slot order, and the state's fields.
  void Pack(const PlayerState& ps);
  // Writes the events and fields back into ps; its other fields keep their values.
  void Unpack(PlayerState& ps) const;

  // Reads the 118 bytes; false, with nothing read, when they are not all there or the event
  // count is outside 0 to 8.
  bool Read(ByteReader& reader);
  void Write(uint8_t (&out)[SIZE]) const;

  static int16_t ToFixed(float value);
  static float FromFixed(int16_t value) { return static_cast<float>(value) * 0.125f; }

  PackedEvent events[EVENTS];
  int8_t eventCount;
  int16_t bobCycle;
  int16_t xySpeed;     // fixed point
  int16_t origin[3];   // fixed point
  int16_t viewAngles[3];  // fixed point, degrees
  int16_t viewHeight;
  int16_t pmFlags;
};
