#pragma once

#include "Common/Dll.h"
#include "Common/TesICmdSystem.h"
#include "Common/TesIGame.h"
#include "Common/Variable.h"
#include "Game/source/DemoHost.h"
#include "Kernel/include/ModuleRow.h"

class TesIClient;
class TesIServer;
class TesIUI;

// The names the game loads its three libraries by. The messages name the libraries as they
// always have, whatever the names.
struct GameLibraries {
  const char* ui;
  const char* server;
  const char* client;
};

extern const GameLibraries defaultGameLibraries;

// The shell of play behind TesIGame: loads the ui library at start-up, starts and ends maps
// with the server and client libraries, turns the keys into the local player's commands, runs
// the server's 50 ms ticks, queues the frame's 2-D items, and runs the commands queued during
// the frame. It also receives the input module's events, and runs the demo it hands itself to.
// One instance, made by CreateGame.
class Game final : public TesIGame, public DemoHost {
 public:
  enum {
    MAX_QUEUED = 128,
    MAX_MAPS = 1024,
    // The server library's table holds 2048 entities, 32 of them players; the client's 2048.
    MAX_MAP_ENTITIES = 2016,
    TICK_MS = 50,
  };

  Game();
  ~Game();

  int GetVersion() override { return 1; }
  int Init() override;
  int Shutdown() override;
  int Frame() override;
  void OnInputEvent(InputEvent* event) override;
  void ClearUserCmd(int clientNum) override;
  void GetUserCmd(UserCmd* cmd) override;
  void GetPlayerState(PlayerState* ps) override;
  void LinkEntity(EntityRecord* ent) override;
  void UnlinkEntity(EntityRecord* ent) override;
  void ClearLinkedEntities() override;
  void GetMapList(const char* const** names, int* count) override;
  void GetMapEntities(EntityRecord* entities, int* num) override;
  void EntitiesInBox(const Vec3* origin, const Box3* bounds, EntityRecord** list, int* count,
                     int max) override;
  void RenderView(ViewSetup* view) override;
  void QueueCommand(const char* name, const char* args) override;

  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Has the engine load the map's BSP, its shaders and its world, then starts the map; false,
  // with nothing started, when the engine cannot load it.
  bool StartMap(bool noServer, const char* name);
  // Starts the map whose BSP the engine has loaded and initialised; noServer for demo playback.
  void LoadMap(bool noServer, const char* name);
  // Ends the running map; safe when none runs.
  void UnloadMap();
  bool StartDemoMap(const char* name) override;
  void RestartClient() override;
  void SpawnMapEntities();
  void GetLinkedEntities(EntityRecord*** list, int* capacity);
  void RunQueuedCommands();
  void FreeQueuedCommands();

  void BindUI();
  void BindServer();
  void BindClient();
  void UnbindUI();
  void UnbindServer();
  void UnbindClient();

  // The game's milliseconds: the timer's seconds x 1000, to float, then to the nearest integer.
  static int TimeMs();

  const char* MapName() const override { return mapName; }
  bool IsMapRunning() const { return mapName[0] != '\0'; }
  int Font() const override { return font; }

  char mapName[128];
  int font;
  int lastTick;
  char* cmdName[MAX_QUEUED];
  char* cmdArgs[MAX_QUEUED];
  int cmdCount;
  int running;
  DllHandle uiLib;
  DllHandle serverLib;
  DllHandle clientLib;
  TesIUI* uiModule;
  TesIServer* serverModule;
  TesIClient* clientModule;
  bool noServer;
  EntityRecord* mapEntities;
  EntityRecord** lnkEntities;
  int numMapEntities;
  int numLinked;
  int lnkCapacity;

  int musicSample;
  int logo;
  int fade;
  char* mapNames[MAX_MAPS];
  int mapCount;
  Command* commands[4];
  // Tests load libraries of their own in place of the real ones.
  GameLibraries libraries;

 private:
  void ReadKeys();
  void QueueFades();
  void QueueFrameRate();
  void HandleEscape();
  void BuildMapList();
  void PlayDemoList();
  // Registers the console commands, then installs the loading-progress display; both act on
  // this game until the commands are unregistered.
  void RegisterCommands();
  void UnregisterCommands();
};

// The kernel's factory pair. A second CreateGame while one exists is fatal; DeleteGame asserts
// that one exists.
TesIGame* CreateGame();
void DeleteGame(TesIGame* game);

// True when the boxes overlap on every axis; touching counts.
bool BoxesOverlap(const Box3& a, const Box3& b);

// The game's row for the kernel (type 12, version 1), which the program shell hands in with
// Kernel::AddModule. Made, the game is the kernel's game, to which the input module sends its
// events; it is released only at version 1.
extern const ModuleRow gameModuleRow;

// The game's variables, registered while the game is initialised.
extern Variable g_collide;
extern Variable g_fly;
extern Variable g_step;
extern Variable g_timedemo;
