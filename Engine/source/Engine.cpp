/*
 * Passes the calls of TesIEngine on to the parts that do the work: the world, the models, the
 * materials and the lists of objects, coronas and overlays. Between Init and Shutdown a frame goes
 * through SetView, DrawWorld, DrawOverlays and EndFrame in that order, with models added before
 * DrawWorld and coronas, pictures and text before DrawOverlays. The frame figures and the last
 * progress text are file-level variables, so they outlive a Shutdown.
 */
#include "Engine/source/Engine.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#include "Animation/include/ModelMng.h"
#include "Common/Box3.h"
#include "Common/Report.h"
#include "Common/TesIRender.h"
#include "Common/TraceResult.h"
#include "Engine/source/BSP.h"
#include "Kernel/include/ModuleRow.h"

namespace {

const char* const kSourcePath = "Engine/source/Engine";

// Counters 0 to 2 are never written.
FrameStats frameStats;

char progressText[1024];

bool DefaultProgress(int, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(progressText, sizeof(progressText), format, args);
  va_end(args);
  return true;
}

}  // namespace

// Points into the one static buffer, so the next default progress message overwrites the text;
// while another callback is installed the text stays as it was.
const char* GetProgressText() { return progressText; }

TesIEngine* CreateEngine() { return new (std::nothrow) Engine(); }

// The interfaces have no virtual destructor: the object goes as what it was made.
void DeleteEngine(TesIEngine* engine) { delete static_cast<Engine*>(engine); }

const ModuleRow engineModuleRow = {
    TES_MODULE_ENGINE,
    {TES_MODULE_RENDER, TES_MODULE_TIMER, TES_MODULE_OUTPUTDEV, TES_MODULE_VARSYSTEM},
    CreateVersion1<engine, CreateEngine>,
    "Invalid Engine version.",
    {TES_MODULE_GAME},
    DeleteVersion1<DeleteEngine>,
};

// coronas and overlay receive the engine while it is still being built, and shaders is declared
// after them, so their constructors must not call back into it.
Engine::Engine()
    : init(false), coronas(*this), overlay(*this), mapLoaded(false), progress(DefaultProgress) {}

Engine::~Engine() = default;

// The caller passes its own __LINE__, so the report names the method that was called too early and
// not this helper.
void Engine::RequireInit(int line) const {
  if (!init) AssertFailed("init==true", kSourcePath, line);
}

bool Engine::Init() {
  if (init) AssertFailed("init==false", kSourcePath, __LINE__);
  // Set before the coronas start: they load their material through the engine, and LoadShader
  // requires init.
  init = true;
  coronas.Init();
  return true;
}

bool Engine::Shutdown() {
  RequireInit(__LINE__);
  // The teardown runs while init is still true, because UnloadMap checks it.
  UnloadMap();
  coronas.Shutdown();
  PurgeModels();
  shaders.Reload();
  shaders.Purge();
  shaders.Update();
  init = false;
  return true;
}

bool Engine::LoadMap(const char* name) {
  RequireInit(__LINE__);
  if (mapLoaded) UnloadMap();
  progress(10, "Loading BSP.");
  // A failed load leaves mapLoaded false, so InitWorld and DrawWorld then pass the world by.
  mapLoaded = world.Load(name);
  return mapLoaded;
}

void Engine::UnloadMap() {
  RequireInit(__LINE__);
  // The renderer keeps the addresses of static surfaces, so it has to forget them before the
  // world's memory goes.
  render->ClearStaticSurfaces();
  world.Free();
  mapLoaded = false;
}

int Engine::LoadModel(const char* name) {
  // A null name is replaced for the message only, since %s must not be given a null pointer.
  progress(0, "Loading Model %s.", name != nullptr ? name : "");
  return modelMng.Add(name);
}

void Engine::ReleaseModel(int handle) { modelMng.Release(handle); }

void Engine::PurgeModels() { modelMng.Purge(); }

void Engine::InitWorld() {
  RequireInit(__LINE__);
  progress(75, "Initializing World.");
  if (mapLoaded) world.InitWorld();
}

void Engine::SetView(const ViewSetup* setup) {
  RequireInit(__LINE__);
  // A null setup keeps the previous view; the frustum is still rebuilt from camera 0 and a new
  // frame begins.
  if (setup != nullptr) view.SetView(setup);
  view.frustum.Build(&view.cameras[0]);
  render->BeginFrame();
}

void Engine::DrawWorld() {
  RequireInit(__LINE__);
  // Visibility is marked before DrawSurfaces uses it. Without a map both world steps are skipped,
  // but the 3-D view is still set and the objects are still drawn.
  if (mapLoaded) world.MarkVisible(&view);
  render->SetView(&view.desc, RENDER_VIEW_3D);
  if (mapLoaded) world.DrawSurfaces();
  objects.DrawAll();
}

void Engine::DrawOverlays() {
  RequireInit(__LINE__);
  render->SetView(&view.desc, RENDER_VIEW_2D);
  // Needs the 2-D view set just above and the camera that DrawWorld used; the overlay is flushed
  // afterwards, so pictures and text land on top of the coronas.
  coronas.Draw(&view.cameras[0]);
  overlay.Flush();
}

void Engine::EndFrame() {
  RequireInit(__LINE__);
  const RenderStats* stats = render->EndFrame();
  // With no figures from the renderer the three counts keep the values of an earlier frame; the
  // shader changes come from the world and are updated regardless.
  if (stats != nullptr) {
    frameStats.polys = stats->polys;
    frameStats.elems = stats->elems;
    frameStats.vertexes = stats->vertexes;
  }
  frameStats.shaderChanges = world.GetShaderChanges();
}

bool Engine::IsBoxVisible(const Box3* box) { return world.IsBoxVisible(box); }

void Engine::GetBspModelBounds(int model, Box3* out) { world.GetModelBounds(model, out); }

void Engine::Reserved16(uint32_t, uint32_t) {}

void Engine::Reserved17(uint32_t, uint32_t) {}

Entities* Engine::GetEntities() {
  RequireInit(__LINE__);
  return world.GetEntities();
}

void Engine::SetBspModelOrigin(int model, const Vec3* origin) {
  RequireInit(__LINE__);
  world.SetBspModelOrigin(model, origin);
}

void Engine::AddPoseModel(void* data) {
  RequireInit(__LINE__);
  objects.AddPoseModel(data);
}

void Engine::AddAnimModel(void* data) {
  RequireInit(__LINE__);
  objects.AddAnimModel(data);
}

void Engine::AddBspModel(void* data) {
  RequireInit(__LINE__);
  objects.AddBspModel(data);
}

void Engine::AddCorona(const Vec3* position, float size, const unsigned char rgba[4]) {
  RequireInit(__LINE__);
  coronas.Add(position, size, rgba);
}

int Engine::PointContents(const Vec3* point) {
  RequireInit(__LINE__);
  return world.PointContents(point, 0);
}

void Engine::Trace(TraceResult* out, const Vec3* start, const Vec3* end, const Box3* box, int mask, int model) {
  RequireInit(__LINE__);
  Box3 local;
  if (box != nullptr) {
    local.Copy(*box);
  } else {
    // A null box becomes one of zero size, so the world is handed a valid box in either case.
    local.min = {0.0f, 0.0f, 0.0f};
    local.max = {0.0f, 0.0f, 0.0f};
  }
  world.Trace(out, start, end, &local, mask, model);
}

void Engine::TracePoint(TraceResult* out, const Vec3* start, const Vec3* end, int mask, int model) {
  RequireInit(__LINE__);
  world.TracePoint(out, start, end, mask, model);
}

void Engine::DrawPic(int shader, float x1, float y1, float x2, float y2, float s1, float t1, float s2, float t2) {
  RequireInit(__LINE__);
  overlay.AddQuad(shader, x1, y1, x2, y2, s1, t1, s2, t2);
}

void Engine::DrawString(const char* text, int font, float x, float y, float scale, int colour) {
  RequireInit(__LINE__);
  overlay.AddString(text, font, x, y, scale, colour);
}

void Engine::SetColor(float r, float g, float b, float a) {
  RequireInit(__LINE__);
  overlay.SetColor(r, g, b, a);
}

int Engine::LoadShader(const char* name, int surfaceFlags, int type) {
  RequireInit(__LINE__);
  return shaders.Load(name, surfaceFlags, type);
}

void Engine::ReleaseShader(int handle) {
  RequireInit(__LINE__);
  shaders.Release(handle);
}

Shader* Engine::GetShader(int handle) {
  RequireInit(__LINE__);
  return shaders.GetShader(handle);
}

void Engine::LoadShadersAndTextures() {
  RequireInit(__LINE__);
  progress(50, "Loading Shaders.");
  shaders.Reload();
  progress(55, "Loading Textures.");
  shaders.Update();
}

void Engine::PurgeShaders() {
  RequireInit(__LINE__);
  shaders.Purge();
}

void Engine::GetStats(FrameStats* out) {
  RequireInit(__LINE__);
  *out = frameStats;
}

void Engine::SetProgressCallback(ProgressCallback callback) {
  RequireInit(__LINE__);
  // Null restores the default, so progress can be called anywhere without a test.
  progress = callback != nullptr ? callback : DefaultProgress;
}

void Engine::Screenshot() {
  RequireInit(__LINE__);
  shaders.Screenshot();
}
