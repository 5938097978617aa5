/*
 * Turns the player state of the game into the view rendered on each frame and the sounds that go
 * with it. Init copies the map's entities, starts their looping speakers and loads the player's
 * sounds; Shutdown gives these back. Frame fetches the state, blends recorded states when remote,
 * builds the view and passes it to the game. Steps, ducks and landings store an amount and a start
 * time, from which that frame and later ones work out a height offset. Variables, game and sound
 * are reached through clientImport, where only the sound layer may be null.
 */
#include "Client/source/Client.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Common/Report.h"
#include "Common/TesIGame.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesISound.h"
#include "Common/TesIVarSystem.h"
#include "Common/Variable.h"
#include "Common/library/LibraryObject.h"
#include "Client/source/ClientImport.h"

ModuleImport clientImport = {};
Client* pClient = nullptr;

namespace {

const char kPath[] = "Client/source/Client";
const int32_t kVersion = (1 << 16) | 1;

// Sound modes of the sound kit, passed through the sound layer.
const uint32_t kLoopAt = 0x1002;
const uint32_t kOnceAt = 0x1001;
const uint32_t kOnceFlat = 0x2001;

struct VariableSpec {
  const char* name;
  bool isFloat;
  float value;
};

const VariableSpec kVariableSpecs[Client::kVariables] = {
    {"g_bobpitch", true, 0.002f}, {"g_bobroll", true, 0.002f}, {"g_bobup", true, 0.005f},
    {"g_steptime", false, 200.0f}, {"g_ducktime", false, 200.0f},
};

// Indexes into the player sounds.
enum {
  // Step, clank and splash have four variants each, so playing one adds rand() & 3, a number from
  // 0 to 3, to the start of its group.
  SND_STEP = 0,
  SND_CLANK = 4,
  SND_SPLASH = 8,
  SND_LAND = 12,
  SND_FALL = 13,
  SND_FALLING = 14,
  SND_JUMP = 15,
  SND_GASP = 16,
  SND_WATER_IN = 17,
  SND_WATER_OUT = 18,
  SND_WATER_UNDER = 19,
};

// In the order they are loaded (gasp1 before jump1), with the slot each goes to.
const struct {
  const char* file;
  // Indexes playerSounds without a check, so it must stay below kPlayerSounds and agree with the
  // SND_ values.
  int slot;
} kPlayerSoundFiles[Client::kPlayerSounds] = {
    {"base/sound/player/step/step1.wav", 0},     {"base/sound/player/step/step2.wav", 1},
    {"base/sound/player/step/step3.wav", 2},     {"base/sound/player/step/step4.wav", 3},
    {"base/sound/player/step/clank1.wav", 4},    {"base/sound/player/step/clank2.wav", 5},
    {"base/sound/player/step/clank3.wav", 6},    {"base/sound/player/step/clank4.wav", 7},
    {"base/sound/player/step/splash1.wav", 8},   {"base/sound/player/step/splash2.wav", 9},
    {"base/sound/player/step/splash3.wav", 10},  {"base/sound/player/step/splash4.wav", 11},
    {"base/sound/player/misc/land1.wav", 12},    {"base/sound/player/misc/fall1.wav", 13},
    {"base/sound/player/misc/falling1.wav", 14}, {"base/sound/player/misc/gasp1.wav", 16},
    {"base/sound/player/misc/jump1.wav", 15},    {"base/sound/player/misc/watr_in.wav", 17},
    {"base/sound/player/misc/watr_out.wav", 18}, {"base/sound/player/misc/watr_un.wav", 19},
};

// Speaker spawn flags.
enum { SPEAKER_LOOPED = 1 | 2 };

// Entities of other types stay in the array but join no chain and load no sound.
bool HandledType(int32_t type) {
  switch (type) {
    case TES_ET_WORLDSPAWN:
    case TES_ET_TARGET_SPEAKER:
    case TES_ET_TARGET_POSITION:
    case TES_ET_TARGET_PUSH:
    case TES_ET_TRIGGER_PUSH:
    case TES_ET_TRIGGER_TELEPORT:
      return true;
    default:
      return false;
  }
}

const char* Text(const char* text) { return text != nullptr ? text : ""; }

// The integer part of x clamped to the int32 range (NaN gives 0): recorded states are read
// from files and may hold anything.
int32_t TruncateClamped(double x) {
  if (std::isnan(x)) return 0;
  // Both ends are tested before the cast, because converting a double outside the int32 range is
  // undefined.
  if (x <= INT32_MIN) return INT32_MIN;
  if (x >= INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(x);
}

float Lerp(float p, float n, float f) { return p + (n - p) * f; }

// a + b on the clocks, which recorded times may push to the ends of the int32 range.
int32_t AddClamped(int32_t a, int64_t b) {
  // The sum is taken in 64 bits: 2147483647 + 16 gives 2147483663, which is then held at
  // 2147483647.
  const int64_t sum = a + b;
  return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}

}  // namespace

int32_t Client::GetVersion() { return kVersion; }

float Client::Var(const char* name) const { return clientImport.vars->GetFloat(name); }

void Client::Init(bool isRemote) {
  // A demo that changes maps starts the client again without a Shutdown, from inside its
  // own frame: what the last Init started is stopped first.
  if (initialised) ReleaseMapSounds();
  // Frame compares this count before and after fetching the state to notice a restart inside that
  // call.
  ++initCount;
  CreateVariables();
  remote = isRemote;
  interpState = 0;
  interpTime = 0;
  frameMsec = clientTime = 0;
  stepTime = duckTime = landTime = 0;
  stepChange = duckChange = landChange = 0.0f;
  memset(&prevState, 0, sizeof(prevState));
  memset(&nextState, 0, sizeof(nextState));
  // Wipes the entities and the sound handles in them, so an earlier map's sounds must be released
  // before this. LoadMapSounds then walks the new entries.
  CopyMapEntities();
  LoadMapSounds();
  LoadPlayerSounds();
  initialised = true;
}

void Client::Shutdown() {
  // Reads the handles from the entities, so it must run before they are cleared.
  ReleaseMapSounds();
  memset(entities, 0, sizeof(entities));
  numMapEntities = 0;
  entityChain = nullptr;
  DeleteVariables();
  ReleasePlayerSounds();
  initialised = false;
}

void Client::CreateVariables() {
  for (int i = 0; i < kVariables; ++i) {
    const VariableSpec& entry = kVariableSpecs[i];
    // A non-null entry was made by an earlier Init and is kept; a variable that already exists
    // elsewhere keeps its own value.
    if (created[i] != nullptr || clientImport.vars->Exists(entry.name)) continue;
    created[i] = entry.isFloat ? new Variable(entry.name, entry.value, 0, true)
                               : new Variable(entry.name, static_cast<int>(entry.value), 0, true);
    clientImport.vars->Register(created[i]);
  }
}

// Only what this client made goes; a variable someone else made stays.
void Client::DeleteVariables() {
  for (Variable*& variable : created) {
    if (variable == nullptr) continue;
    // Taken off the variable system before the delete, so that no registered pointer outlives its
    // variable.
    clientImport.vars->Unregister(variable);
    delete variable;
    variable = nullptr;
  }
}

void Client::CopyMapEntities() {
  memset(entities, 0, sizeof(entities));
  int32_t count = 0;
  clientImport.game->GetMapEntities(entities, &count);
  // Later loops index the array up to numMapEntities, so the reported count is held to the array's
  // size, and a negative one becomes 0.
  if (count > kMaxEntities) {
    ReportError("*** Warning %s/%d: The map has %d entities, the client keeps the first %d.\n", kPath, __LINE__,
                count, kMaxEntities);
    count = kMaxEntities;
  }
  numMapEntities = count < 0 ? 0 : count;
}

// Links the handled entities in array order through prev and next, with entityChain as the head,
// and loads their sounds in the same pass.
void Client::LoadMapSounds() {
  TesISound* sound = clientImport.sound;
  entityChain = nullptr;
  EntityRecord* previous = nullptr;
  for (int32_t i = 0; i < numMapEntities; ++i) {
    EntityRecord* ent = &entities[i];
    // Set for unhandled entities too, since ReleaseMapSounds visits the whole array and would take
    // a zero for a real handle.
    ent->soundHandle = -1;
    if (!HandledType(ent->type)) continue;
    ent->prev = previous;
    ent->next = nullptr;
    if (previous != nullptr) previous->next = ent;
    if (entityChain == nullptr) entityChain = ent;
    previous = ent;
    if (ent->type == TES_ET_WORLDSPAWN) {
      ent->inUse = 1;
      continue;
    }
    // Checked after the linking, so the chain is complete even without sound.
    if (sound == nullptr) continue;
    const char* noise = Text(ent->noise);
    switch (ent->type) {
      case TES_ET_TARGET_SPEAKER:
        // Either of the two bits makes the speaker loop. Its handle is kept so that the sample can
        // be released later.
        if (ent->spawnflags & SPEAKER_LOOPED) {
          ent->soundHandle = sound->LoadSample(noise, kLoopAt);
          sound->Play(&ent->origin, 7, ent->soundHandle);
        } else {
          sound->LoadSample(noise, (ent->spawnflags & (8 | 4)) ? kOnceFlat : kOnceAt);
        }
        break;
      case TES_ET_TARGET_POSITION:
      case TES_ET_TARGET_PUSH:
        sound->LoadSample(noise[0] != '\0' ? noise : "sound/world/jumppad.wav", kOnceFlat);
        break;
      // Only the push and teleport triggers get here; HandledType and the cases above have taken
      // the rest.
      default:
        sound->LoadSample("sound/world/telein.wav", kOnceFlat);
        break;
    }
  }
}

// The handles this client keeps are the looping speakers'; -1 is none, 0 a real one.
void Client::ReleaseMapSounds() {
  for (int32_t i = 0; i < numMapEntities; ++i) {
    EntityRecord& ent = entities[i];
    if (ent.soundHandle >= 0 && clientImport.sound != nullptr) clientImport.sound->ReleaseSample(ent.soundHandle);
    // Cleared so that a second release, as when Shutdown is followed by Init, does nothing.
    ent.soundHandle = -1;
  }
}

void Client::LoadPlayerSounds() {
  for (const auto& file : kPlayerSoundFiles) {
    playerSounds[file.slot] = clientImport.sound != nullptr ? clientImport.sound->LoadSample(file.file, kOnceFlat) : -1;
  }
}

void Client::ReleasePlayerSounds() {
  for (int32_t& handle : playerSounds) {
    if (handle >= 0 && clientImport.sound != nullptr) clientImport.sound->ReleaseSample(handle);
    handle = -1;
  }
}

void Client::Frame(int32_t timeMs) {
  // Init leaves clientTime at 0, so the first frame after it counts as timeMs long.
  frameMsec = AddClamped(timeMs, -int64_t{clientTime});
  clientTime = timeMs;
  const uint32_t initBefore = initCount;
  clientImport.game->GetPlayerState(&state);
  if (initCount != initBefore) {
    // Started again while the game fetched the state: this frame begins the new clock.
    clientTime = timeMs;
    frameMsec = 0;
  }
  // With g_timedemo set, the fetched states are shown as they are, without blending.
  if (remote && clientImport.vars->GetInt("g_timedemo") == 0) Interpolate();

  memset(&view, 0, sizeof(view));
  view.width = static_cast<float>(clientImport.vars->GetInt("v_width"));
  view.height = static_cast<float>(clientImport.vars->GetInt("v_height"));
  view.fov = 90.0f;
  view.aspect = 1.3333334f;
  view.angles = state.viewAngles;
  view.origin = state.origin;
  // Adds to the angles and origin copied above, so it has to follow them.
  ViewOffsets();
  if (state.waterLevel == 3) {
    // The sine repeats every 2500 ms. It moves the field of view between 89 and 91 while the
    // aspect goes the other way: at s = 1 it is 119 / 91, about 1.308.
    const float s = static_cast<float>(std::sin(clientTime * 0.0025132741228718345));
    view.fov = 90.0f + s;
    view.aspect = (120.0f - s) / view.fov;
  }
  clientImport.game->RenderView(&view);
}

// interpState tells how many recorded states are held: 0 none, 1 the first, 2 a pair with
// different command times. The view moves from the older to the newer, so it runs behind the state
// just fetched.
void Client::Interpolate() {
  if (interpState == 0) {
    prevState = state;
    interpState = 1;
  } else if (interpState == 1) {
    if (state.commandTime != prevState.commandTime) {
      // The view starts from the first state; the events played are the new state's.
      nextState = state;
      state = prevState;
      state.eventCount = nextState.eventCount;
      memcpy(state.events, nextState.events, sizeof(state.events));
      interpState = 2;
      interpTime = state.commandTime;
    } else {
      // One state so far: shown as it is, its events played once.
      state.eventCount = 0;
    }
  } else {
    // Only a later command time moves the pair on. A repeated state has its events dropped, or
    // they would play again on each frame until the next one.
    if (state.commandTime > nextState.commandTime) {
      prevState = nextState;
      nextState = state;
      interpTime = prevState.commandTime;
    } else {
      state.eventCount = 0;
    }
    // Not zero, because a pair is formed only from different command times. With states at 1000
    // and 1050, an interpTime of 1020 gives 0.4; 1060 gives 1.2, which carries the motion past the
    // newer state.
    const double span = static_cast<double>(nextState.commandTime) - prevState.commandTime;
    Blend(static_cast<float>((static_cast<double>(interpTime) - prevState.commandTime) / span));
  }
  // Advanced after the blend, so a new pair is first shown exactly at its older state.
  interpTime = AddClamped(interpTime, frameMsec);
}

// Overwrites the bob, speed, origin, view height and angles; other fields stay as fetched.
void Client::Blend(float f) {
  const PlayerState& p = prevState;
  const PlayerState& n = nextState;
  double nextBob = n.bobCycle;
  // The bob cycle wraps at 256: from 250 to 4 the target becomes 260, and halfway gives 255. A
  // result above 255 does no harm, since ViewOffsets masks the bits it uses.
  if (n.bobCycle < p.bobCycle) nextBob += 256;
  state.bobCycle = TruncateClamped(p.bobCycle + (nextBob - p.bobCycle) * f);
  state.xySpeed = Lerp(p.xySpeed, n.xySpeed, f);
  for (int i = 0; i < 3; ++i) state.origin[i] = Lerp(p.origin[i], n.origin[i], f);
  state.viewHeight = TruncateClamped(Lerp(static_cast<float>(p.viewHeight), static_cast<float>(n.viewHeight), f));
  for (int i = 0; i < 3; ++i) {
    float to = n.viewAngles[i];
    // Turns the short way round: from 350 to 10 the target becomes 370, so halfway is 360 and not
    // 180.
    if (to - p.viewAngles[i] > 180.0f) to -= 360.0f;
    if (to - p.viewAngles[i] < -180.0f) to += 360.0f;
    state.viewAngles[i] = Lerp(p.viewAngles[i], to, f);
  }
}

void Client::ViewOffsets() {
  // The factor is pi / 127, so the low seven bits sweep half a sine wave: 0 at both ends and about
  // 1 in the middle.
  const float b = static_cast<float>(std::fabs(std::sin((state.bobCycle & 127) * 0.024736950028266088)));
  const float crouch = (state.pmFlags & TES_PMF_DUCKED) ? 3.0f : 1.0f;
  view.angles[0] += Var("g_bobpitch") * b * state.xySpeed * crouch;
  float roll = Var("g_bobroll") * b * state.xySpeed * crouch;
  // Bit 128 marks every other half cycle, so the roll leans to alternate sides.
  if (state.bobCycle & 128) roll = -roll;
  view.angles[2] += roll;
  // The floor of 50 keeps a small bob at rest: with g_bobup at 0.005 it reaches 0.25. The cap of 6
  // is met at a speed of 1200.
  const float speed = state.xySpeed > 50.0f ? state.xySpeed : 50.0f;
  float up = Var("g_bobup") * speed * b;
  if (up > 6.0f) up = 6.0f;
  view.origin.z += static_cast<float>(state.viewHeight) + up;

  // Played before the offsets below, so a step or landing of this frame already counts, at age 0.
  PlayEvents();

  const int32_t t = clientTime;
  const float land = static_cast<float>(int64_t{t} - landTime);
  // The view moves to landChange over 150 ms and returns over the next 300. For -8 the offset is
  // -4 at 75 ms, -8 at 150 and -4 again at 300.
  if (land >= 0.0f && land < 150.0f) {
    view.origin.z += land / 150.0f * landChange;
  } else if (land >= 150.0f && land < 450.0f) {
    view.origin.z += (1.0f - (land - 150.0f) / 300.0f) * landChange;
  }
  const float stepTimeVar = Var("g_steptime");
  const float step = static_cast<float>(int64_t{t} - stepTime);
  // The offset starts at the full stepChange and shrinks to nothing: 16 over 200 ms still lowers
  // the view by 12 after 50 ms. A g_steptime of 0 fails the test, so there is no division by zero.
  if (step >= 0.0f && step < stepTimeVar) view.origin.z -= (stepTimeVar - step) * stepChange / stepTimeVar;
  const float duckTimeVar = Var("g_ducktime");
  const float duck = static_cast<float>(int64_t{t} - duckTime);
  if (duck >= 0.0f && duck < duckTimeVar) view.origin.z -= (duckTimeVar - duck) * duckChange / duckTimeVar;
}

void Client::PlayEvents() {
  // The count may exceed the array and is held to its size; a negative one plays nothing.
  const int32_t count = state.eventCount < TES_PLAYER_EVENTS ? state.eventCount : TES_PLAYER_EVENTS;
  for (int32_t i = 0; i < count; ++i) PlayEvent(state.events[i]);
}

void Client::Play(int channel, int handle, const Vec3* position) {
  if (clientImport.sound != nullptr) clientImport.sound->Play(position, channel, handle);
}

void Client::PlayEvent(const PlayerEvent& event) {
  const int32_t t = clientTime;
  switch (event.id) {
    case TES_EV_SOUND:
      Play(event.param1Int, event.param2Int, &event.origin);
      break;
    case TES_EV_STEP: {
      // A remote view takes no step offset; stepChange keeps the 0 from Init.
      if (remote) break;
      const float stepTimeVar = Var("g_steptime");
      const float since = static_cast<float>(int64_t{t} - stepTime);
      // What remains of a step still being smoothed is added to the new one, or the view would
      // jump. If 12 is left and param1Int is 8, the change is 16 + 12 = 28, under the limit of 32.
      const float remaining =
          since >= 0.0f && since < stepTimeVar ? (stepTimeVar - since) * stepChange / stepTimeVar : 0.0f;
      stepChange = 2.0f * static_cast<float>(event.param1Int) + remaining;
      if (stepChange > 32.0f) stepChange = 32.0f;
      stepTime = t;
      break;
    }
    case TES_EV_DUCK_DOWN:
    case TES_EV_DUCK_UP:
      // Unlike a step, a new duck replaces whatever was left of the last one.
      duckChange = static_cast<float>(event.param1Int);
      duckTime = t;
      break;
    case TES_EV_JUMP:
      Play(4, playerSounds[SND_JUMP]);
      break;
    case TES_EV_FALLING:
      Play(2, playerSounds[SND_FALLING]);
      break;
    case TES_EV_FOOTSTEP:
      Play(4, playerSounds[SND_STEP + (rand() & 3)]);
      break;
    case TES_EV_FOOTSTEP_METAL:
      Play(4, playerSounds[SND_CLANK + (rand() & 3)]);
      break;
    case TES_EV_FOOTSPLASH:
    case TES_EV_FOOTWADE:
      Play(4, playerSounds[SND_SPLASH + (rand() & 3)]);
      break;
    case TES_EV_WATER_ENTER:
      Play(-1, playerSounds[SND_WATER_IN]);
      break;
    case TES_EV_WATER_LEAVE:
      Play(-1, playerSounds[SND_WATER_OUT]);
      break;
    case TES_EV_WATER_UNDER:
      Play(-1, playerSounds[SND_WATER_UNDER]);
      break;
    case TES_EV_WATER_CLEAR:
      Play(-1, playerSounds[SND_GASP]);
      break;
    case TES_EV_LAND:
    case TES_EV_FALL_MEDIUM:
    case TES_EV_FALL_FAR:
      // Both falls share one sound and differ only in how far the view dips, 16 or 24 against 8
      // for a landing.
      Play(-1, playerSounds[event.id == TES_EV_LAND ? SND_LAND : SND_FALL]);
      landChange = event.id == TES_EV_LAND ? -8.0f : event.id == TES_EV_FALL_MEDIUM ? -16.0f : -24.0f;
      landTime = t;
      break;
    case TES_EV_GLOBAL_SOUND:
    case TES_EV_GLOBAL_SOUND2:
      Play(-1, event.param2Int);
      break;
    default:
      break;
  }
}

// The library's exports.

const LibraryObjectTexts kClientTexts = {kPath, "*** Error : Only one Client instance is allowed.\n",
                                         "*** Error allocating memory for client", "pClient",
                                         "( TesIClient * )client == pClient"};

extern "C" __attribute__((visibility("default"))) void CreateClient(TesIClient** out, const ModuleImport* import) {
  CreateLibraryObject(pClient, out, import, clientImport, kClientTexts, __LINE__);
}

extern "C" __attribute__((visibility("default"))) void DeleteClient(TesIClient* client) {
  // Deleted while it runs, it would leave its variables with the program after the library is gone.
  DeleteLibraryObject(
      pClient, client,
      [](Client& running) {
        // A client already shut down is left alone, as Shutdown clears the flag.
        if (running.Initialised()) running.Shutdown();
      },
      kClientTexts, __LINE__);
}
