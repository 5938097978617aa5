/*
 * Converts a player's state to the compact form a demo stores and back. Pack and Unpack translate
 * between PlayerState and the 16-bit fields, while Write and Read move those fields to and from
 * bytes. Recording thus goes through Pack and then Write, playback through Read and then Unpack.
 * Write and Read must keep the same field order, since the bytes carry no tags.
 */
#include "Game/source/PackedPlayerState.h"

#include <climits>

#include "Common/ByteReader.h"
#include "Common/PlayerState.h"

namespace {

// Drops the high half: 65537 becomes 1 and 40000 becomes -25536.
int16_t Low16(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

void PackVec(const Vec3& v, int16_t (&out)[3]) {
  out[0] = PackedPlayerState::ToFixed(v.x);
  out[1] = PackedPlayerState::ToFixed(v.y);
  out[2] = PackedPlayerState::ToFixed(v.z);
}

Vec3 UnpackVec(const int16_t (&in)[3]) {
  return {PackedPlayerState::FromFixed(in[0]), PackedPlayerState::FromFixed(in[1]),
          PackedPlayerState::FromFixed(in[2])};
}

bool ReadVec(ByteReader& reader, int16_t (&out)[3]) {
  return reader.ReadS16(out[0]) && reader.ReadS16(out[1]) && reader.ReadS16(out[2]);
}

// Low byte first on any machine, moving the caller's position on by two. Going through unsigned
// keeps the sign out of the shift: -2 is stored as FE FF.
void Put16(uint8_t*& at, int16_t value) {
  const uint16_t bits = static_cast<uint16_t>(value);
  *at++ = static_cast<uint8_t>(bits & 0xFF);
  *at++ = static_cast<uint8_t>(bits >> 8);
}

void PutVec(uint8_t*& at, const int16_t (&v)[3]) {
  for (int16_t value : v) Put16(at, value);
}

}  // namespace

// Truncated toward zero like the processor's conversion, which gives INT_MIN (stored as 0)
// for NaN and for values outside the 32-bit range.
int16_t PackedPlayerState::ToFixed(float value) {
  // 1.3 scales to 10.4, is stored as 10 and comes back as 1.25.
  const float scaled = value * 8.0f;
  // Written as a negation so that NaN, which fails both comparisons, also lands here instead of in
  // the undefined cast below.
  if (!(scaled >= -2147483648.0f && scaled < 2147483648.0f)) return Low16(INT32_MIN);
  return Low16(static_cast<int32_t>(scaled));
}

void PackedPlayerState::Pack(const PlayerState& ps) {
  int count = ps.eventCount;
  if (count < 0) count = 0;
  if (count > EVENTS) count = EVENTS;
  // Clears unused slots too, because Write stores all eight whatever the count.
  for (int i = 0; i < EVENTS; ++i) events[i] = PackedEvent();
  for (int i = 0; i < count; ++i) {
    const PlayerEvent& from = ps.events[i];
    PackedEvent& to = events[i];
    to.id = Low16(from.id);
    PackVec(from.origin, to.origin);
    to.param1 = ToFixed(from.param1);
    to.param2 = ToFixed(from.param2);
  }
  eventCount = static_cast<int8_t>(count);
  bobCycle = Low16(ps.bobCycle);
  xySpeed = ToFixed(ps.xySpeed);
  PackVec(ps.origin, origin);
  PackVec(ps.viewAngles, viewAngles);
  viewHeight = Low16(ps.viewHeight);
  pmFlags = Low16(ps.pmFlags);
}

void PackedPlayerState::Unpack(PlayerState& ps) const {
  // Limited again here, since the count is a public field and may not have come from Pack or Read.
  int count = eventCount < 0 ? 0 : eventCount;
  if (count > EVENTS) count = EVENTS;
  for (int i = 0; i < count; ++i) {
    const PackedEvent& from = events[i];
    PlayerEvent& to = ps.events[i];
    to.id = from.id;
    to.origin = UnpackVec(from.origin);
    to.param1 = FromFixed(from.param1);
    to.param2 = FromFixed(from.param2);
    // The integer forms are not stored; they are taken from the restored value, so 2.5 gives 2.
    to.param1Int = static_cast<int32_t>(to.param1);
    to.param2Int = static_cast<int32_t>(to.param2);
  }
  ps.eventCount = count;
  ps.bobCycle = bobCycle;
  ps.xySpeed = FromFixed(xySpeed);
  ps.viewHeight = viewHeight;
  ps.pmFlags = pmFlags;
  ps.origin = UnpackVec(origin);
  ps.viewAngles = UnpackVec(viewAngles);
}

bool PackedPlayerState::Read(ByteReader& reader) {
  ByteReader bytes;
  // Parsing uses a second reader over exactly 118 bytes, so the caller's position stays put on
  // failure. The single reads below need no checks: 8 events of 12 bytes plus 22 for the rest make
  // 118.
  if (!reader.Sub(reader.Offset(), SIZE, bytes)) return false;
  PackedPlayerState read = PackedPlayerState();
  for (PackedEvent& event : read.events) {
    bytes.ReadS16(event.id);
    ReadVec(bytes, event.origin);
    bytes.ReadS16(event.param1);
    bytes.ReadS16(event.param2);
  }
  bytes.ReadS8(read.eventCount);
  bytes.Skip(1);
  bytes.ReadS16(read.bobCycle);
  bytes.ReadS16(read.xySpeed);
  ReadVec(bytes, read.origin);
  ReadVec(bytes, read.viewAngles);
  bytes.ReadS16(read.viewHeight);
  bytes.ReadS16(read.pmFlags);
  // Tested before the assignment, so a bad count leaves this object unchanged.
  if (read.eventCount < 0 || read.eventCount > EVENTS) return false;
  *this = read;
  return reader.Skip(SIZE);
}

void PackedPlayerState::Write(uint8_t (&out)[SIZE]) const {
  uint8_t* at = out;
  for (const PackedEvent& event : events) {
    Put16(at, event.id);
    PutVec(at, event.origin);
    Put16(at, event.param1);
    Put16(at, event.param2);
  }
  *at++ = static_cast<uint8_t>(eventCount);
  *at++ = 0;
  Put16(at, bobCycle);
  Put16(at, xySpeed);
  PutVec(at, origin);
  PutVec(at, viewAngles);
  Put16(at, viewHeight);
  Put16(at, pmFlags);
}
