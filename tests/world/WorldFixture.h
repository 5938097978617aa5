#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Shader.h"
#include "Common/TesIEngine.h"
#include "Common/TesIRender.h"
#include "Engine/source/BSP.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/FakeVarSystem.h"
#include "tests/support/MapWriter.h"

// The engine's material calls as the world makes them: slots counted by name, every request
// logged, records built only by Build (as the shader pass builds them once a map is loaded).
// "noshader" is refused with -1. Everything else the engine offers does nothing.
class MaterialEngine final : public TesIEngine {
 public:
  struct Slot {
    std::string name;
    int surfaceFlags;
    int type;
    int refCount;
    bool built;
    Shader shader;
  };

  int GetVersion() override { return 1; }
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  bool LoadMap(const char*) override { return false; }
  void UnloadMap() override {}
  int LoadModel(const char*) override { return -1; }
  void ReleaseModel(int) override {}
  void PurgeModels() override {}
  void InitWorld() override {}
  void SetView(const ViewSetup*) override {}
  void DrawWorld() override {}
  void DrawOverlays() override {}
  void EndFrame() override {}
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
  void Trace(TraceResult*, const Vec3*, const Vec3*, const Box3*, int, int) override {}
  void TracePoint(TraceResult*, const Vec3*, const Vec3*, int, int) override {}
  void DrawPic(int, float, float, float, float, float, float, float, float) override {}
  void DrawString(const char*, int, float, float, float, int) override {}
  void SetColor(float, float, float, float) override {}
  int LoadShader(const char* name, int surfaceFlags, int type) override;
  void ReleaseShader(int handle) override;
  Shader* GetShader(int handle) override;
  void LoadShadersAndTextures() override { Build(); }
  void PurgeShaders() override {}
  void GetStats(FrameStats*) override {}
  void SetProgressCallback(ProgressCallback) override {}
  void Screenshot() override {}

  // Gives every slot its record, with the surface flags of its first request.
  void Build();
  // The slot of a name; null when it was never asked for.
  Slot* Find(const std::string& name);
  int References() const;

  std::vector<Slot> slots;
  std::vector<std::string> log;  // "load name flags type", "release name"
};

// A renderer that names every uploaded texture and keeps what it was given.
class TextureRender final : public TesIRender {
 public:
  struct Upload {
    int flags;
    int width;
    int height;
    int bytesPerPixel;
    std::vector<uint8_t> pixels;
  };

  int GetVersion() override { return 2; }
  bool Init(int) override { return true; }
  void Shutdown() override {}
  int UploadTexture(TexDesc* tex, int flags) override;
  void DeleteTexture(TexDesc* tex) override { deleted.push_back(tex->glName); }
  void BeginFrame() override {}
  RenderStats* EndFrame() override { return nullptr; }
  bool SetView(ViewDesc*, int) override { return true; }
  void SetOrigin(const Vec3*) override {}
  void SetShader(Shader*, int, int) override {}
  void AddStaticSurface(Surface*, int) override {}
  void DrawSurface(Surface*) override {}
  void ClearStaticSurfaces() override {}
  void ReadPixels(void*, int, int, int, int) override {}
  void MakeCurrent() override {}
  void Reserved() override {}

  std::vector<Upload> uploads;
  std::vector<int> deleted;  // glName of every deleted texture
};

// A world of its own with the module globals it calls set to test doubles.
class WorldTest : public ::testing::Test {
 protected:
  WorldTest();
  ~WorldTest() override;

  // Writes the map as "maps/<name>.bsp" and loads it.
  bool Load(const MapWriter& map, const char* name = "room");
  bool LoadBytes(const std::vector<uint8_t>& bytes, const char* name = "room");
  // Loads, builds the materials and initialises the world; fails the test when the map is refused.
  void LoadAndInit(const MapWriter& map);

  FakeFileSystem files;
  CaptureOutput output;
  FakeVarSystem variables;
  MaterialEngine materials;
  TextureRender textures;
  BSP bsp;
};

Vec3 V(float x, float y, float z);
// The box the player moves with.
Box3 PlayerBox();
