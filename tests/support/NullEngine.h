/*
 * Supplies harmless answers for the engine's calls, so a test's engine can be started and stopped
 * without overriding anything. Starting and stopping succeed, while loading a map, model or shader
 * fails. Results passed by pointer are never written.
 */
#pragma once

#include <cstdint>

#include "Common/TesIEngine.h"

// An engine that does nothing: every call returns at once, with false, -1, 0 or null. A test's
// engine derives from it and answers only the calls its code under test makes.
class NullEngine : public TesIEngine {
 public:
  int GetVersion() override { return 1; }
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  bool LoadMap(const char*) override { return false; }
  void UnloadMap() override {}
  // Reports failure with -1, so a test whose code needs a model overrides this.
  int LoadModel(const char*) override { return -1; }
  void ReleaseModel(int) override {}
  void PurgeModels() override {}
  void InitWorld() override {}
  void SetView(const ViewSetup*) override {}
  void DrawWorld() override {}
  void DrawOverlays() override {}
  void EndFrame() override {}
  // Nothing counts as visible, so code that asks before it draws takes its hidden path.
  bool IsBoxVisible(const Box3*) override { return false; }
  void GetBspModelBounds(int, Box3*) override {}
  void Reserved16(uint32_t, uint32_t) override {}
  void Reserved17(uint32_t, uint32_t) override {}
  Entities* GetEntities() override { return nullptr; }
  void SetBspModelOrigin(int, const Vec3*) override {}
  void AddPoseModel(void*) override {}
  void AddAnimModel(void*) override {}
  void AddBspModel(void*) override {}
  void AddCorona(const Vec3*, float, const unsigned char*) override {}
  int PointContents(const Vec3*) override { return 0; }
  // Leaves the result as the caller passed it, as TracePoint does; a test whose code reads the
  // result overrides this.
  void Trace(TraceResult*, const Vec3*, const Vec3*, const Box3*, int, int) override {}
  void TracePoint(TraceResult*, const Vec3*, const Vec3*, int, int) override {}
  void DrawPic(int, float, float, float, float, float, float, float, float) override {}
  void DrawString(const char*, int, float, float, float, int) override {}
  void SetColor(float, float, float, float) override {}
  int LoadShader(const char*, int, int) override { return -1; }
  void ReleaseShader(int) override {}
  Shader* GetShader(int) override { return nullptr; }
  void LoadShadersAndTextures() override {}
  void PurgeShaders() override {}
  void GetStats(FrameStats*) override {}
  // The callback is dropped, so no progress is ever reported through it.
  void SetProgressCallback(ProgressCallback) override {}
  void Screenshot() override {}

 protected:
  // Protected, so outside code cannot delete a derived engine through a NullEngine pointer.
  ~NullEngine() = default;
};
