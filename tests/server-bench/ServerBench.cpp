// Server frames with players running, turning and jumping through a map: each frame is a
// number of commands and moves for every player (ClientThink, as the game sends them) and one
// server tick. The server holds 32 clients, so 64 moving players are timed as 32 clients
// moving twice a tick (the game sends one command a frame and ticks every 50 ms or more) and,
// for the per-move cost, as 32 clients moving once. The map is oa_shouse of the free game data when Debian's openarena-data packages are
// installed (converted, read through the engine's file system), else a room of boxes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Common/ServerClient.h"
#include "Engine/source/BSP.h"
#include "Kernel/include/Kernel.h"
#include "Kernel/source/Win32FileSystem.h"
#include "tests/server/ServerHarness.h"
#include "tests/support/GameData.h"
#include "tests/world/GameDataFolder.h"

namespace {

const int kPlayers = 32;
const int kFrameMsec = 25;

struct Start {
  Vec3 origin;
  float angle;
};

BSP* realWorld = nullptr;
std::vector<Start> starts;
std::string mapName;

void BuildBoxRoom(BoxWorld& w) {
  const float r = 1024, t = 16;
  w.AddBox({-r - t, -r - t, -t}, {r + t, r + t, 0}, BoxWorld::SOLID);
  w.AddBox({-r - t, -r - t, 512}, {r + t, r + t, 512 + t}, BoxWorld::SOLID);
  w.AddBox({-r - t, -r, 0}, {-r, r, 512}, BoxWorld::SOLID);
  w.AddBox({r, -r, 0}, {r + t, r, 512}, BoxWorld::SOLID);
  w.AddBox({-r, -r - t, 0}, {r, -r, 512}, BoxWorld::SOLID);
  w.AddBox({-r, r, 0}, {r, r + t, 512}, BoxWorld::SOLID);
  // Pillars, stairs and pools on a grid, so that the players hit, climb and wade.
  for (int i = -3; i < 4; ++i) {
    for (int j = -3; j < 4; ++j) {
      const float x = i * 256.0f, y = j * 256.0f;
      switch ((i + j + 8) % 3) {
        case 0: w.AddBox({x, y, 0}, {x + 64, y + 64, 512}, BoxWorld::SOLID); break;
        case 1: w.AddBox({x, y, 0}, {x + 96, y + 96, 16}, BoxWorld::SOLID); break;
        default: w.AddBox({x, y, 0}, {x + 128, y + 128, 40}, BoxWorld::WATER); break;
      }
    }
  }
  for (int i = 0; i < 8; ++i) starts.push_back(Start{Vec3{-900.0f + i * 220, -900, 40}, 45.0f * i});
}

// One server with 64 players spread over the map's starts.
struct Game {
  explicit Game(TesIEngine* traces) : harness(traces) {}

  bool Start() {
    for (const ::Start& s : starts) harness.game.AddRecord(TES_ET_PLAYER_START, s.origin, s.angle);
    if (!harness.Create()) return false;
    harness.server->Init(0);
    for (int n = 0; n < kPlayers; ++n) {
      harness.server->ClientBegin(harness.server->ClientConnect());
      ServerClient* cl = harness.game.player->client;
      const ::Start& s = starts[static_cast<size_t>(n) % starts.size()];
      cl->ps.origin = Vec3{s.origin.x + (n / starts.size()) * 4.0f, s.origin.y, s.origin.z + 9};
      players.push_back(cl);
    }
    return true;
  }

  // One server frame: commands of every player, each moved at once, then a tick.
  void Frame(int commands) {
    for (int c = 0; c < commands; ++c) Commands();
    harness.server->Frame(time);
  }

  void Commands() {
    time += kFrameMsec;
    for (int n = 0; n < kPlayers; ++n) {
      UserCmd& cmd = harness.game.cmd;
      cmd = UserCmd{};
      cmd.time = time;
      cmd.angles[1] = static_cast<int16_t>((n * 7919 + frame * (n % 5 + 1) * 40) & 0xffff);
      cmd.forwardMove = -1;
      cmd.rightMove = static_cast<int8_t>(((frame / 60 + n) % 3) - 1);
      cmd.upMove = (frame + n) % 50 == 0 ? 10 : 0;
      harness.server->ClientThink(n);
    }
    ++frame;
  }

  ServerHarness harness;
  std::vector<ServerClient*> players;
  int32_t time = 0;
  int frame = 0;
};

void BM_ServerFrame(benchmark::State& state) {
  std::unique_ptr<BoxWorld> boxes;
  TesIEngine* traces = nullptr;
  std::unique_ptr<WorldEngine> realTraces;
  if (realWorld != nullptr) {
    realTraces = std::make_unique<WorldEngine>(*realWorld);
    traces = realTraces.get();
  } else {
    boxes = std::make_unique<BoxWorld>();
    starts.clear();
    BuildBoxRoom(*boxes);
    if (!boxes->Load()) {
      state.SkipWithError("the room was refused");
      return;
    }
    traces = &boxes->engine;
  }
  Game game(traces);
  if (!game.Start()) {
    state.SkipWithError("no server");
    return;
  }
  // Let everyone land first.
  const int commands = static_cast<int>(state.range(0));
  for (int i = 0; i < 60; ++i) game.Frame(1);
  WorldEngine* counted = realTraces ? realTraces.get() : &boxes->engine;
  const int tracesBefore = counted->traces, contentsBefore = counted->contentQueries;
  for (auto _ : state) game.Frame(commands);
  const double moves = static_cast<double>(state.iterations()) * kPlayers * commands;
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["moves/s"] = benchmark::Counter(moves, benchmark::Counter::kIsRate);
  state.counters["traces/move"] = (counted->traces - tracesBefore) / moves;
  state.counters["contents/move"] = (counted->contentQueries - contentsBefore) / moves;
  float speed = 0;
  for (ServerClient* cl : game.players) speed += cl->ps.xySpeed / kPlayers;
  state.counters["mean speed"] = speed;
  // Moves the world's traces called started in solid (printed "startsolid!").
  state.counters["startsolid"] = game.harness.modules.output.Count("solid!");
  state.SetLabel((realWorld != nullptr ? mapName : std::string("room of boxes")) + ", " +
                 std::to_string(kPlayers * commands) + " player moves a frame");
  game.harness.Destroy();
}

BENCHMARK(BM_ServerFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MaterialEngine materials;
  TextureRender textures;
  CaptureOutput output;
  std::unique_ptr<Win32FileSystem> files;
  std::unique_ptr<BSP> real;
  std::filesystem::path previous = std::filesystem::current_path();
  GameData data;
  data.Convert();
  if (data.converted) {
    std::filesystem::current_path(data.folder);
    files = std::make_unique<Win32FileSystem>();
    files->Init();
    files->ReadPacks();
    fsys = files.get();
    out = &output;
    engine = &materials;
    render = &textures;
    real = std::make_unique<BSP>();
    mapName = "oa_shouse";
    if (real->Load(mapName.c_str())) {
      materials.Build();
      real->InitWorld();
      for (const PlayerStart& s : PlayerStarts(real->GetEntities())) starts.push_back(Start{s.origin, s.angle});
      if (!starts.empty()) realWorld = real.get();
    }
    if (realWorld == nullptr) fprintf(stderr, "server_bench: %s refused, timing a room of boxes\n", mapName.c_str());
  } else {
    fprintf(stderr, "server_bench: no game data (%s), timing a room of boxes\n", data.error.c_str());
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  realWorld = nullptr;
  if (real) real->Free();
  if (files) files->Shutdown();
  fsys = nullptr;
  engine = nullptr;
  render = nullptr;
  out = nullptr;
  std::filesystem::current_path(previous);
  data.Remove();
  return 0;
}
