// Writes the seed corpus of the demo fuzzer: demos of a few frames, with events and with
// entity records behind the player's state.
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/game/DemoBytes.h"

namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  Write(dir + "/plain.dem", DemoBytes("room").Frames(3).Bytes());
  DemoBytes::Frame events;
  events.eventCount = 3;
  for (int i = 0; i < 3; ++i) events.Event(i, static_cast<int16_t>(131 + i), static_cast<int16_t>(-8 * i));
  Write(dir + "/events.dem", DemoBytes("maps2/hall").Add(events.Bytes()).Add(events.Bytes()).Bytes());
  Write(dir + "/entities.dem", DemoBytes("room").Add(DemoBytes::Frame().Entities(4).Bytes()).Frames(1).Bytes());
  return 0;
}
