#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Common/Shader.h"
#include "Common/Surface.h"
#include "Common/TesIRender.h"
#include "Lumora/source/Driver.h"
#include "Lumora/source/Lumora.h"
#include "tests/render-draw/DrawImport.h"
#include "tests/render-draw/RecordingGL.h"

// A material of n stages with their own images; stage defaults as the shader manager makes them.
struct Material {
  explicit Material(int n, int32_t surfaceFlags = 0, uint32_t flags = 0);
  // Copies point into the copy's own stages and images.
  Material(const Material& other);
  Material& operator=(const Material&) = delete;
  Layer& operator[](int i) { return layers[i]; }
  // Gives stage i one image per name.
  void SetTextures(int i, std::vector<int32_t> glNames);
  Shader shader;
  Layer layers[TES_SHADER_MAXLAYERS];
  TexDesc images[TES_SHADER_MAXLAYERS][TES_LAYER_MAXTEXTURES];
};

// A quad of four vertices and two triangles, or any number of indices over them.
struct Quad {
  explicit Quad(int numIndexes = 6, int storage = SURF_DYNAMIC);
  Vertex verts[4];
  std::vector<int32_t> indexes;
  Surface surface;
};

// The renderer object with its default state set over a recording table, as Init leaves it.
class LumoraFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Makes the shader current, draws the surfaces and flushes them.
  void DrawWith(Shader* shader, std::initializer_list<Surface*> surfaces, int lightmap = 0);

  DrawImport import;
  RecordingGL gl;
  DriverState driver = {};
  std::unique_ptr<Lumora> r;
};
