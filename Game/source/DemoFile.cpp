/*
 * Turns the bytes of a demo file into a header and frames, and back. Reading walks the data twice
 * with the same frame reader: the first pass has no destination and only checks, the second copies
 * what the first accepted. A failed check writes its message into the caller's buffer through
 * Refuse and returns false, which ends the read. Writing builds each frame in a stack buffer and
 * hands it to the stream in one piece.
 */
#include "Game/source/DemoFile.h"

#include <cstdarg>
#include <cstring>

#include "Common/ByteReader.h"
#include "Platform/SafePath.h"

namespace {

// Fills the problem line; always false, for returning.
bool Refuse(char* problem, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
bool Refuse(char* problem, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(problem, size, format, args);
  va_end(args);
  return false;
}

// Carries the demo's name and the caller's message buffer down through the readers; it owns
// neither, so both must outlive the call.
struct Problem {
  const char* name;
  char* text;
  size_t size;
};

bool ReadHeader(ByteReader& reader, DemoHeader& header, const Problem& p) {
  if (reader.Size() < DemoFile::HEADER_SIZE) {
    return Refuse(p.text, p.size, "*** Demo %s: %zu bytes, too short for a demo header\n", p.name, reader.Size());
  }
  reader.ReadS32(header.version);
  reader.ReadS32(header.frameCount);
  reader.ReadBytes(header.mapName, sizeof header.mapName);
  if (header.version != DemoFile::VERSION) {
    return Refuse(p.text, p.size, "Bad demofile version. Got %d, expected %d.\n", header.version,
                  static_cast<int>(DemoFile::VERSION));
  }
  if (header.frameCount < 1 || header.frameCount > DemoFile::MAX_FRAMES) {
    return Refuse(p.text, p.size, "*** Demo %s: %d frames; a demo holds 1 to %d\n", p.name, header.frameCount,
                  static_cast<int>(DemoFile::MAX_FRAMES));
  }
  // The end must be found before the name is used as a string: the path check and the %s in its
  // message would otherwise read past the 128 bytes.
  if (memchr(header.mapName, '\0', sizeof header.mapName) == nullptr) {
    return Refuse(p.text, p.size, "*** Demo %s: the map name has no end\n", p.name);
  }
  if (!IsSafeRelativePath(header.mapName)) {
    return Refuse(p.text, p.size, "*** Demo %s: the map name \"%s\" is not a map of the game folder\n", p.name,
                  header.mapName);
  }
  return true;
}

// Reads one frame into frame, or only checks it when frame is null.
bool ReadFrame(ByteReader& reader, int index, DemoFrame* frame, const Problem& p) {
  int32_t entityCount = 0;
  // 122 bytes cover the count and the packed state, so a false from state.Read below is put down
  // to the event count.
  if (reader.Remaining() < DemoFile::FRAME_SIZE || !reader.ReadS32(entityCount)) {
    return Refuse(p.text, p.size, "*** Demo %s: frame %d runs past the end of the file\n", p.name, index);
  }
  if (entityCount < 0 || entityCount > DemoFrame::MAX_ENTITIES) {
    return Refuse(p.text, p.size, "*** Demo %s: frame %d has %d entity records; at most %d\n", p.name, index,
                  entityCount, static_cast<int>(DemoFrame::MAX_ENTITIES));
  }
  PackedPlayerState state;
  if (!state.Read(reader)) {
    return Refuse(p.text, p.size, "*** Demo %s: frame %d has an event count outside 0 to %d\n", p.name, index,
                  static_cast<int>(PackedPlayerState::EVENTS));
  }
  // The count is at most 256 here, so the product is at most 7168, the size of the frame's array.
  const size_t entityBytes = static_cast<size_t>(entityCount) * DemoFrame::ENTITY_SIZE;
  if (reader.Remaining() < entityBytes) {
    return Refuse(p.text, p.size, "*** Demo %s: the entity records of frame %d run past the end of the file\n",
                  p.name, index);
  }
  // The checking pass must step over the records too, or the next frame would be read from the
  // wrong place.
  if (frame == nullptr) return reader.Skip(entityBytes);
  frame->entityCount = entityCount;
  frame->state = state;
  return reader.ReadBytes(frame->entities, entityBytes);
}

// The reader comes by value, so the caller's position stays at the first frame; Read relies on
// this for its second pass.
bool ReadFrames(ByteReader reader, int count, DemoFrame* frames, const Problem& p) {
  for (int i = 0; i < count; ++i) {
    if (!ReadFrame(reader, i, frames != nullptr ? &frames[i] : nullptr, p)) return false;
  }
  return true;
}

// Lowest byte first whatever the machine's own order: 258 becomes 02 01 00 00.
void Put32(uint8_t* at, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

bool DemoFile::Read(const char* name, const uint8_t* data, size_t size, DemoHeader& header, DemoFrame* frames,
                    char* problem, size_t problemSize) {
  const Problem p = {name, problem, problemSize};
  ByteReader reader(data, size);
  DemoHeader read = {};
  if (!ReadHeader(reader, read, p)) return false;
  // Everything is checked before anything in memory changes.
  if (!ReadFrames(reader, read.frameCount, nullptr, p)) return false;
  ReadFrames(reader, read.frameCount, frames, p);
  header = read;
  return true;
}

bool DemoFile::Write(FILE* file, const DemoHeader& header, const DemoFrame* frames) {
  if (header.frameCount < 0 || header.frameCount > MAX_FRAMES) return false;
  uint8_t head[HEADER_SIZE];
  Put32(head, header.version);
  Put32(head + 4, header.frameCount);
  memcpy(head + 8, header.mapName, sizeof header.mapName);
  if (fwrite(head, sizeof head, 1, file) != 1) return false;
  uint8_t bytes[FRAME_SIZE + sizeof DemoFrame::entities];
  for (int i = 0; i < header.frameCount; ++i) {
    const DemoFrame& frame = frames[i];
    // The count is held to 0 to 256 so that the copy below stays inside the frame's records: 300
    // is written as 256, -1 as 0.
    int entityCount = frame.entityCount < 0 ? 0 : frame.entityCount;
    if (entityCount > DemoFrame::MAX_ENTITIES) entityCount = DemoFrame::MAX_ENTITIES;
    // Two records give 122 + 2 * 28 = 178 bytes; unused record space is not written.
    const size_t length = FRAME_SIZE + static_cast<size_t>(entityCount) * DemoFrame::ENTITY_SIZE;
    Put32(bytes, entityCount);
    uint8_t packed[PackedPlayerState::SIZE];
    frame.state.Write(packed);
    memcpy(bytes + 4, packed, sizeof packed);
    memcpy(bytes + FRAME_SIZE, frame.entities, length - FRAME_SIZE);
    if (fwrite(bytes, length, 1, file) != 1) return false;
  }
  return true;
}
