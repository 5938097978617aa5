// Lookups through the file system with ten packs in the base folder: 6000 entries in all, as a
// full game data set has, and 600 to show how the cost follows the number of entries. Each
// lookup first misses the plain files of both search folders; the OpenFile(..., false) case
// shows that part alone.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Kernel/source/Win32FileSystem.h"
#include "tests/files/PackWriter.h"

namespace {

constexpr int kPacks = 10;

std::string EntryName(int pack, int entry) {
  return "textures/set" + std::to_string(pack) + "/wall_" + std::to_string(entry) + ".tga";
}

// A temporary data folder with the packs, made the current directory while it lives.
class PackedData {
 public:
  explicit PackedData(int entriesPerPack) {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) != nullptr) previous = buffer;
    char pattern[] = "/tmp/tes-files-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) abort();
    root = pattern;
    std::filesystem::create_directories(root + "/base/textures");
    std::filesystem::create_directories(root + "/baseq3");
    for (int p = 0; p < kPacks; ++p) {
      std::vector<PackMember> members;
      for (int e = 0; e < entriesPerPack; ++e) members.push_back(PackMember::Stored(EntryName(p, e), "texel"));
      WriteBinaryFile(root + "/base/pak" + std::to_string(p) + ".zan", WritePack(members).bytes);
    }
    if (chdir(root.c_str()) != 0) abort();
    fs.Init();
    fs.ReadPacks();
  }

  ~PackedData() {
    fs.Shutdown();
    if (!previous.empty() && chdir(previous.c_str()) != 0) abort();
    std::filesystem::remove_all(root);
  }

  Win32FileSystem fs;

 private:
  std::string root;
  std::string previous;
};

void Lookup(benchmark::State& state, const std::string& name, bool searchPacks, bool expectFound) {
  PackedData data(static_cast<int>(state.range(0)) / kPacks);
  for (auto _ : state) {
    FileData* file = data.fs.OpenFile(name.c_str(), searchPacks);
    if ((file != nullptr) != expectFound) {
      state.SkipWithError("unexpected lookup result");
      break;
    }
    data.fs.CloseFile(file);
  }
}

// A name no pack holds: every entry of every pack is a candidate.
void BM_MissingName(benchmark::State& state) { Lookup(state, "textures/set3/wall_17.jpg", true, false); }

// A name held by the pack read first, which is searched last.
void BM_PresentName(benchmark::State& state) {
  const int last = static_cast<int>(state.range(0)) / kPacks - 1;
  Lookup(state, "Textures/Set0/WALL_" + std::to_string(last) + ".tga", true, true);
}

// The plain-file part of a lookup alone.
void BM_PlainFilesOnly(benchmark::State& state) { Lookup(state, "textures/set3/wall_17.jpg", false, false); }

}  // namespace

BENCHMARK(BM_MissingName)->Arg(600)->Arg(6000);
BENCHMARK(BM_PresentName)->Arg(600)->Arg(6000);
BENCHMARK(BM_PlainFilesOnly)->Arg(6000);

BENCHMARK_MAIN();
