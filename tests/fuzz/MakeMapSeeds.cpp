// Writes the seed corpus of the map fuzzer: the fixture room and variants of it, each small
// enough for the fuzzer's input limit (one lightmap at most).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/MapWriter.h"

namespace {

void Write(const std::string& path, const MapWriter& map) {
  const std::vector<uint8_t> bytes = map.Write();
  if (FILE* fp = fopen(path.c_str(), "wb")) {
    fwrite(bytes.data(), 1, bytes.size(), fp);
    fclose(fp);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);

  MapWriter room = Room::Build();
  room.lightmaps.clear();
  Write(dir + "/room.bsp", room);

  MapWriter lit = Room::Build();
  lit.lightmaps.resize(1);
  for (MapWriter::Face& face : lit.faces)
    if (face.lightmapNum > 0) face.lightmapNum = 0;
  Write(dir + "/lit.bsp", lit);

  MapWriter blind = room;
  blind.hasVisibility = false;
  blind.areas.clear();
  blind.faces[Room::FACE_FOGGY_WALL].fogNum = -1;
  Write(dir + "/novis.bsp", blind);

  MapWriter bare;
  bare.AddShader("textures/bare", 0, 1);
  bare.AddBoxBrush({0, 0, 0}, {64, 64, 64}, 0);
  bare.AddLeaf(-1, {0, 0, 0}, {64, 64, 64}, {}, {0});
  bare.AddLeaf(-1, {0, 0, 0}, {64, 64, 64}, {}, {});
  bare.AddNode(bare.AddPlane(0, 0, 1, 32), MapWriter::LeafChild(0), MapWriter::LeafChild(1), {0, 0, 0}, {64, 64, 64});
  bare.AddModel({0, 0, 0}, {64, 64, 64}, 0, 0, 0, 1);
  Write(dir + "/bare.bsp", bare);
  return 0;
}
