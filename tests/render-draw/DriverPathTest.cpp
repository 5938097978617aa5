// The whole renderer on a real window: the driver loader, start-up on Mesa with our vertex
// array range and fence layer, frames of materials and surfaces, a video restart.

#include <GL/gl.h>
#include <SDL.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Common/Shader.h"
#include "Common/Surface.h"
#include "Lumora/source/Lumora.h"
#include "Lumora/source/RenderVariables.h"
#include "tests/render-draw/DrawImport.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The quads fill a 500 by 400 block at the window's top left, so 640 by 480 holds all four rows of
// five with a margin.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Mesa's software renderer keeps objects made while it compiles shaders for the first draws
// and frees them only partly with the context; the leak checker ignores what it allocates
// while frames are drawn. The renderer itself allocates nothing there.
class DriverAllocations {
 public:
#ifdef __SANITIZE_ADDRESS__
  // LeakSanitizer pairs these two calls per thread. Putting them in a constructor and destructor
  // means that a failed ASSERT, which returns from the test in the middle of a frame, still turns
  // leak checking back on.
  DriverAllocations() { __lsan_disable(); }
  ~DriverAllocations() { __lsan_enable(); }
#endif
};

// A square of two triangles with everything its Surface points to. The surface holds addresses of
// this object's own arrays, so a Quad must stay where it was built: a copy or move would leave the
// new surface pointing into the old object. The test therefore keeps each one behind a unique_ptr.
struct Quad {
  Quad(float x, float y, float size, int storage)
  {
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
      memset(&verts[i], 0, sizeof verts[i]);
      verts[i].xyz[0] = x + corners[i][0] * size;
      verts[i].xyz[1] = y + corners[i][1] * size;
      // Both images the test draws with are 1 by 1, so the same 0 to 1 coordinates serve the
      // texture and the lightmap.
      verts[i].st[0] = verts[i].lightmap[0] = corners[i][0];
      verts[i].st[1] = verts[i].lightmap[1] = corners[i][1];
      memset(verts[i].rgba, 255, 4);
    }
    surface.verts = verts;
    surface.numVerts = 4;
    surface.indexes = indexes;
    surface.numIndexes = 6;
    surface.storage = storage;
  }
  Vertex verts[4];
  int32_t indexes[6] = {0, 1, 2, 2, 1, 3};
  Surface surface;
};

class DriverPathTest : public ::testing::Test {
 protected:
  // The window has to exist before CreateRender, because the renderer is told of it through the id
  // in wnd_handle. A skip or a failed ASSERT leaves here early and TearDown still runs, which is
  // why it checks both pointers.
  void SetUp() override
  {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("render-draw", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    import.vars.created["wnd_handle"] = std::to_string(SDL_GetWindowID(window));
    import.vars.created["gl_allow_software"] = "1";
    import.vars.created["r_texturebits"] = "32";
    TesIRender* made = nullptr;
    RenderImport record = {&import.out, &import.vars, &import.timer};
    CreateRender(&made, &record);
    render = static_cast<Lumora*>(made);
    ASSERT_NE(render, nullptr);
    rvar::r_shy.SetInt(0);
    rvar::r_filter.SetInt(0);
    rvar::r_clear.SetInt(1);
  }
  void TearDown() override
  {
    // The renderer goes first, while the window it draws to still exists.
    if (render != nullptr) DeleteRender(render);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  // Takes y from the top and turns it into the bottom-up row ReadPixels is given: y = 50 reads row
  // 480 - 1 - 50 = 429. The bytes start at 0, below the smallest colour the test expects, so a
  // read that writes nothing fails the check.
  unsigned char Red(int x, int y)
  {
    ViewDesc view = {0, 0, kWidth, kHeight, nullptr};
    render->SetView(&view, 2);
    unsigned char rgb[3] = {};
    render->ReadPixels(rgb, x, kHeight - 1 - y, 1, 1);
    return rgb[0];
  }

  SDL_Window* window = nullptr;
  DrawImport import;
  Lumora* render = nullptr;
};

TEST_F(DriverPathTest, FramesOfMaterialsSurviveAVideoRestart)
{
  constexpr int kBatches = 20;
  // The second pass calls Init on the same object after Shutdown. All images, shaders and quads
  // are local to a pass, so nothing uploaded before the restart is used after it.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    ASSERT_TRUE(render->Init(0)) << import.out.text;
    EXPECT_STREQ("agp", rvar::gl_bufferLocation.string);
    std::vector<std::vector<unsigned char>> pixels;
    // These three vectors get their full size now, because shaders and layers keep pointers to
    // their elements. The outer pixels vector may still grow: moving an inner vector keeps its
    // heap buffer, so the data pointers in images stay valid.
    std::vector<TexDesc> images(kBatches);
    std::vector<Layer> layers(2 * kBatches);
    std::vector<Shader> shaders(kBatches);
    std::vector<std::unique_ptr<Quad>> quads;
    unsigned char white[3] = {255, 255, 255};
    TexDesc lightmap = {0, white, 1, 1, 3};
    render->UploadTexture(&lightmap, 0x17);
    for (int i = 0; i < kBatches; ++i) {
      // Reds run from 10 to 10 + 12 * 19 = 238. Neighbours differ by 12 and the check allows 1, so
      // a quad drawn with another's texture is caught.
      pixels.push_back({static_cast<unsigned char>(10 + 12 * i), 0, 0});
      images[size_t(i)] = TexDesc{0, pixels.back().data(), 1, 1, 3};
      render->UploadTexture(&images[size_t(i)], 0);
      Layer& base = layers[size_t(2 * i)];
      Layer& texture = layers[size_t(2 * i + 1)];
      base.flags = LAYER_LIGHTMAP;
      base.tcGen = TCGEN_LIGHTMAP;
      // Multiplies the texture with what the lightmap layer left in the frame. The lightmap is
      // white, so the product is the texture's own red.
      texture.blendSrc = GL_DST_COLOR;
      texture.blendDst = GL_ZERO;
      texture.numTextures = 1;
      texture.textures[0] = &images[size_t(i)];
      Shader& shader = shaders[size_t(i)];
      shader.cull = CULL_NONE;
      shader.flags = SHADER_LIGHTMAP;
      shader.numLayers = 2;
      shader.layers[0] = &base;
      shader.layers[1] = &texture;
      // Five quads to a row: i = 7 lands at (200, 100). Every fourth is static, which makes 0, 4,
      // 8, 12 and 16 the five counted after the frames.
      quads.push_back(std::make_unique<Quad>(float(i % 5) * 100, float(i / 5) * 100, 100.0f,
                                             i % 4 == 0 ? SURF_STATIC : SURF_DYNAMIC));
    }
    for (int frame = 0; frame < 3; ++frame) {
      [[maybe_unused]] DriverAllocations ignored;
      render->BeginFrame();
      ViewDesc view = {0, 0, kWidth, kHeight, nullptr};
      ASSERT_TRUE(render->SetView(&view, 1));
      for (int i = 0; i < kBatches; ++i) {
        render->SetShader(&shaders[size_t(i)], lightmap.glName, 0);
        render->DrawSurface(&quads[size_t(i)]->surface);
      }
      // Samples the middle of each quad, (250, 150) for i = 7, away from edges shared with
      // neighbours.
      for (int i = 0; i < kBatches; ++i)
        EXPECT_NEAR(10 + 12 * i, Red((i % 5) * 100 + 50, (i / 5) * 100 + 50), 1) << "batch " << i << " frame " << frame;
      RenderStats* stats = render->EndFrame();
      // 20 batches of 2 layers with 2 triangles each: 80.
      EXPECT_EQ(kBatches * 2 * 2, stats->polys);
    }
    // Three frames drew each static quad, yet it is counted once.
    EXPECT_EQ(5, render->vman.NumStatic());
    render->ClearStaticSurfaces();
    for (TexDesc& image : images) render->DeleteTexture(&image);
    render->DeleteTexture(&lightmap);
    render->Shutdown();
  }
  EXPECT_FALSE(import.out.Printed("ReportGLErrors")) << import.out.text;
}

}  // namespace
