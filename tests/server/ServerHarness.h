#pragma once

#include <cstdint>

#include "Common/ModuleImport.h"
#include "Common/ServerClient.h"
#include "Common/TesIEngine.h"
#include "Common/TesIServer.h"
#include "Common/TraceResult.h"
#include "Engine/source/BSP.h"
#include "tests/server/GameDoubles.h"
#include "tests/support/FakeFileSystem.h"
#include "tools/MapWriter.h"
#include "tests/support/ModuleHarness.h"
#include "tests/support/NullEngine.h"
#include "tests/world/WorldFixture.h"

// The world's traces and point contents answered by a loaded map through the engine's own
// code; everything else does nothing.
class WorldEngine final : public NullEngine {
 public:
  explicit WorldEngine(BSP& world) : world(world) {}

  int PointContents(const Vec3* point) override;
  void Trace(TraceResult* out, const Vec3* start, const Vec3* end, const Box3* box, int mask, int model) override;
  void TracePoint(TraceResult* out, const Vec3* start, const Vec3* end, int mask, int model) override;

  BSP& world;
  int traces = 0;
  int contentQueries = 0;
};

using ServerLibrary = LoadedLibrary<CreateServerFunc, DeleteServerFunc>;

// A world built of boxes for the movement tests, loaded through the engine's map code:
// materials by name, then AddBox, then Load.
class BoxWorld {
 public:
  enum Material { SOLID, WATER, METAL, NOSTEPS, NUM_MATERIALS };

  BoxWorld();
  ~BoxWorld();
  // A brush [min, max]; its top side has top's surface flags when top is given.
  void AddBox(MapWriter::Point min, MapWriter::Point max, Material material, Material top = NUM_MATERIALS);
  // Writes and loads the map; false when the engine refuses it.
  bool Load();

  MapWriter map;
  FakeFileSystem files;
  MaterialEngine materials;
  TextureRender textures;
  BSP bsp;
  WorldEngine engine{bsp};
};

// The program around a loaded server library: the real variable system with the game's
// movement variables, the fake game and sound layer, and a world to move in.
class ServerHarness {
 public:
  explicit ServerHarness(TesIEngine* engine);
  ~ServerHarness();

  // Loads the library and creates the server; false (after a test failure) when it cannot.
  bool Create();
  // Deletes the server and frees the library.
  void Destroy();
  // Init, then connect and begin client 0; returns its record.
  ServerClient* StartWithPlayer(int32_t timeMs = 0);
  // One command of the local client msec after the last, through ClientThink.
  void Think(int msec, int8_t forward = 0, int8_t right = 0, int8_t up = 0, uint8_t buttons = 0);

  ModuleHarness modules;
  FakeGame game;
  FakeSound sound;
  ModuleImport import{};
  ServerLibrary library;
  TesIServer* server = nullptr;
};

