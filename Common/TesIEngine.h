#pragma once

#include <cstdint>

#include "Common/TesIModule.h"

class Box3;
class Entities;
struct FrameStats;
struct Shader;
struct TraceResult;
struct Vec3;
struct ViewSetup;

// The loading-progress callback: a completion percentage and a printf-style text. The engine
// ignores the result.
typedef bool (*ProgressCallback)(int percent, const char* format, ...);

// The world engine: maps, visibility, traces, materials, pictures, models and the drawing of
// each frame. One frame is SetView, DrawWorld, DrawOverlays, EndFrame, in this order. Material
// handles are the shader manager's slots 0 to 511 and model handles the model manager's
// slots; -1 means none. The program, the server, the client and the ui library share this slot
// order. The object is made by CreateEngine and freed by DeleteEngine only.
class TesIEngine : public TesIModule {
 public:
  int GetType() override { return TES_MODULE_ENGINE; }
  int GetVersion() override = 0;
  virtual bool Init() = 0;
  virtual bool Shutdown() = 0;
  virtual bool LoadMap(const char* name) = 0;
  virtual void UnloadMap() = 0;
  virtual int LoadModel(const char* name) = 0;
  virtual void ReleaseModel(int handle) = 0;
  virtual void PurgeModels() = 0;
  virtual void InitWorld() = 0;
  virtual void SetView(const ViewSetup* view) = 0;
  virtual void DrawWorld() = 0;
  virtual void DrawOverlays() = 0;
  virtual void EndFrame() = 0;
  virtual bool IsBoxVisible(const Box3* box) = 0;
  virtual void GetBspModelBounds(int model, Box3* out) = 0;
  virtual void Reserved16(uint32_t a, uint32_t b) = 0;
  virtual void Reserved17(uint32_t a, uint32_t b) = 0;
  virtual Entities* GetEntities() = 0;
  virtual void SetBspModelOrigin(int model, const Vec3* origin) = 0;
  virtual void AddPoseModel(void* data) = 0;
  virtual void AddAnimModel(void* data) = 0;
  virtual void AddBspModel(void* data) = 0;
  virtual void AddCorona(const Vec3* position, float size, const unsigned char rgba[4]) = 0;
  virtual int PointContents(const Vec3* point) = 0;
  virtual void Trace(TraceResult* out, const Vec3* start, const Vec3* end, const Box3* box, int mask,
                     int model) = 0;
  virtual void TracePoint(TraceResult* out, const Vec3* start, const Vec3* end, int mask, int model) = 0;
  // A picture on the 640 x 480 screen: material, corners, texture coordinates of the corners.
  virtual void DrawPic(int shader, float x1, float y1, float x2, float y2, float s1, float t1, float s2,
                       float t2) = 0;
  virtual void DrawString(const char* text, int font, float x, float y, float scale, int colour) = 0;
  // The colour of the pictures that follow, each component 0 to 1.
  virtual void SetColor(float r, float g, float b, float a) = 0;
  virtual int LoadShader(const char* name, int surfaceFlags, int type) = 0;
  virtual void ReleaseShader(int handle) = 0;
  // The material of a handle; null while it is not built and for a handle outside 0 to 511.
  virtual Shader* GetShader(int handle) = 0;
  virtual void LoadShadersAndTextures() = 0;
  virtual void PurgeShaders() = 0;
  virtual void GetStats(FrameStats* out) = 0;
  virtual void SetProgressCallback(ProgressCallback callback) = 0;
  virtual void Screenshot() = 0;

 protected:
  ~TesIEngine() = default;
};

