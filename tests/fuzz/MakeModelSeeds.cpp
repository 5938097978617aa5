// Writes the seed corpus of the model fuzzer: the sample figure's mesh with its default pose
// and with its walk, and a file with the mesh alone.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tools/SampleModel.h"

namespace {

// The four-byte length of the mesh, the mesh, then the animation.
std::string Pair(const std::string& mesh, const std::string& anim) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((mesh.size() >> (8 * i)) & 0xFF);
  return bytes + mesh + anim;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  std::map<std::string, std::string> files = SampleModelFiles();
  const std::string& mesh = files["Models/walker/walker.msh"];
  std::ofstream(dir + "/rest", std::ios::binary) << Pair(mesh, files["Models/walker/default.ani"]);
  std::ofstream(dir + "/walk", std::ios::binary) << Pair(mesh, files["Models/walker/walk.ani"]);
  std::ofstream(dir + "/mesh", std::ios::binary) << Pair(mesh, "");
  return 0;
}
