/*
 * Composes demo files in memory as strings of little-endian fields. A frame is filled in, turned
 * into bytes and appended to those gathered so far; the header goes in front only when the whole
 * file is asked for, so its version and frame count can be changed until then.
 */
#include "tests/game/DemoBytes.h"

void PutLE(std::string& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

namespace {

void Put16(std::string& bytes, int16_t value) { PutLE(bytes, static_cast<uint16_t>(value), 2); }

}  // namespace

DemoBytes::Frame& DemoBytes::Frame::Event(int slot, int16_t id, int16_t originX) {
  events[slot][0] = id;
  events[slot][1] = originX;
  // Raw values in eighths: 12 reads back as 1.5 and -20 as -2.5.
  events[slot][4] = 12;
  events[slot][5] = -20;
  return *this;
}

DemoBytes::Frame& DemoBytes::Frame::Entities(int count) {
  entityCount = count;
  entities.clear();
  for (int i = 0; i < count; ++i) entities += std::string(28, static_cast<char>(i));
  return *this;
}

// Without entity records this gives 122 bytes: 4 of count, 96 of events and 22 for the rest.
std::string DemoBytes::Frame::Bytes() const {
  std::string bytes;
  PutLE(bytes, static_cast<uint32_t>(entityCount), 4);
  for (const auto& event : events) {
    for (int16_t field : event) Put16(bytes, field);
  }
  bytes += static_cast<char>(eventCount);
  bytes += '\0';
  Put16(bytes, bobCycle);
  Put16(bytes, xySpeed);
  for (int16_t v : origin) Put16(bytes, v);
  for (int16_t v : viewAngles) Put16(bytes, v);
  Put16(bytes, viewHeight);
  Put16(bytes, pmFlags);
  return bytes + entities;
}

DemoBytes& DemoBytes::Add(const std::string& frame) {
  frames += frame;
  ++frameCount;
  return *this;
}

DemoBytes& DemoBytes::Frames(int count) {
  for (int i = 0; i < count; ++i) {
    Frame frame;
    // One unit in eighths per frame; frame 4095 gets 32760, which still fits 16 bits.
    frame.origin[0] = static_cast<int16_t>(8 * i);
    frame.origin[1] = 16;
    frame.viewAngles[1] = static_cast<int16_t>(i);
    frame.bobCycle = static_cast<int16_t>(i & 0xFF);
    Add(frame.Bytes());
  }
  return *this;
}

std::string DemoBytes::Bytes() const {
  std::string bytes;
  PutLE(bytes, static_cast<uint32_t>(version), 4);
  PutLE(bytes, static_cast<uint32_t>(frameCount), 4);
  // A name of 128 characters fills the field and leaves no terminating zero.
  std::string field = mapName.substr(0, 128);
  field.resize(128, '\0');
  return bytes + field + frames;
}
