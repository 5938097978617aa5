/*
 * Answers the libraries' calls from plain public fields and logs many of them in vectors that a
 * test reads afterwards. Records added with AddRecord leave through GetMapEntities, while
 * LinkEntity picks the entity whose client state GetPlayerState hands out when no script is set.
 * Sound handles are indices into one shared list of names. The loader at the end binds a library's
 * create and delete functions, so Load comes before any use of them and Free after the last.
 */
#include "tests/server/GameDoubles.h"

#include <cstring>

#include "Common/ServerClient.h"

#include <gtest/gtest.h>

void FakeGame::ClearUserCmd(int clientNum) {
  clearedCmds.push_back(clientNum);
  cmd = UserCmd{};
}

void FakeGame::GetPlayerState(PlayerState* ps) {
  // A script wins over a linked player, and its last state repeats: with two states, successive
  // calls give 0, 1, 1, 1.
  if (!script.empty()) {
    *ps = script[nextScripted < script.size() ? nextScripted : script.size() - 1];
    ++nextScripted;
  } else if (player != nullptr && player->client != nullptr) {
    PlayerState& live = player->client->ps;
    *ps = live;
    // Cleared only after the copy, so the caller gets each event once and the next call does not
    // repeat it.
    live.eventCount = 0;
  } else {
    memset(ps, 0, sizeof(*ps));
  }
  states.push_back(*ps);
  // Runs after the state is copied and logged, so what the hook changes in the live player shows
  // only from the next call.
  if (onGetPlayerState != nullptr) onGetPlayerState(hookContext);
}

void FakeGame::LinkEntity(EntityRecord* ent) {
  linked.push_back(ent);
  if (ent->client != nullptr) player = ent;
}

void FakeGame::GetMapList(const char* const** names, int* count) {
  *names = nullptr;
  *count = 0;
}

void FakeGame::GetMapEntities(EntityRecord* entities, int* num) {
  // Copies every record whatever handOut says, so the array needs room for all of them; handOut
  // alters only the reported count.
  for (size_t i = 0; i < records.size(); ++i) entities[i] = records[i];
  *num = handOut >= 0 ? handOut : static_cast<int>(records.size());
}

void FakeGame::EntitiesInBox(const Vec3*, const Box3*, EntityRecord**, int* count, int) {
  ++boxQueries;
  *count = 0;
}

void FakeGame::RenderView(ViewSetup* view) { views.push_back(*view); }

const char* FakeGame::Keep(const char* text) {
  // Growing a deque at its end leaves its elements in place, so pointers held by earlier records
  // stay valid; a vector could move them.
  strings.emplace_back(text);
  return strings.back().c_str();
}

int FakeGame::AddRecord(int type, Vec3 origin, float yaw, int spawnflags, const char* targetname, const char* target,
                        const char* noise, float wait, float random) {
  EntityRecord ent{};
  ent.type = type;
  ent.origin = origin;
  ent.angles = Vec3{0.0f, yaw, 0.0f};
  ent.spawnflags = spawnflags;
  ent.targetname = Keep(targetname);
  ent.target = Keep(target);
  ent.noise = Keep(noise);
  ent.music = Keep("");
  ent.model = Keep("");
  ent.message = Keep("");
  ent.wait = wait;
  ent.random = random;
  records.push_back(ent);
  return static_cast<int>(records.size()) - 1;
}

int FakeSound::FindSample(const char* name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

int FakeSound::LoadSample(const char* name, uint32_t mode) {
  // Logged before the lookup, so a repeated load appears here again although it returns the
  // existing handle.
  loads.emplace_back(name);
  modes.push_back(mode);
  const int found = FindSample(name);
  if (found >= 0) return found;
  names.emplace_back(name);
  return static_cast<int>(names.size()) - 1;
}

void FakeSound::Play(const Vec3* position, int channel, int handle) {
  Played p{position != nullptr, position != nullptr ? *position : Vec3{0, 0, 0}, channel, handle};
  played.push_back(p);
}

std::string FakeSound::Name(int handle) const {
  return handle >= 0 && handle < static_cast<int>(names.size()) ? names[static_cast<size_t>(handle)] : "";
}

template <typename Create, typename Delete>
bool LoadedLibrary<Create, Delete>::Load(const char* name, const char* createName, const char* deleteName) {
  dll = LoadDll(name);
  if (dll == nullptr) {
    ADD_FAILURE() << "cannot load " << name << ": " << GetDllError();
    return false;
  }
  void* c = nullptr;
  void* d = nullptr;
  // A failed lookup leaves the library loaded, so Free is still needed to release it.
  const bool bound = GetDllSymbol(&c, dll, createName) && GetDllSymbol(&d, dll, deleteName);
  EXPECT_TRUE(bound) << name;
  create = reinterpret_cast<Create>(c);
  destroy = reinterpret_cast<Delete>(d);
  return bound;
}

template <typename Create, typename Delete>
void LoadedLibrary<Create, Delete>::Free() {
  FreeDll(dll);
  dll = nullptr;
  create = nullptr;
  destroy = nullptr;
}

// The template bodies are in this source file, so each pair used elsewhere must be instantiated
// here to link.
template struct LoadedLibrary<CreateServerFunc, DeleteServerFunc>;
template struct LoadedLibrary<CreateClientFunc, DeleteClientFunc>;

const char* EventName(int id) {
  switch (id) {
    case TES_EV_SOUND: return "SOUND";
    case TES_EV_STEP: return "STEP";
    case TES_EV_DUCK_DOWN: return "DUCK_DOWN";
    case TES_EV_DUCK_UP: return "DUCK_UP";
    case TES_EV_JUMP: return "JUMP";
    case TES_EV_FALLING: return "FALLING";
    case TES_EV_FOOTSTEP: return "FOOTSTEP";
    case TES_EV_FOOTSTEP_METAL: return "FOOTSTEP_METAL";
    case TES_EV_FOOTSPLASH: return "FOOTSPLASH";
    case TES_EV_FOOTWADE: return "FOOTWADE";
    case TES_EV_WATER_ENTER: return "WATER_ENTER";
    case TES_EV_WATER_LEAVE: return "WATER_LEAVE";
    case TES_EV_WATER_UNDER: return "WATER_UNDER";
    case TES_EV_WATER_CLEAR: return "WATER_CLEAR";
    case TES_EV_LAND: return "LAND";
    case TES_EV_FALL_MEDIUM: return "FALL_MEDIUM";
    case TES_EV_FALL_FAR: return "FALL_FAR";
    case 0: return "NONE";
    default: return "OTHER";
  }
}
