#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Shader.h"
#include "Engine/source/BSP.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/FakeVarSystem.h"
#include "tools/MapWriter.h"
#include "tests/support/NullEngine.h"
#include "tests/support/NullRender.h"

// The engine's material calls as the world makes them: slots counted by name, every request
// logged, records built only by Build (as the shader pass builds them once a map is loaded).
// "noshader" is refused with -1. Everything else the engine offers does nothing.
class MaterialEngine final : public NullEngine {
 public:
  struct Slot {
    std::string name;
    int surfaceFlags;
    int type;
    int refCount;
    bool built;
    Shader shader;
  };

  int LoadShader(const char* name, int surfaceFlags, int type) override;
  void ReleaseShader(int handle) override;
  Shader* GetShader(int handle) override;
  void LoadShadersAndTextures() override { Build(); }

  // Gives every slot its record, with the surface flags of its first request.
  void Build();
  // The slot of a name; null when it was never asked for.
  Slot* Find(const std::string& name);
  int References() const;

  std::vector<Slot> slots;
  std::vector<std::string> log;  // "load name flags type", "release name"
};

// A renderer that names every uploaded texture and keeps what it was given.
class TextureRender final : public NullRender {
 public:
  struct Upload {
    int flags;
    int width;
    int height;
    int bytesPerPixel;
    std::vector<uint8_t> pixels;
  };

  int UploadTexture(TexDesc* tex, int flags) override;
  void DeleteTexture(TexDesc* tex) override { deleted.push_back(tex->glName); }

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
