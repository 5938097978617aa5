/*
 * Builds the materials, quads and renderer that the drawing tests work on. A material or quad owns
 * the storage its shader or surface points into, so it must stay alive until its batch is flushed.
 * Set-up gives the renderer its driver before the default state and the vertex memory, then clears
 * the recording so that a test sees only its own calls.
 */
#include "tests/render-draw/DrawFixture.h"

#include <cstring>

Material::Material(int n, int32_t surfaceFlags, uint32_t flags)
{
  shader.surfaceFlags = surfaceFlags;
  shader.flags = flags;
  shader.numLayers = n;
  for (int i = 0; i < n; ++i) shader.layers[i] = &layers[i];
  memset(images, 0, sizeof images);
}

Material::Material(const Material& other) : shader(other.shader)
{
  memcpy(images, other.images, sizeof images);
  for (int i = 0; i < TES_SHADER_MAXLAYERS; ++i) {
    layers[i] = other.layers[i];
    // A pointer into the other object's storage moves to the same place here; any other pointer
    // stays as copied.
    if (other.shader.layers[i] == &other.layers[i]) shader.layers[i] = &layers[i];
    for (int k = 0; k < TES_LAYER_MAXTEXTURES; ++k)
      if (other.layers[i].textures[k] == &other.images[i][k]) layers[i].textures[k] = &images[i][k];
  }
}

void Material::SetTextures(int i, std::vector<int32_t> glNames)
{
  // The count keeps the full number of names, even when there are more than the image slots filled
  // below.
  layers[i].numTextures = static_cast<int32_t>(glNames.size());
  for (size_t k = 0; k < glNames.size() && k < TES_LAYER_MAXTEXTURES; ++k) {
    images[i][k].glName = glNames[k];
    layers[i].textures[k] = &images[i][k];
  }
}

Quad::Quad(int numIndexes, int storage)
{
  const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    Vertex& v = verts[i];
    memset(&v, 0, sizeof v);
    v.xyz[0] = corners[i][0];
    v.xyz[1] = corners[i][1];
    v.st[0] = corners[i][0];
    v.st[1] = corners[i][1];
    v.lightmap[0] = corners[i][0];
    v.lightmap[1] = corners[i][1];
    for (int k = 0; k < 4; ++k) v.rgba[k] = 255;
  }
  const int32_t quad[6] = {0, 1, 2, 2, 1, 3};
  // The pattern repeats: 8 indices give 0, 1, 2, 2, 1, 3, 0, 1, ending inside a triangle.
  for (int i = 0; i < numIndexes; ++i) indexes.push_back(quad[i % 6]);
  surface.verts = verts;
  surface.numVerts = 4;
  // Taken after the vector is filled, since growth could move its data.
  surface.indexes = indexes.data();
  surface.numIndexes = numIndexes;
  surface.storage = storage;
}

void LumoraFixture::SetUp()
{
  driver.hasMultitexture = 1;
  driver.hasTexEnvAdd = 1;
  r = std::make_unique<Lumora>();
  r->driver = &driver;
  r->SetDefaultState();
  ASSERT_TRUE(r->vman.Init(4194304, TES_ZONE_AGP));
  r->pending = 0;
  r->numBatchIndexes = 0;
  r->staticSurface = -1;
  gl.ClearCalls();
  import.out.text.clear();
}

void LumoraFixture::TearDown()
{
  r->vman.Release();
  r->driver = nullptr;
}

void LumoraFixture::DrawWith(Shader* shader, std::initializer_list<Surface*> surfaces, int lightmap)
{
  r->SetShader(shader, lightmap, 0);
  for (Surface* s : surfaces) r->DrawSurface(s);
  // Leaving the shader is what flushes the queue.
  r->SetShader(nullptr, 0, 0);
}
