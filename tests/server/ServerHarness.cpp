/*
 * Surrounds a server library with a small program: box brushes are written out as a map in memory,
 * loaded by the engine's map code and then queried through WorldEngine. The calls go AddBox, Load,
 * Create, StartWithPlayer, then Think once per command. BoxWorld works through the global fsys,
 * engine and render pointers, so only one world can be in use at a time.
 */
#include "tests/server/ServerHarness.h"

#include <gtest/gtest.h>

#include "Common/Box3.h"
#include "Common/TesIVarSystem.h"
#include "Kernel/include/Kernel.h"

int WorldEngine::PointContents(const Vec3* point) {
  ++contentQueries;
  return world.PointContents(point, 0);
}

void WorldEngine::Trace(TraceResult* out, const Vec3* start, const Vec3* end, const Box3* box, int mask, int model) {
  ++traces;
  world.Trace(out, start, end, box, mask, model);
}

// Leaves the traces counter alone, which covers calls of Trace only.
void WorldEngine::TracePoint(TraceResult* out, const Vec3* start, const Vec3* end, int mask, int model) {
  world.TracePoint(out, start, end, mask, model);
}

namespace {

const char* const kMaterialNames[] = {"textures/test/solid", "textures/test/water", "textures/test/metal",
                                      "textures/test/nosteps"};

}  // namespace

BoxWorld::BoxWorld() {
  map.entities = "{\n\"classname\" \"worldspawn\"\n}\n";
  // Added in the order of the Material enum, because AddBox passes the enum value on as the
  // shader's index.
  map.AddShader(kMaterialNames[SOLID], 0, TES_CONT_SOLID);
  map.AddShader(kMaterialNames[WATER], 0, TES_CONT_WATER);
  map.AddShader(kMaterialNames[METAL], TES_SURF_METALSTEPS, TES_CONT_SOLID);
  map.AddShader(kMaterialNames[NOSTEPS], TES_SURF_NOSTEPS, TES_CONT_SOLID);
}

BoxWorld::~BoxWorld() {
  bsp.Free();
  // The globals point at members of this object, so they must not outlive it.
  fsys = nullptr;
  ::engine = nullptr;
  render = nullptr;
}

void BoxWorld::AddBox(MapWriter::Point min, MapWriter::Point max, Material material, Material top) {
  map.AddBoxBrush(min, max, material, top == NUM_MATERIALS ? -1 : top);
}

// One leaf holds every brush; the tree's one node puts everything above z = -100000 in it.
bool BoxWorld::Load() {
  const MapWriter::Point low{-100000, -100000, -100000};
  const MapWriter::Point high{100000, 100000, 100000};
  std::initializer_list<int> none{};
  map.AddLeaf(0, low, high, none, none);
  // Leaf 0 was added with empty lists and gets every brush index here. A second Load would append
  // them all again, so call it once, after the last AddBox.
  for (size_t i = 0; i < map.brushes.size(); ++i) map.leafBrushes.push_back(static_cast<int32_t>(i));
  map.leafs[0].numLeafBrushes = static_cast<int32_t>(map.brushes.size());
  map.AddLeaf(-1, low, {100000, 100000, -100000}, none, none);
  map.AddNode(map.AddPlane(0, 0, 1, -100000), MapWriter::LeafChild(0), MapWriter::LeafChild(1), low, high);
  map.AddModel(low, high, 0, 0, 0, static_cast<int>(map.brushes.size()));
  const std::vector<uint8_t> bytes = map.Write();
  files.files["maps/boxes.bsp"] = std::string(bytes.begin(), bytes.end());
  // Set before bsp.Load, which finds the map just stored through the file system global.
  fsys = &files;
  ::engine = &materials;
  render = &textures;
  if (!bsp.Load("boxes")) return false;
  materials.Build();
  bsp.InitWorld();
  return bsp.IsInitialised();
}

ServerHarness::ServerHarness(TesIEngine* world) {
  import.game = &game;
  import.sound = &sound;
  import.vars = &modules.varSystem;
  import.out = &modules.output;
  import.engine = world;
  // The game's own movement variables.
  modules.varSystem.CreateInt("g_collide", 1, 0);
  modules.varSystem.CreateInt("g_fly", 0, 0);
  modules.varSystem.CreateInt("g_step", 19, 0);
}

ServerHarness::~ServerHarness() { Destroy(); }

bool ServerHarness::Create() {
  if (!library.Load("server", "CreateServer", "DeleteServer")) return false;
  library.create(&server, &import);
  EXPECT_NE(server, nullptr);
  return server != nullptr;
}

// The server goes before the library that holds its code. Clearing the pointer lets the destructor
// call this again after a test has already done so.
void ServerHarness::Destroy() {
  if (server != nullptr) {
    server->Shutdown();
    library.destroy(server);
    server = nullptr;
  }
  if (library.dll != nullptr) library.Free();
}

ServerClient* ServerHarness::StartWithPlayer(int32_t timeMs) {
  server->Init(timeMs);
  const int32_t n = server->ClientConnect();
  server->ClientBegin(n);
  EXPECT_NE(game.player, nullptr);
  // Think adds its msec to this time, so commands of 50 after a start at 0 carry 50, 100 and so
  // on.
  game.cmd.time = timeMs;
  return game.player != nullptr ? game.player->client : nullptr;
}

void ServerHarness::Think(int msec, int8_t forward, int8_t right, int8_t up, uint8_t buttons) {
  const int32_t time = game.cmd.time + msec;
  // Only pitch and yaw carry over, so a view angle set by a test lasts while keys and buttons must
  // be given for each command.
  const UserCmd keep = game.cmd;
  game.cmd = UserCmd{};
  game.cmd.time = time;
  game.cmd.angles[0] = keep.angles[0];
  game.cmd.angles[1] = keep.angles[1];
  game.cmd.forwardMove = forward;
  game.cmd.rightMove = right;
  game.cmd.upMove = up;
  game.cmd.buttons = buttons;
  // The server fetches the command from the game, so game.cmd has to be complete by now.
  server->ClientThink(0);
}
