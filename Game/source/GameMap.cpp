// Starting and ending maps, the three libraries the game binds, and the map's entity records.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Common/EntityRecord.h"
#include "Common/ModuleImport.h"
#include "Common/Report.h"
#include "Common/TesIClient.h"
#include "Common/TesIEngine.h"
#include "Common/TesIServer.h"
#include "Common/TesISound.h"
#include "Common/TesIUI.h"
#include "Engine/include/Entities.h"
#include "Game/source/Demo.h"
#include "Game/source/EntityClass.h"
#include "Game/source/Game.h"
#include "Game/source/LocalPlayer.h"
#include "Platform/SafePath.h"

namespace {

// How one library is bound, and what its failures say.
struct LibraryBinding {
  // The two exported symbols that Bind and Unbind look up; the four texts after them are their
  // fatal messages.
  const char* create;
  const char* destroy;
  const char* notFound;
  const char* noCreate;
  const char* noObject;
  const char* noDelete;
};

const LibraryBinding kUI = {"CreateUI", "DeleteUI", "Can't find ui.dll\n",
                            "Can't find symbol CreateUI in ui.dll\n", "Can't create ui module\n",
                            "Can't find symbol DeleteUI in ui.dll\n"};
const LibraryBinding kServer = {"CreateServer", "DeleteServer", "Can't find Server.dll\n",
                                "Can't find symbol CreateServer in Server.dll\n",
                                "Can't create server module\n",
                                "Can't find symbol DeleteServer in Server.dll\n"};
const LibraryBinding kClient = {"CreateClient", "DeleteClient", "Can't find client.dll\n",
                                "Can't find symbol CreateClient in Client.dll\n",
                                "Can't create client module\n",
                                "Can't find symbol DeleteClient in Client.dll\n"};

// Loads the library, finds its creation function by name and lets that function write the new
// object into the caller's pointer. The code after each TES_FATAL counts on it not returning: a
// null handle or function would be used next.
template <class Object>
void Bind(TesIGame* owner, const LibraryBinding& binding, const char* name, DllHandle& library,
          Object*& object) {
  // Filled by position, so the order must match ModuleImport's members. It holds the module
  // globals as they are now, sound possibly null, and it is a local: a library must copy what it
  // wants to keep after the creation call.
  ModuleImport import = {owner, sound, vars, out, timer, engine, input, cmds, fsys};
  library = LoadDll(name);
  if (library == nullptr) {
    // The loader's own reason goes out first, because the fatal text says only which library is
    // missing.
    ReportError("%s", GetDllError());
    TES_FATAL(binding.notFound);
  }
  void* create = nullptr;
  if (!GetDllSymbol(&create, library, binding.create)) TES_FATAL(binding.noCreate);
  // The symbol arrives as a plain pointer, so this cast must agree with the signature the library
  // exports. Success is judged by the object alone, which therefore has to be null before the
  // call.
  reinterpret_cast<void (*)(Object**, const ModuleImport*)>(create)(&object, &import);
  if (object == nullptr) TES_FATAL(binding.noObject);
}

// Undoes Bind in reverse. The deletion function's code lies in the library, so the object must go
// before FreeDll. Both references end null, which is what UnloadMap tests.
template <class Object>
void Unbind(const LibraryBinding& binding, DllHandle& library, Object*& object) {
  void* destroy = nullptr;
  if (!GetDllSymbol(&destroy, library, binding.destroy)) TES_FATAL(binding.noDelete);
  reinterpret_cast<void (*)(Object*)>(destroy)(object);
  object = nullptr;
  FreeDll(library);
  library = nullptr;
}

// The major number sits above the low 16 bits and the minor one in them: 65538 (0x10002) prints as
// 1.2.
void PrintVersion(const char* format, int version) { ReportError(format, version >> 16, version & 0xFFFF); }

// "spawnflags" is a number of the entity text, truncated toward zero; out of range it stops
// at the ends of the range, and what is no number counts 0.
int32_t SpawnFlags(float value) {
  // NaN would pass both range tests below, and converting it to an integer is undefined.
  if (std::isnan(value)) return 0;
  // As a float this constant rounds up to 2147483648, so the test catches just the values that do
  // not fit; the next smaller float, 2147483520, still converts.
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The engine's text may be edited in place while the map is loaded.
const char* Slashed(const char* value) {
  // Writes through the const pointer, so the change stays in the entity text: music\a.wav reads
  // music/a.wav from then on. The value must be writable and end in a zero.
  for (char* c = const_cast<char*>(value); *c != '\0'; ++c) {
    if (*c == '\\') *c = '/';
  }
  return value;
}

// A sound name of the map names a file below the game's folders, or nothing.
const char* SoundName(const char* classname, const char* value) {
  // An empty name means no sound and needs no check. The result is the given pointer, not a copy,
  // so it is valid only as long as the entity text.
  if (value[0] == '\0' || IsSafeRelativePath(value)) return value;
  ReportError("*** TesGame : %s: the name %s leaves the game folder\n", classname, value);
  return "";
}

bool IsInfoNull(Entities& entities, const Entity* entity) {
  return strcmp(entities.ValueForKey(entity, "classname"), "info_null") == 0;
}

// The keys every record reads, then those of its class.
void FillRecord(Entities& entities, const Entity* entity, const EntityClass* entityClass, EntityRecord& rec) {
  // These five are read before the class is considered, so an entity of an unsupported class still
  // has its names, position and yaw.
  rec.spawnflags = SpawnFlags(entities.FloatForKey(entity, "spawnflags"));
  rec.targetname = entities.ValueForKey(entity, "targetname");
  rec.target = entities.ValueForKey(entity, "target");
  rec.angles.y = entities.FloatForKey(entity, "angle");
  entities.VectorForKey(entity, "origin", &rec.origin);
  if (entityClass == nullptr) {
    rec.type = TES_ET_UNSUPPORTED;
    return;
  }
  rec.type = entityClass->type;
  const int fields = entityClass->fields;
  const char* classname = entityClass->classname;
  // Keys outside the class's field bits are not read; their fields keep the empty text or zero
  // that SpawnMapEntities gave them.
  if (fields & FIELD_MESSAGE) rec.message = entities.ValueForKey(entity, "message");
  if (fields & FIELD_MUSIC) rec.music = SoundName(classname, Slashed(entities.ValueForKey(entity, "music")));
  if (fields & FIELD_NOISE) rec.noise = SoundName(classname, Slashed(entities.ValueForKey(entity, "noise")));
  // Shares the noise field, so for a class with both bits this value replaces the one read above.
  if (fields & FIELD_BOUNCEPAD) rec.noise = SoundName(classname, entities.ValueForKey(entity, "bouncepad"));
  if (fields & FIELD_MODEL) rec.model = entities.ValueForKey(entity, "model");
  if (fields & FIELD_WAIT) rec.wait = entities.FloatForKey(entity, "wait");
  if (fields & FIELD_SPEED) rec.speed = entities.FloatForKey(entity, "speed");
  if (fields & FIELD_RANDOM) rec.random = entities.FloatForKey(entity, "random");
  if (fields & FIELD_LIP) rec.lip = entities.FloatForKey(entity, "lip");
}

}  // namespace

void Game::BindUI() { Bind(this, kUI, libraries.ui, uiLib, uiModule); }
void Game::BindServer() { Bind(this, kServer, libraries.server, serverLib, serverModule); }
void Game::BindClient() { Bind(this, kClient, libraries.client, clientLib, clientModule); }
void Game::UnbindUI() { Unbind(kUI, uiLib, uiModule); }
void Game::UnbindServer() { Unbind(kServer, serverLib, serverModule); }
void Game::UnbindClient() { Unbind(kClient, clientLib, clientModule); }

// The engine's world has to stand before LoadMap, which reads the entity list from it. When the
// engine cannot load the map, the game's own state is left as it was.
bool Game::StartMap(bool withoutServer, const char* name) {
  if (!engine->LoadMap(name)) return false;
  engine->LoadShadersAndTextures();
  engine->InitWorld();
  LoadMap(withoutServer, name);
  return true;
}

// Builds the game's side of a map: records, link table, server, client, then the ui's state. The
// ui must already be bound, since it is used here without a check.
void Game::LoadMap(bool withoutServer, const char* name) {
  // Stored because RestartClient passes it to the client again later.
  noServer = withoutServer;
  SpawnMapEntities();
  // Leaves 128 slots beyond the map's own records for entities linked in addition: 200 records
  // give 328 slots. LinkEntity refuses more.
  lnkCapacity = numMapEntities + 128;
  lnkEntities = static_cast<EntityRecord**>(calloc(lnkCapacity, sizeof(EntityRecord*)));
  if (lnkEntities == nullptr) AssertFailed("lnkEntities", __FILE__, __LINE__);
  ClearLinkedEntities();

  if (!noServer) {
    BindServer();
    PrintVersion("Server API v%d.%d\n", serverModule->GetVersion());
    serverModule->Init(lastTick);
  }
  BindClient();
  PrintVersion("Client API v%d.%d\n", clientModule->GetVersion());
  // Drops the previous map's client number, state pointer and keys before the server assigns new
  // ones.
  player = LocalPlayer();
  if (!noServer) {
    // The number must be stored before ClientBegin, because LinkEntity compares against it to find
    // the local player's state.
    player.clientNum = serverModule->ClientConnect();
    serverModule->ClientBegin(player.clientNum);
  }
  clientModule->Init(noServer);
  uiModule->SetState(TES_UI_INGAME, name);

  snprintf(mapName, sizeof mapName, "%s", name);
  // Without music (g_music unset) there is no sample to play.
  if (sound != nullptr && musicSample >= 0) sound->Play(nullptr, 0, musicSample);
}

// Releases what LoadMap built, with the client going before the server. The null checks let it run
// when only some of the modules are bound.
void Game::UnloadMap() {
  FreeQueuedCommands();
  engine->DrawOverlays();
  engine->EndFrame();
  free(mapEntities);
  free(lnkEntities);
  mapEntities = nullptr;
  lnkEntities = nullptr;
  // With a capacity of 0 the link functions loop over nothing, so a library that unlinks entities
  // during its shutdown below does not touch the freed table.
  numMapEntities = numLinked = lnkCapacity = 0;
  mapName[0] = '\0';
  engine->UnloadMap();

  demo.StopRecord();
  demo.StopPlayback(*this);
  if (serverModule != nullptr) serverModule->ClientDisconnect(player.clientNum);
  if (clientModule != nullptr) clientModule->Shutdown();
  if (clientLib != nullptr) UnbindClient();
  if (serverModule != nullptr) serverModule->Shutdown();
  if (serverLib != nullptr) UnbindServer();
  // The state lay in the server's client record or the demo, and neither is there now.
  player.ps = nullptr;
  if (uiModule != nullptr) uiModule->SetState(TES_UI_NOMAP, nullptr);
}

void Game::RestartClient() {
  if (clientModule != nullptr) clientModule->Init(noServer);
}

// A demo on the current map keeps the world and records and only initializes the client again.
// Otherwise the running map goes first, since LoadMap overwrites the table pointers without
// freeing them, and the new one starts without a server.
bool Game::StartDemoMap(const char* name) {
  if (strcmp(name, mapName) == 0) {
    RestartClient();
    return true;
  }
  if (IsMapRunning()) UnloadMap();
  return StartMap(true, name);
}

// One record for each entity but info_null, in list order and chained in that order, at most
// as many as the libraries' tables hold.
void Game::SpawnMapEntities() {
  // A null list counts as zero entities and returns before the second pass uses it.
  Entities* entities = engine->GetEntities();
  int count = 0;
  for (Entity* e = entities != nullptr ? entities->First() : nullptr; e != nullptr; e = e->next) {
    // Counting first allows a single allocation that never moves, which the prev and next pointers
    // between records depend on.
    if (!IsInfoNull(*entities, e)) ++count;
  }
  if (count == 0) {
    ReportError("No entity found in this map.\n");
    return;
  }
  if (count > MAX_MAP_ENTITIES) {
    ReportError("*** TesGame : the map has %d entities; the first %d are kept\n", count, MAX_MAP_ENTITIES);
    count = MAX_MAP_ENTITIES;
  }
  // Zeroed memory gives the last record its null next and leaves numbers that are not read at 0.
  mapEntities = static_cast<EntityRecord*>(calloc(count, sizeof(EntityRecord)));
  if (mapEntities == nullptr) AssertFailed("mapEntities", __FILE__, __LINE__);

  // Class names already reported, so ten entities of one unsupported class give one line.
  std::vector<std::string> unsupported;
  EntityRecord* previous = nullptr;
  // The member is also the fill index, so it must be 0 on entry, as UnloadMap leaves it.
  for (Entity* e = entities->First(); e != nullptr && numMapEntities < count; e = e->next) {
    if (IsInfoNull(*entities, e)) continue;
    EntityRecord& rec = mapEntities[numMapEntities++];
    // Replaces the null pointers of the zeroed memory, so readers can use the texts without a
    // check.
    rec.noise = rec.music = rec.model = rec.targetname = rec.target = rec.message = "";
    rec.prev = previous;
    if (previous != nullptr) previous->next = &rec;
    previous = &rec;
    const char* classname = entities->ValueForKey(e, "classname");
    const EntityClass* entityClass = FindEntityClass(classname);
    FillRecord(*entities, e, entityClass, rec);
    if (entityClass != nullptr) continue;
    bool warned = false;
    for (const std::string& name : unsupported) warned = warned || name == classname;
    if (warned) continue;
    unsupported.emplace_back(classname);
    ReportError("TesGame : entity not supported yet : %s\n", classname);
  }
}
