// Many small surfaces drawn through SetShader / DrawSurface, and the same triangles drawn by a
// plain OpenGL loop over the engine's vertex records. Every iteration waits for the drawing.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Common/Shader.h"
#include "Common/Surface.h"
#include "Common/TesIRender.h"
#include "Lumora/source/Driver.h"
#include "Lumora/source/Lumora.h"
#include "Lumora/source/RenderVariables.h"
#include "tests/render-draw/DrawImport.h"
#include "tests/render-draw/GLTestContext.h"
#include "Platform/NvLayer.h"
#include "Lumora/source/GLBinding.h"

namespace {

constexpr int kSurfaces = 2000;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The shaders point to the layers, the layers to the images, and the images to the pixels of this
// same object. A copied or moved Scene would still point into the old one, so it is made once on
// the heap and stays there until main deletes it.
struct Scene {
  Scene()
  {
    // Both vectors get their full size before any address is taken: each surface keeps a pointer
    // into verts, which a later growth would leave dangling.
    verts.resize(kSurfaces * 4);
    surfaces.resize(kSurfaces);
    for (int i = 0; i < kSurfaces; ++i) {
      // Cells of 8 pixels, 80 to a row, hold quads of 6, so no two overlap. The last one, i =
      // 1999, has x = 79 * 8 = 632 and y = 24 * 8 = 192 and ends at x = 638, inside the 640 wide
      // view.
      float x = float(i % 80) * 8.0f, y = float(i / 80 % 60) * 8.0f;
      const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
      for (int k = 0; k < 4; ++k) {
        Vertex& v = verts[size_t(i * 4 + k)];
        // Clears what the lines below don't set, among it z, which the plain loop also hands to
        // OpenGL.
        memset(&v, 0, sizeof v);
        v.xyz[0] = x + corners[k][0] * 6.0f;
        v.xyz[1] = y + corners[k][1] * 6.0f;
        v.st[0] = corners[k][0];
        v.st[1] = corners[k][1];
        memset(v.rgba, 255, 4);
      }
      Surface& s = surfaces[size_t(i)];
      s.verts = &verts[size_t(i * 4)];
      s.numVerts = 4;
      s.indexes = indexes;
      s.numIndexes = 6;
    }
    for (int t = 0; t < 2; ++t) {
      // Image 0 is one texel of (0, 128, 255), image 1 one of (255, 128, 0).
      pixels[t][0] = static_cast<unsigned char>(255 * t);
      pixels[t][1] = 128;
      pixels[t][2] = static_cast<unsigned char>(255 * (1 - t));
      images[t] = TexDesc{0, pixels[t], 1, 1, 3};
      shaders[t].numLayers = 1;
      shaders[t].cull = CULL_NONE;
      shaders[t].layers[0] = &layers[t];
      layers[t].numTextures = 1;
      layers[t].textures[0] = &images[t];
    }
  }
  std::vector<Vertex> verts;
  std::vector<Surface> surfaces;
  int32_t indexes[6] = {0, 1, 2, 2, 1, 3};
  unsigned char pixels[2][3];
  TexDesc images[2];
  Layer layers[2];
  Shader shaders[2];
};

DrawImport* import = nullptr;
DriverState driver = {};
Lumora* renderer = nullptr;
Scene* scene = nullptr;

// The context opens first because the limit and extension queries need a current one. The driver
// state is filled in before the renderer gets it and sets its default state.
bool Start()
{
  if (!GLTestContext::Open(kWidth, kHeight)) {
    fprintf(stderr, "render_bench: %s\n", GLTestContext::error.c_str());
    return false;
  }
  import = new DrawImport();
  rvar::r_shy.SetInt(1);
  rvar::r_filter.SetInt(0);
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  rvar::gl_maxTextureSize.SetInt(maxSize);
  driver.hasMultitexture = GLTestContext::HasExtension("GL_ARB_multitexture");
  driver.hasTexEnvAdd = GLTestContext::HasExtension("GL_EXT_texture_env_add");
  renderer = new Lumora();
  renderer->driver = &driver;
  renderer->SetDefaultState();
  if (!renderer->vman.Init(4194304, TES_ZONE_AGP)) return false;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  renderer->pending = 0;
  renderer->numBatchIndexes = 0;
  renderer->staticSurface = -1;
  scene = new Scene();
  // Both ways of drawing use these two images; the plain loop binds them by their glName.
  for (TexDesc& image : scene->images) renderer->UploadTexture(&image, TEXFLAG_NOMIPMAPS);
  ViewDesc view = {0, 0, kWidth, kHeight, nullptr};
  renderer->SetView(&view, RENDER_VIEW_2D);
  return true;
}

// The vertex block as a mapped buffer (0) or as plain client memory (1).
void UseVertexMemory(int plain)
{
  // Starts at 0 so that a first run with 0 keeps the block Start made. The benchmark library may
  // call a benchmark several times to settle its iteration count, and those calls return early
  // too.
  static int current = 0;
  if (plain == current) return;
  // The old block goes before the kind of memory changes, and the new one has the same 4194304
  // bytes, so that only the kind differs between runs.
  renderer->vman.Release();
  NvLayerUseMemory(plain != 0 ? NV_MEMORY_PLAIN : NV_MEMORY_BUFFER);
  renderer->vman.Init(4194304, TES_ZONE_AGP);
  current = plain;
}

void DrawThroughRenderer(benchmark::State& state, bool shaderPerSurface)
{
  // Outside the timed loop, so a change of memory doesn't count.
  UseVertexMemory(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    renderer->BeginFrame();
    if (!shaderPerSurface) renderer->SetShader(&scene->shaders[0], 0, 0);
    for (int i = 0; i < kSurfaces; ++i) {
      // Neighbours never share a shader, which makes 2000 changes an iteration.
      if (shaderPerSurface) renderer->SetShader(&scene->shaders[i & 1], 0, 0);
      renderer->DrawSurface(&scene->surfaces[size_t(i)]);
    }
    renderer->SetShader(nullptr, 0, 0);
    // Without this the time would cover little more than queueing commands, and their drawing
    // could fall into a later iteration.
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kSurfaces);
}

// What a program without the renderer would write: each surface's own arrays and one draw.
void DrawWithPlainLoop(benchmark::State& state, bool texturePerSurface)
{
  const uint32_t indexes[6] = {0, 1, 2, 2, 1, 3};
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // One constant white stands in for the colour array, since every vertex of the scene has 255
    // in all four colour bytes.
    glDisableClientState(GL_COLOR_ARRAY);
    glColor3f(1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(scene->images[0].glName));
    for (int i = 0; i < kSurfaces; ++i) {
      if (texturePerSurface) glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(scene->images[i & 1].glName));
      const Vertex* v = scene->surfaces[size_t(i)].verts;
      // The stride is a whole Vertex, so OpenGL steps over the fields it isn't given here.
      glVertexPointer(3, GL_FLOAT, sizeof(Vertex), v->xyz);
      glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), v->st);
      glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, indexes);
    }
    glFinish();
  }
  // The loop bound textures behind the renderer's back, so its note of the texture on the first
  // unit is out of date. -1 is no texture's name and can't be mistaken for the one bound.
  renderer->boundTexture[0] = -1;
  state.SetItemsProcessed(state.iterations() * kSurfaces);
}

void BM_RendererOneShader(benchmark::State& state) { DrawThroughRenderer(state, false); }
void BM_PlainLoopOneTexture(benchmark::State& state) { DrawWithPlainLoop(state, false); }
void BM_RendererShaderPerSurface(benchmark::State& state) { DrawThroughRenderer(state, true); }
void BM_PlainLoopTexturePerSurface(benchmark::State& state) { DrawWithPlainLoop(state, true); }

// Run in this order, the arguments 0, 1, 0, 1 of the two renderer benchmarks rebuild the vertex
// block three times. The plain loops take no argument because they don't draw from that block.
BENCHMARK(BM_RendererOneShader)->Unit(benchmark::kMicrosecond)->ArgName("plainMemory")->Arg(0)->Arg(1);
BENCHMARK(BM_PlainLoopOneTexture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RendererShaderPerSurface)->Unit(benchmark::kMicrosecond)->ArgName("plainMemory")->Arg(0)->Arg(1);
BENCHMARK(BM_PlainLoopTexturePerSurface)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (!Start()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The vertex block and the renderer go while the context is still open, and the import only
  // after the renderer.
  renderer->vman.Release();
  delete renderer;
  delete scene;
  delete import;
  GLTestContext::Close();
  return 0;
}
