// Writes the seed corpus of the pack fuzzer: small packs of every method.
#include <filesystem>
#include <string>

#include "tests/files/PackWriter.h"
#include "tests/files/ReduceEncoder.h"

// Takes the output directory as its one argument and returns 2 without it. Seeds come from three
// sources: packs laid out by WritePack, reduced data from ReduceEncoder, and ZIP fixtures
// converted by ZipToPack.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  const std::string text = "the quick brown fox jumps over the lazy dog, the quick brown fox";

  PackMember stored = PackMember::Stored("maps/a.bsp", text);
  PackMember deflated = PackMember::Deflated("scripts/x.shader", text);
  WriteBinaryFile(dir + "/stored.zan", WritePack({stored}).bytes);
  WriteBinaryFile(dir + "/deflated.zan", WritePack({deflated, stored}).bytes);
  // No members at all, so the directory has no entries.
  WriteBinaryFile(dir + "/empty.zan", WritePack({}).bytes);
  for (int factor = 1; factor <= 4; ++factor) {
    ReduceEncoder encoder(factor);
    // After a 't', an 'h' costs two bits, a flag and a one-bit index. The other sets stay empty,
    // so bytes after anything else are written as plain 8 bits.
    encoder.SetFollowers('t', "h");
    encoder.Literal("the the the");
    encoder.Copy(4, 8);
    PackMember reduced = PackMember::Stored("r.txt", "the the the the the ");
    // Factors 1 to 4 are methods 2 to 5.
    reduced.method = static_cast<uint16_t>(factor + 1);
    reduced.data = encoder.Encode();
    WriteBinaryFile(dir + "/reduced" + std::to_string(factor) + ".zan", WritePack({reduced}).bytes);
  }
  const std::string fixtures = TES_ZIP_FIXTURES;
  for (const char* name : {"SHRUNK.ZIP", "imploding-4Kdict-2trees.zip", "imploding-8Kdict-3trees.zip"}) {
    const std::vector<uint8_t> pack = ZipToPack(ReadBinaryFile(fixtures + "/" + name));
    // A fixture that could not be converted is left out, and the program still returns 0.
    if (!pack.empty()) WriteBinaryFile(dir + "/" + name + ".zan", pack);
  }
  return 0;
}
