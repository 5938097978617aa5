/*
 * Drives the game from start-up to shutdown, one Frame call at a time. Init loads the pictures,
 * binds the ui, registers variables and commands and may start the first listed demo; Shutdown
 * undoes this. Each Frame takes the time once, feeds input to the server and ticks it, queues the
 * 2-D items, runs the ui and client, and runs the queued commands last. The server and client
 * modules may be null, so each step tests for those it needs.
 */
#include "Game/source/Game.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Common/MathUtil.h"
#include "Common/Report.h"
#include "Common/TesIClient.h"
#include "Common/TesIEngine.h"
#include "Common/TesIFileSystem.h"
#include "Common/TesIInput.h"
#include "Common/TesIRender.h"
#include "Common/TesIServer.h"
#include "Common/TesISound.h"
#include "Common/TesITimer.h"
#include "Common/TesIUI.h"
#include "Common/TesIVarSystem.h"
#include "Common/Tokenizer.h"
#include "Common/UserCmd.h"
#include "Game/source/Demo.h"
#include "Game/source/LocalPlayer.h"
#include "Platform/SafePath.h"

Variable g_collide("g_collide", 1, 0, true);
Variable g_fly("g_fly", 0, 0, true);
Variable g_step("g_step", 19, 0, true);
Variable g_timedemo("g_timedemo", 0, 0, true);

// The local player's state, shared by the key reading here and the demo's recording.
LocalPlayer player;

const GameLibraries defaultGameLibraries = {"ui", "server", "Client"};

namespace {

// The one game, remembered only so that a second is refused.
Game* instance = nullptr;

// Init and Shutdown both walk this list, so a variable added here is registered and unregistered
// alike.
Variable* const gameVariables[] = {&g_collide, &g_fly, &g_step, &g_timedemo};

// The music loops, without a 3-D position.
const uint32_t kMusicMode = 0x2002;
const int kPictureType = 3;

// 2-D items lie on a 640 x 480 screen.
const float kScreenWidth = 640.0f;
const float kScreenHeight = 480.0f;
const int kFadeFrames = 75;

// Indexes for input->GetKey. The two mouse axes yield a movement rather than a held state.
enum Keys {
  KEY_ESCAPE = 0x01,
  KEY_RSHIFT = 0x36,
  KEY_F1 = 0x3B,
  KEY_F2 = 0x3C,
  KEY_F3 = 0x3D,
  KEY_F12 = 0x58,
  KEY_RCONTROL = 0x9D,
  KEY_UP = 0xC8,
  KEY_LEFT = 0xCB,
  KEY_RIGHT = 0xCD,
  KEY_DOWN = 0xD0,
  KEY_MOUSE_X = 256,
  KEY_MOUSE_Y = 257,
  KEY_MOUSE2 = 260,
};

// One move key held for one more frame; the accumulator stays within its eight bits.
void Step(int8_t& move, int by) {
  // The sum is made as an int, so it can be clamped before it is narrowed: 127 + 1 gives 128 and
  // is stored as 127, not -128.
  const int moved = move + by;
  move = static_cast<int8_t>(moved < -128 ? -128 : moved > 127 ? 127 : moved);
}

// The mouse turns the view 32 angle units per unit of movement, wrapping at 16 bits.
void Turn(int16_t& angle, int movement) {
  // Unsigned arithmetic wraps without overflow: from angle 0, a movement of -1 leaves 65504 in the
  // low 16 bits, which is -32.
  const uint32_t turned = static_cast<uint16_t>(angle) + static_cast<uint32_t>(movement) * 32u;
  angle = static_cast<int16_t>(static_cast<uint16_t>(turned));
}

// The ui's milliseconds: the product truncated toward zero.
int TruncatedTimeMs() {
  const double ms = timer->GetTime() * 1000.0;
  // Written as a negation so that a NaN also ends here; converting it, or a value out of range, to
  // int is undefined.
  if (!(ms > -2147483648.0)) return INT32_MIN;
  if (ms >= 2147483647.0) return INT32_MAX;
  return static_cast<int>(ms);
}

}  // namespace

TesIGame* CreateGame() {
  if (instance != nullptr) TES_FATAL("*** Error : Only one Game instance is allowed.\n");
  instance = new Game();
  return instance;
}

// The interfaces have no virtual destructor: the object goes as what it was made.
void DeleteGame(TesIGame* made) {
  if (instance == nullptr) AssertFailed("game", __FILE__, __LINE__);
  delete static_cast<Game*>(made);
  instance = nullptr;
}

namespace {

// Any version but 1 gets null, and then no Game is made and the global game pointer is left alone.
TesIModule* CreateGameModule(Kernel&, int version) {
  if (version != 1) return nullptr;
  game = CreateGame();
  return game;
}

bool ReleaseGameModule(Kernel&, TesIModule* module) {
  if (module->GetVersion() != 1) return false;
  DeleteGame(static_cast<TesIGame*>(module));
  return true;
}

}  // namespace

// The sound layer joins the prerequisites once it exists; until then the game plays silent.
const ModuleRow gameModuleRow = {
    TES_MODULE_GAME,
    {TES_MODULE_ENGINE, TES_MODULE_RENDER, TES_MODULE_TIMER, TES_MODULE_OUTPUTDEV,
     TES_MODULE_VARSYSTEM},
    CreateGameModule,
    "Invalid Game version.",
    {},
    ReleaseGameModule,
};

// The -1 handles mean nothing is loaded, and the empty mapName means no map is running.
Game::Game()
    : mapName(),
      font(-1),
      lastTick(0),
      cmdName(),
      cmdArgs(),
      cmdCount(0),
      running(1),
      uiLib(nullptr),
      serverLib(nullptr),
      clientLib(nullptr),
      uiModule(nullptr),
      serverModule(nullptr),
      clientModule(nullptr),
      noServer(false),
      mapEntities(nullptr),
      lnkEntities(nullptr),
      numMapEntities(0),
      numLinked(0),
      lnkCapacity(0),
      musicSample(-1),
      logo(-1),
      fade(-1),
      mapNames(),
      mapCount(0),
      commands(),
      libraries(defaultGameLibraries) {}

// Frees memory only; libraries, shaders and commands are given back in Shutdown. Shutdown sets
// mapCount to 0, so names it freed are not freed again.
Game::~Game() {
  FreeQueuedCommands();
  free(mapEntities);
  free(lnkEntities);
  for (int i = 0; i < mapCount; ++i) free(mapNames[i]);
}

int Game::TimeMs() { return FloatToInt(static_cast<float>(timer->GetTime() * 1000.0)); }

int Game::Init() {
  const char* music = vars->GetString("g_music");
  if (music[0] != '\0') {
    if (!IsSafeRelativePath(music)) {
      ReportError("*** g_music %s: the name leaves the game folder\n", music);
    } else if (sound != nullptr) {
      // Without a sound module musicSample stays -1, which Shutdown takes as nothing to free.
      musicSample = sound->LoadSample(music, kMusicMode);
    }
  }
  font = engine->LoadShader("gfx/2d/bigchars", 0, kPictureType);
  logo = engine->LoadShader("gfx/misc/logo_anim", 0, kPictureType);
  fade = engine->LoadShader("gfx/misc/black", 0, kPictureType);

  BindUI();
  const int version = uiModule->GetVersion();
  // The major version is in the high 16 bits, the minor in the low: 0x10002 prints as v1.2.
  ReportError("Loading UI API v%d.%d\n", version >> 16, version & 0xFFFF);
  uiModule->Init(TimeMs());

  for (Variable* variable : gameVariables) vars->Register(variable);
  mapName[0] = '\0';
  RegisterCommands();
  if (mapCount == 0) BuildMapList();
  if (vars->GetInt("g_dev") != 0) return 1;
  // Must follow RegisterCommands, because the demo is started through the "play" command. With
  // g_dev set no demo starts by itself.
  PlayDemoList();
  return 1;
}

int Game::Shutdown() {
  // The map goes first, while the ui, variables and commands are still in place.
  UnloadMap();
  if (sound != nullptr && musicSample >= 0) sound->FreeSample(musicSample);
  musicSample = -1;
  for (int i = 0; i < mapCount; ++i) {
    free(mapNames[i]);
    mapNames[i] = nullptr;
  }
  mapCount = 0;
  engine->ReleaseShader(font);
  engine->ReleaseShader(logo);
  engine->ReleaseShader(fade);
  font = logo = fade = -1;
  // The module is shut down before its library is let go, since its code lives there.
  if (uiModule != nullptr) uiModule->Shutdown();
  if (uiLib != nullptr) UnbindUI();
  for (Variable* variable : gameVariables) vars->Unregister(variable);
  UnregisterCommands();
  // Stopping a playing demo above queued "end"; it must not end the next start's first demo.
  FreeQueuedCommands();
  return 1;
}

// The maps the file system lists as "maps/<name>.bsp", in its order: each name cut at its
// first '.', without the folder.
void Game::BuildMapList() {
  FileSearch* search = fsys->FindFirst("maps/*.bsp", true);
  if (search == nullptr) return;
  bool full = false;
  for (const char* found = search->First(); found != nullptr; found = search->Next()) {
    // Tested before adding, so exactly 1024 maps fill the list without a message; only a further
    // one sets full.
    if (mapCount == MAX_MAPS) {
      full = true;
      break;
    }
    char name[1024];
    snprintf(name, sizeof name, "%s", found);
    if (char* dot = strchr(name, '.')) *dot = '\0';
    // Only the first folder is dropped: "maps/a/b.bsp" becomes "a/b".
    const char* slash = strchr(name, '/');
    mapNames[mapCount++] = strdup(slash != nullptr ? slash + 1 : name);
  }
  fsys->CloseSearch(search);
  if (full) ReportError("*** More than %d maps: the list keeps the first %d\n", MAX_MAPS, MAX_MAPS);
}

void Game::PlayDemoList() {
  if (!demo.ReadList()) return;
  Tokenizer tokens;
  // The name reaches the command through a Tokenizer, as console arguments do; an empty list
  // leaves the Tokenizer without text.
  if (demo.ListCount() > 0) tokens.SetString(demo.ListName(0));
  cmds->Execute("play", &tokens);
}

int Game::Frame() {
  // The result stays 1 unless a queued command changes it: "quit" makes it 0, "vidrestart" 2.
  running = 1;
  const int t = TimeMs();

  if (serverModule != nullptr) {
    // While the ui is active the keys belong to it, so the player neither moves nor thinks.
    if (clientModule != nullptr && (uiModule == nullptr || !uiModule->IsActive())) {
      ReadKeys();
      serverModule->ClientThink(player.clientNum);
    }
    // At most one tick runs per frame, and lost time is not made up: with the last tick at 0 and
    // frames at 30 and 60 ms, the tick comes at 60 and the next is due from 110.
    if (t - lastTick >= TICK_MS) {
      lastTick = t;
      serverModule->Frame(t);
      // Recorded after the server's frame, so that the demo holds the state this tick produced.
      if (demo.IsRecording()) demo.RecordFrame(*this, player);
    }
  }
  if (demo.IsPlaying() && g_timedemo.intValue == 0 && vars->GetInt("g_dev") == 0) QueueFades();
  if (clientModule != nullptr) QueueFrameRate();
  if (uiModule != nullptr) uiModule->Frame(TruncatedTimeMs());
  if (clientModule != nullptr) clientModule->Frame(t);
  if (input->GetKey(KEY_F12) != 0) engine->Screenshot();
  if (input->GetKey(KEY_ESCAPE) != 0) HandleEscape();
  // Last, because a command may unload the map whose modules were used above. It also follows
  // HandleEscape, so an "end" queued there takes effect in this same frame.
  RunQueuedCommands();
  return running;
}

// Each key held acts once per frame, in this order.
void Game::ReadKeys() {
  // When several of these keys are held the later test wins: F1 with F3 leaves g_fly 1 and
  // g_collide 0.
  if (input->GetKey(KEY_F1) != 0) {
    vars->SetInt("g_collide", 1, 0);
    vars->SetInt("g_fly", 0, 0);
  }
  if (input->GetKey(KEY_F2) != 0) {
    vars->SetInt("g_collide", 1, 0);
    vars->SetInt("g_fly", 1, 0);
  }
  if (input->GetKey(KEY_F3) != 0) {
    vars->SetInt("g_fly", 1, 0);
    vars->SetInt("g_collide", 0, 0);
  }
  if (input->GetKey(KEY_UP) != 0) Step(player.forwardMove, -1);
  if (input->GetKey(KEY_DOWN) != 0) Step(player.forwardMove, 1);
  if (input->GetKey(KEY_RIGHT) != 0) Step(player.rightMove, 1);
  if (input->GetKey(KEY_LEFT) != 0) Step(player.rightMove, -1);
  if (input->GetKey(KEY_RCONTROL) != 0) Step(player.upMove, -1);
  if (input->GetKey(KEY_RSHIFT) != 0) player.buttons |= TES_BUTTON_WALK;
  // Sets the value instead of stepping it, so it overrides the right Control step above.
  if (input->GetKey(KEY_MOUSE2) != 0) player.upMove = 10;
  Turn(player.angles[0], input->GetKey(KEY_MOUSE_Y));
  Turn(player.angles[1], input->GetKey(KEY_MOUSE_X));
}

// A playing demo fades in over its first frames and out over its last.
void Game::QueueFades() {
  const int n = demo.CurrentFrame();
  const int remaining = demo.FrameCount() - n;
  // Both ends use one formula: at 0 frames the fourth colour value is 1, at 30 it is 45 / 75 =
  // 0.6, and from 75 nothing is drawn. In a demo of 100 frames both apply at frame 50, and the
  // picture is drawn twice.
  for (int frames : {n, remaining}) {
    if (frames >= kFadeFrames) continue;
    engine->SetColor(1.0f, 1.0f, 1.0f, static_cast<float>(kFadeFrames - frames) / kFadeFrames);
    engine->DrawPic(fade, 0.0f, 0.0f, kScreenWidth, kScreenHeight, 0.0f, 0.0f, 1.0f, 1.0f);
  }
}

// The logo, the frame rate and, for developers who ask, the renderer's counters.
void Game::QueueFrameRate() {
  engine->DrawPic(logo, 420.0f, 416.0f, kScreenWidth, kScreenHeight, 0.0f, 0.0f, 1.0f, 1.0f);
  // Before a frame has been timed its length is 0: the rate shows 0 rather than "inf".
  const double frameTime = timer->GetFrameTime();
  char text[64];
  snprintf(text, sizeof text, "%3.2f fps", frameTime > 0.0 ? 1.0 / frameTime : 0.0);
  engine->DrawString(text, font, 3.0f, 18.0f, 1.25f, 7);
  engine->DrawString(text, font, 4.0f, 19.0f, 1.25f, 0);
  // The counters need both g_times and g_dev.
  if (vars->GetInt("g_times") == 0 || vars->GetInt("g_dev") == 0) return;
  FrameStats stats = {};
  engine->GetStats(&stats);
  char line[160];
  snprintf(line, sizeof line, "%d polys %d elems %d vertexes %4d state changes", stats.polys, stats.elems,
           stats.vertexes, stats.shaderChanges);
  engine->DrawString(line, font, 5.0f, 44.0f, 0.75f, 7);
  engine->DrawString(line, font, 6.0f, 45.0f, 0.75f, 0);
}

void Game::HandleEscape() {
  // Recording is tested first, so one press ends the recording and leaves playback alone. Without
  // g_dev, Escape does not stop a playing demo.
  if (demo.IsRecording()) {
    demo.StopRecord();
  } else if (demo.IsPlaying() && vars->GetInt("g_dev") != 0) {
    demo.StopPlayback(*this);
  }
}

void Game::OnInputEvent(InputEvent* event) {
  // The counterpart of the test in Frame: events reach the ui only while it is active, and
  // otherwise ReadKeys polls the keys for the player.
  if (uiModule == nullptr || !uiModule->IsActive()) return;
  switch (event->type) {
    case TES_INPUT_KEYUP:
      uiModule->KeyEvent(event->key, 0);
      break;
    case TES_INPUT_KEYDOWN:
      uiModule->KeyEvent(event->key, 1);
      break;
    case TES_INPUT_MOUSEMOVE:
      uiModule->MouseEvent(event->dx, event->dy);
      break;
    default:
      break;
  }
}
