// The map oa_shouse of the free game data (Debian's openarena-data and openarena-088-data),
// converted, read through the file system and drawn by the renderer library on a 640 x 480
// window: the time to load it, and the time of a frame from each of its player starts (the
// world only: nothing is queued, no 2-D item) and along all of them in turn.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "Kernel/source/Win32FileSystem.h"
#include "tests/world/EngineOnWindow.h"
#include "tests/world/GameDataFolder.h"

namespace {

const char* const kMap = "oa_shouse";

EngineOnWindow* window = nullptr;

double ProcessSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
std::vector<PlayerStart> starts;

// Cold: the map's materials and images are freed after each load, so each load reads and
// decodes them again; warm: they stay from the load before.
void BM_LoadMap(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  for (auto _ : state) {
    if (!window->LoadMap(kMap)) state.SkipWithError("the map was refused");
    state.PauseTiming();
    window->api->UnloadMap();
    if (cold) window->api->LoadShadersAndTextures();
    window->device.text.clear();
    state.ResumeTiming();
  }
}

void DrawFrames(benchmark::State& state, bool everyStart) {
  if (!window->made->IsMapLoaded() && !window->LoadMap(kMap)) state.SkipWithError("the map was refused");
  std::vector<ViewSetup> views;
  if (everyStart) {
    for (const PlayerStart& start : starts) views.push_back(StartView(start));
  } else {
    views.push_back(StartView(starts[static_cast<size_t>(state.range(0))]));
  }
  // The first frames store the static vertices.
  for (const ViewSetup& view : views) window->Frame(view);
  size_t next = 0;
  const double cpuBefore = ProcessSeconds();
  for (auto _ : state) {
    window->Frame(views[next]);
    next = (next + 1) % views.size();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  // The processor time of every thread, the renderer's included: the work of a frame, which a
  // busy machine stretches less than the frame rate.
  state.counters["cpu_ms_all_threads"] = (ProcessSeconds() - cpuBefore) * 1000.0 / frames;
  FrameStats stats;
  window->api->GetStats(&stats);
  state.counters["changes"] = stats.shaderChanges;
  state.counters["triangles"] = stats.elems / 3;
}

void BM_FrameFromStart(benchmark::State& state) { DrawFrames(state, false); }
void BM_FrameFromEveryStartInTurn(benchmark::State& state) { DrawFrames(state, true); }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  GameDataFolder data;
  data.Convert();
  if (!data.converted) {
    fprintf(stderr, "world_bench: the game data is not installed or not converted: %s\n", data.error.c_str());
    return 1;
  }
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(data.folder);
  Win32FileSystem files;
  files.Init();
  window = new EngineOnWindow();
  std::string error;
  int result = 0;
  if (window->Start(&files, error)) {
    files.ReadPacks();
    if (window->LoadMap(kMap)) {
      starts = PlayerStarts(window->api->GetEntities());
      window->api->UnloadMap();
      window->api->LoadShadersAndTextures();
      benchmark::RegisterBenchmark("BM_LoadMap", BM_LoadMap)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
      // Frames per second of the wall clock: the renderer's threads draw while this one waits.
      benchmark::RegisterBenchmark("BM_FrameFromStart", BM_FrameFromStart)
          ->DenseRange(0, static_cast<int>(starts.size()) - 1)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_FrameFromEveryStartInTurn", BM_FrameFromEveryStartInTurn)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
      benchmark::RunSpecifiedBenchmarks();
    } else {
      fprintf(stderr, "world_bench: %s was refused:\n%s", kMap, window->device.text.c_str());
      result = 1;
    }
  } else {
    fprintf(stderr, "world_bench: %s\n", error.c_str());
    result = 1;
  }
  benchmark::Shutdown();
  window->Stop();
  delete window;
  files.Shutdown();
  std::filesystem::current_path(previous);
  data.Remove();
  return result;
}
