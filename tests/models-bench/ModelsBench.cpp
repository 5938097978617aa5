// 100 instances of the sample figure, each at its own time of the walk: skinned alone, and
// skinned and drawn as the engine's world objects in one frame on the renderer library (every
// iteration waits for the drawing by reading a pixel back).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Animation/include/Model.h"
#include "Animation/include/ModelMng.h"
#include "Animation/source/MeshFile.h"
#include "Animation/source/MeshInstance.h"
#include "Common/TesIRender.h"
#include "Common/ViewSetup.h"
#include "Engine/source/Engine.h"
#include "Kernel/include/Kernel.h"
#include "Kernel/source/LuaVM.h"
#include "tests/images/RealRender.h"
#include "tools/SampleModel.h"

namespace {

constexpr int kFigures = 100;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct AnimRecord {
  int32_t handle;
  int32_t id;
  float seconds;
};

RealRender* real = nullptr;
LuaVM host;
// Set once Start has created the engine. Stop reads it to learn whether there is an engine to take
// down.
Engine* made = nullptr;
int figure = -1;
std::vector<AnimRecord> records(kFigures);

ViewSetup SideView() {
  ViewSetup view;
  view.x = 0;
  view.y = 0;
  view.width = kWidth;
  view.height = kHeight;
  view.fov = 90;
  view.aspect = static_cast<float>(kWidth) / kHeight;
  view.origin = {0, -100, 40};
  view.angles = {0, 0, 0};
  // Takes world to view space: x stays, view y is z - 40 and view z is -y - 100, so the origin
  // above maps to zero. It has to be changed together with origin.
  const float axis[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, -40, -100, 1};
  view.axis.Set(axis);
  return view;
}

// Each figure a hundredth of the walk after the one before, the whole set moving on each frame.
void Advance(int frame) {
  for (int i = 0; i < kFigures; ++i) {
    // fmod keeps the time from 0 up to, but not including, kSampleWalkSeconds, however many frames
    // the benchmark runs.
    records[static_cast<size_t>(i)] = {figure, ANIM_WALK, std::fmod(frame * 0.033f + i * 0.01f, kSampleWalkSeconds)};
  }
}

// Counts the first mesh only, once for each instance, and needs the figure to be loaded.
int SkinnedVertices() { return modelMng.Get(figure)->meshes[0]->mesh->numLinkVerts * kFigures; }

void BM_SkinFigures(benchmark::State& state) {
  Model* model = modelMng.Get(figure);
  int frame = 0;
  for (auto _ : state) {
    Advance(frame++);
    for (const AnimRecord& record : records) model->Animate(record.id, record.seconds);
    // Makes the address of the skinned vertices count as used, which keeps the optimiser from
    // treating the skinning as dead work.
    benchmark::DoNotOptimize(model->meshes[0]->skinned.data());
  }
  state.SetItemsProcessed(state.iterations() * kFigures);
  state.counters["vertices"] = SkinnedVertices();
}

void BM_SkinAndDrawFigures(benchmark::State& state) {
  const ViewSetup view = SideView();
  uint8_t pixel[3];
  int frame = 0;
  for (auto _ : state) {
    Advance(frame++);
    engine->SetView(&view);
    // The engine gets the address of each record. records is neither resized nor refilled before
    // the next Advance, so the addresses hold through EndFrame.
    for (AnimRecord& record : records) engine->AddAnimModel(&record);
    engine->DrawWorld();
    engine->DrawOverlays();
    render->SetShader(nullptr, 0, 0);
    render->ReadPixels(pixel, 320, 240, 1, 1);
    engine->EndFrame();
  }
  state.SetItemsProcessed(state.iterations() * kFigures);
  state.counters["vertices"] = SkinnedVertices();
}

BENCHMARK(BM_SkinFigures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkinAndDrawFigures)->Unit(benchmark::kMicrosecond);

bool Start() {
  real = new RealRender();
  if (!real->Start(kWidth, kHeight)) {
    fprintf(stderr, "models_bench: %s\n", real->error.c_str());
    return false;
  }
  for (const auto& [name, bytes] : SampleModelFiles()) real->files.files[name] = bytes;
  vm = &host;
  host.Init();
  made = static_cast<Engine*>(CreateEngine());
  engine = made;
  engine->Init();
  // A negative handle means failure. It stays in figure, which tells Stop that there is no model
  // to release.
  figure = engine->LoadModel(kSampleModelName);
  if (figure < 0) {
    fprintf(stderr, "models_bench: the figure did not load:\n%s", real->device.text.c_str());
    return false;
  }
  engine->LoadShadersAndTextures();
  return true;
}

// Also runs after a Start that gave up early: made is still null if the renderer did not start,
// and figure is negative if the model did not load. The model goes before the engine that loaded
// it, and the renderer goes last.
void Stop() {
  if (made != nullptr) {
    if (figure >= 0) engine->ReleaseModel(figure);
    engine->Shutdown();
    DeleteEngine(engine);
    engine = nullptr;
  }
  host.Shutdown();
  vm = nullptr;
  real->Stop();
  delete real;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Stop runs either way, and a failed Start becomes exit code 1, so that a run without
  // measurements is not taken for a good one.
  const bool started = Start();
  if (started) benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Stop();
  return started ? 0 : 1;
}
