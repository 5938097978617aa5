#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/TesIEngine.h"
#include "Common/TesIInput.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesISound.h"
#include "Engine/include/Entities.h"
#include "Game/source/Game.h"
#include "Kernel/source/CmdSystem.h"
#include "Kernel/source/VarSystem.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/FakeTimer.h"

// One log of what the game printed, what the engine and the sound layer were asked to do, and
// what the test libraries were called with, in that order.
extern std::vector<std::string> gameLog;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Each print is one entry of the log.
class LogOutput final : public TesIOutputDev {
 public:
  int GetVersion() override { return 1; }
  int Init(const char*) override { return 1; }
  int Shutdown() override { return 1; }
  void Print(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  const char* GetLine(int) override { return ""; }
  const char* GetLastLine() override { return nullptr; }
};

// An engine that logs its calls as "engine.<Call> <arguments>" and holds the entities of the
// entity text the test gives it.
class FakeEngine final : public TesIEngine {
 public:
  int GetVersion() override { return 1; }
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  bool LoadMap(const char* name) override;
  void UnloadMap() override { Log("engine.UnloadMap"); }
  int LoadModel(const char*) override { return -1; }
  void ReleaseModel(int) override {}
  void PurgeModels() override {}
  void InitWorld() override { Log("engine.InitWorld"); }
  void SetView(const ViewSetup* view) override;
  void DrawWorld() override { Log("engine.DrawWorld"); }
  void DrawOverlays() override { Log("engine.DrawOverlays"); }
  void EndFrame() override { Log("engine.EndFrame"); }
  bool IsBoxVisible(const Box3*) override { return true; }
  void GetBspModelBounds(int, Box3*) override {}
  void Reserved16(uint32_t, uint32_t) override {}
  void Reserved17(uint32_t, uint32_t) override {}
  Entities* GetEntities() override { return &entities; }
  void SetBspModelOrigin(int, const Vec3*) override {}
  void AddPoseModel(void*) override {}
  void AddAnimModel(void*) override {}
  void AddBspModel(void*) override {}
  void AddCorona(const Vec3*, float, const unsigned char*) override {}
  int PointContents(const Vec3*) override { return 0; }
  void Trace(TraceResult*, const Vec3*, const Vec3*, const Box3*, int, int) override {}
  void TracePoint(TraceResult*, const Vec3*, const Vec3*, int, int) override {}
  void DrawPic(int shader, float x1, float y1, float x2, float y2, float s1, float t1, float s2,
               float t2) override;
  void DrawString(const char* text, int font, float x, float y, float scale, int colour) override;
  void SetColor(float r, float g, float b, float a) override;
  int LoadShader(const char* name, int surfaceFlags, int type) override;
  void ReleaseShader(int handle) override { Log("engine.ReleaseShader %d", handle); }
  Shader* GetShader(int) override { return nullptr; }
  void LoadShadersAndTextures() override { Log("engine.LoadShadersAndTextures"); }
  void PurgeShaders() override {}
  void GetStats(FrameStats* out) override;
  void SetProgressCallback(ProgressCallback callback) override { progress = callback; }
  void Screenshot() override { Log("engine.Screenshot"); }

  // The entity text of the next map.
  void SetEntityText(const std::string& text);

  Entities entities;
  std::string entityText;
  bool loads = true;
  int shaders = 0;
  ProgressCallback progress = nullptr;
};

// A sound layer that logs its calls as "sound.<Call> <arguments>".
class FakeSound final : public TesISound {
 public:
  int GetVersion() override { return 1; }
  int Init() override { return 1; }
  int Shutdown() override { return 1; }
  void SetMinMaxDistance(int, float, float) override {}
  void SetVolume(int, int) override {}
  int FindSample(const char*) override { return -1; }
  int LoadSample(const char* name, uint32_t mode) override;
  void FreeSample(int handle) override { Log("sound.FreeSample %d", handle); }
  void ReleaseSample(int) override {}
  void Play(const Vec3* position, int channel, int handle) override;
  void SetListener(const Vec3* position, const Vec3* forward, const Vec3* top) override;
  void FreeAllSamples() override {}
};

// Keys and mouse axes the test holds down.
class FakeInput final : public TesIInput {
 public:
  int GetVersion() override { return 1; }
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  bool Poll() override { return true; }
  void Update() override {}
  void Activate(bool) override {}
  void CaptureMouse(bool) override {}
  int GetKey(int code) override { return code >= 0 && code <= TES_KEY_LAST ? keys[code] : 0; }
  const char* KeyName(int) override { return ""; }
  int KeyCode(const char*) override { return 0; }
  const char* GetText() override { return ""; }
  int GetTextCursor() override { return 0; }
  void SetTextMode(bool) override {}
  void ClearText() override {}

  int keys[TES_KEY_LAST + 1] = {};
};

// A fresh temporary folder, the current one while the object lives; the previous one comes
// back and the folder is removed at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Makes the folder (and those above it) below the root.
  void Make(const std::string& relative) const;
  // Writes a file below the root.
  void Put(const std::string& relative, const std::string& bytes) const;
  // The bytes of a file below the root; empty when there is none.
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

  std::string root;  // with a trailing slash

 private:
  std::string previous;
};

// The libraries the tests bind in place of the real ones.
extern const GameLibraries testLibraries;

// A game over fakes of the engine, sound, timer, input and file system, with the real
// variable and command systems and the test libraries. The game is made, not initialised.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Init, with the log emptied afterwards.
  void Start();
  // "map <name>" at the console, with the log emptied afterwards.
  void StartMap(const char* name = "test");
  // A frame at the timer's time in milliseconds.
  int FrameAt(int ms);
  // The entries of the log that start with prefix.
  std::vector<std::string> Entries(const std::string& prefix) const;
  // Whether the log holds these entries in this order (others may lie between).
  bool Logged(const std::vector<std::string>& entries) const;
  bool Has(const std::string& entry) const;

  LogOutput output;
  VarSystem varSystem;
  CmdSystem cmdSystem;
  FakeFileSystem files;
  FakeTimer clock;
  FakeInput keys;
  FakeEngine world;
  FakeSound speaker;
  Game* made = nullptr;
  bool started = false;
  // A fixture that makes the game its own way clears this in its constructor.
  bool makeGame = true;
};

// What a death test prints for a fatal error, or a failed assertion, of the game's sources.
testing::Matcher<const std::string&> GameFatal(const std::string& message);
testing::Matcher<const std::string&> GameAssertion(const std::string& expression);
