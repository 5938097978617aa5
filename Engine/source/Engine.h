#pragma once

#include "Common/TesIEngine.h"
#include "Engine/include/Shader.h"
#include "Engine/source/CoronaList.h"
#include "Engine/source/Object.h"
#include "Engine/source/Overlay.h"
#include "Engine/source/ViewStack.h"
#include "Kernel/include/ModuleRow.h"

// The world engine behind TesIEngine. It holds the per-frame machinery and the material and
// image managers; the loaded world and the models are the program's globals, which it uses.
// A video restart shuts it down and initialises it again without deleting it.
class Engine final : public TesIEngine {
 public:
  Engine();
  ~Engine();

  int GetVersion() override { return 1; }
  bool Init() override;
  bool Shutdown() override;
  bool LoadMap(const char* name) override;
  void UnloadMap() override;
  int LoadModel(const char* name) override;
  void ReleaseModel(int handle) override;
  void PurgeModels() override;
  void InitWorld() override;
  void SetView(const ViewSetup* view) override;
  void DrawWorld() override;
  void DrawOverlays() override;
  void EndFrame() override;
  bool IsBoxVisible(const Box3* box) override;
  void GetBspModelBounds(int model, Box3* out) override;
  void Reserved16(uint32_t a, uint32_t b) override;
  void Reserved17(uint32_t a, uint32_t b) override;
  Entities* GetEntities() override;
  void SetBspModelOrigin(int model, const Vec3* origin) override;
  void AddPoseModel(void* data) override;
  void AddAnimModel(void* data) override;
  void AddBspModel(void* data) override;
  void AddCorona(const Vec3* position, float size, const unsigned char rgba[4]) override;
  int PointContents(const Vec3* point) override;
  void Trace(TraceResult* out, const Vec3* start, const Vec3* end, const Box3* box, int mask,
             int model) override;
  void TracePoint(TraceResult* out, const Vec3* start, const Vec3* end, int mask, int model) override;
  void DrawPic(int shader, float x1, float y1, float x2, float y2, float s1, float t1, float s2,
               float t2) override;
  void DrawString(const char* text, int font, float x, float y, float scale, int colour) override;
  void SetColor(float r, float g, float b, float a) override;
  int LoadShader(const char* name, int surfaceFlags, int type) override;
  void ReleaseShader(int handle) override;
  Shader* GetShader(int handle) override;
  void LoadShadersAndTextures() override;
  void PurgeShaders() override;
  void GetStats(FrameStats* out) override;
  void SetProgressCallback(ProgressCallback callback) override;
  void Screenshot() override;

  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The parts, for the program's own code and its tests.
  ShaderMng& GetShaderMng() { return shaders; }
  ViewStack& GetViewStack() { return view; }
  bool IsInitialised() const { return init; }
  bool IsMapLoaded() const { return mapLoaded; }

 private:
  void RequireInit(int line) const;

  bool init;
  ObjectList objects;
  CoronaList coronas;
  Overlay overlay;
  ShaderMng shaders;
  ViewStack view;
  bool mapLoaded;
  ProgressCallback progress;
};

// The kernel's factory pair: null when the object cannot be made; DeleteEngine accepts null.
TesIEngine* CreateEngine();
void DeleteEngine(TesIEngine* engine);

// The engine's row for the kernel (type 10, version 1), which the program shell hands in with
// Kernel::AddModule: it needs the renderer, the timer, the output device and the variable
// system, and goes before the game.
extern const ModuleRow engineModuleRow;

// The text the default progress callback formatted last, cut to its 1024-character buffer.
const char* GetProgressText();
