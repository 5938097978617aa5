// How long the program takes to start: from starting its process to its game loop, with the
// map of the command line loaded (its first frame comes next), and to its end after that
// first frame ("+quit"). On the sample map and on a map of the free game data converted by
// tes_convert_data. Run by hand under a display, best in the Release tree:
// build/release/bin/program_startup_bench.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/program/ProgramRun.h"
#include "tools/GameDataConverter.h"
#include "tools/SampleData.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kGameData[] = "/usr/share/games/openarena/baseoa";

// The folders made for the data, removed when the benchmarks end.
std::vector<std::string> madeFolders;

std::string NewFolder() {
  char pattern[] = "/tmp/startup-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return "";
  madeFolders.push_back(pattern);
  return pattern;
}

// The sample data, written once.
const std::string& SampleFolder() {
  static const std::string folder = [] {
    std::string made = NewFolder();
    if (!made.empty() && !SampleData(made).Write()) made.clear();
    return made;
  }();
  return folder;
}

// The converted game data in baseq3, with the sample's base folder beside it for default.cmd,
// the boot script and the pictures the game loads.
const std::string& GameDataFolder() {
  static const std::string folder = [] {
    std::string made = NewFolder();
    ConversionResult result;
    if (made.empty() || !ConvertGameData(kGameData, made, result) || !SampleData(made).Write()) {
      fprintf(stderr, "no converted game data: %s\n", result.error.c_str());
      made.clear();
    }
    return made;
  }();
  return folder;
}

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

void Startup(benchmark::State& state, const std::string& (*data)(), const char* map) {
  const std::string& folder = data();
  if (folder.empty()) {
    state.SkipWithError("no data");
    return;
  }
  double toExit = 0;
  for (auto _ : state) {
    std::remove((folder + "/console.log").c_str());
    ProgramRun run(folder);
    const Clock::time_point start = Clock::now();
    if (!run.Start({"+map", map, "+quit"}) || !run.WaitForLog("Entering game loop:", 120)) {
      state.SkipWithError("the program did not reach its game loop");
      return;
    }
    const Clock::time_point loop = Clock::now();
    const ProgramRun::Ending ending = run.Wait(120);
    if (!ending.exited || ending.status != 0) {
      state.SkipWithError(("the program failed: " + run.Errors()).c_str());
      return;
    }
    state.SetIterationTime(Seconds(start, loop));
    toExit += Seconds(start, Clock::now());
  }
  state.counters["to_exit_ms"] = benchmark::Counter(toExit * 1000 / static_cast<double>(state.iterations()));
}

BENCHMARK_CAPTURE(Startup, sample, SampleFolder, "sample")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(Startup, oa_dm4, GameDataFolder, "oa_dm4")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const std::string& folder : madeFolders) std::filesystem::remove_all(folder);
  return 0;
}
