/*
 * Draws frames with the renderer library in an SDL window and checks the pixels that come out.
 * SetUp brings up the video, the kernel, the variables, the timer, the renderer and the engine in
 * that order, and TearDown starts with the engine and ends with the window. A test queues text,
 * pictures or coronas, Frame draws them and copies the frame into pixels, and At and Near compare
 * single pixels with the wanted colour. The texture files are made in memory by Tga, so the
 * expected colours follow from known input.
 */
#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Common/Shader.h"
#include "Common/Surface.h"
#include "Common/TesIRender.h"
#include "Common/TesITimer.h"
#include "Common/TesIVarSystem.h"
#include "Common/ViewSetup.h"
#include "Engine/source/Engine.h"
#include "Kernel/include/Kernel.h"
#include "Kernel/source/VarSystem.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/FakeFileSystem.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The OpenGL blend factors that make a result of picture * alpha + frame * (1 - alpha).
constexpr int32_t kGlSrcAlpha = 0x0302;
constexpr int32_t kGlOneMinusSrcAlpha = 0x0303;

struct Rgb {
  int r, g, b;
};

// An uncompressed 32-bit TGA, stored bottom row first; colour(x, y) gives the pixel of image
// row y (the first row, t = 0, is y = 0).
template <class Colour>
std::string Tga(int width, int height, Colour colour) {
  std::string file(18, '\0');
  // Type 2 is an uncompressed true-colour image. The header bytes not set here stay zero, among
  // them the descriptor at 17, which means that the bottom row comes first.
  file[2] = 2;
  file[12] = static_cast<char>(width & 0xFF);
  file[13] = static_cast<char>(width >> 8);
  file[14] = static_cast<char>(height & 0xFF);
  file[15] = static_cast<char>(height >> 8);
  file[16] = 32;
  for (int row = height - 1; row >= 0; --row) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(x, row);
      file += static_cast<char>(c.b);
      file += static_cast<char>(c.g);
      file += static_cast<char>(c.r);
      file += static_cast<char>(255);
    }
  }
  return file;
}

std::string SolidTga(Rgb colour) {
  return Tga(4, 4, [colour](int, int) { return colour; });
}

// The engine as the kernel creates it, over the renderer library, which the kernel loads by
// name, on a shown window: the frame sequence as the game runs it, read back before the frame
// is shown.
class EngineDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a display the test is skipped; TearDown still runs and returns early, as window is
    // null.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
    window = SDL_CreateWindow("engine", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    kernel.Init();
    vars = &variables;
    variables.Init();
    out = &device;
    fsys = &files;
    kernel.Create(TES_MODULE_TIMER, 1);
    vars->CreateString("gl_allow_software", "1", 0);
    vars->CreateInt("wnd_handle", static_cast<int>(SDL_GetWindowID(window)), 0);
    vars->CreateInt("r_clear", 1, 0);
    ASSERT_NE(kernel.Create(TES_MODULE_RENDER, 2), nullptr);
    ASSERT_TRUE(render->Init(0)) << device.text;
    // Set after a successful Init, so that TearDown does not shut down a renderer that failed to
    // start.
    rendering = true;
    kernel.AddModule(engineModuleRow);
    api = static_cast<TesIEngine*>(kernel.Create(TES_MODULE_ENGINE, 1));
    ASSERT_EQ(api, engine);
    made = static_cast<Engine*>(api);

    // The font has one glyph: the cell of "A" is white, the others black.
    files.files["gfx/2d/bigchars.tga"] = Tga(256, 256, [](int x, int y) {
      // "A" is character 65 = 4 * 16 + 1, so in a sheet of 16 x 16 cells of 16 pixels it stands in
      // row 4, column 1: x from 16 and y from 64.
      const bool a = x >= 16 && x < 32 && y >= 64 && y < 80;
      return a ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    });
    files.files["gfx/2d/green.tga"] = SolidTga({0, 255, 0});
    files.files["gfx/misc/black.tga"] = SolidTga({0, 0, 0});
    files.files["gfx/misc/corona.tga"] = SolidTga({255, 255, 255});
    files.files["textures/base/wall.tga"] = SolidTga({255, 255, 255});
    Start();
  }
  void TearDown() override {
    if (made != nullptr) {
      // The restart test ends with the engine shut down, and a second Shutdown would fail its
      // assertion.
      if (made->IsInitialised()) api->Shutdown();
      kernel.Release(engine);
    }
    if (render != nullptr) {
      if (rendering) render->Shutdown();
      kernel.Release(render);
    }
    if (timer != nullptr) kernel.Release(timer);
    if (window == nullptr) return;
    variables.Shutdown();
    // These globals point into the fixture, so they are cleared before the kernel shuts down and
    // the objects go.
    vars = nullptr;
    out = nullptr;
    fsys = nullptr;
    kernel.Shutdown();
    SDL_DestroyWindow(window);
    SDL_Quit();
    EXPECT_FALSE(device.Printed("ReportGLErrors")) << device.text;
  }

  // Initialises the engine and loads what the frames draw, as a start or a video restart does.
  void Start() {
    ASSERT_TRUE(api->Init());
    font = api->LoadShader("gfx/2d/bigchars", 0, 3);
    green = api->LoadShader("gfx/2d/green", 0, 3);
    fade = api->LoadShader("gfx/misc/black", 0, 3);
    wall = api->LoadShader("textures/base/wall", 0, 3);
    api->LoadShadersAndTextures();
    // What the fade picture's script gives it: blending over the frame.
    Layer* stage = api->GetShader(fade)->layers[0];
    // The changes are made on the built shader, so they are lost at Shutdown and have to be made
    // again after a restart.
    stage->blendSrc = kGlSrcAlpha;
    stage->blendDst = kGlOneMinusSrcAlpha;
    stage->depthWrite = 0;
    // Shows the wall whichever way its triangles wind.
    api->GetShader(wall)->cull = CULL_NONE;
  }

  static ViewSetup StraightView() {
    ViewSetup view;
    view.x = 0;
    view.y = 0;
    view.width = kWidth;
    view.height = kHeight;
    view.fov = 90;
    view.aspect = static_cast<float>(kWidth) / kHeight;
    view.origin = {0, 0, 0};
    view.angles = {0, 0, 0};
    view.axis.SetIdentity();
    return view;
  }

  // A frame: the view, the world (plus the wall when asked), the overlays, then the pixels
  // are read before EndFrame shows them.
  void Frame(bool withWall = false) {
    const ViewSetup view = StraightView();
    api->SetView(&view);
    api->DrawWorld();
    // The wall goes between the two calls because DrawWorld sets the 3-D view and DrawOverlays the
    // 2-D one. Its depth is then in place when the coronas are drawn.
    if (withWall) DrawWall();
    api->DrawOverlays();
    render->SetShader(nullptr, 0, 0);  // draws what is queued
    pixels.assign(kWidth * kHeight * 3, 0);
    render->ReadPixels(pixels.data(), 0, 0, kWidth, kHeight);
    api->EndFrame();
  }

  // A square 100 units ahead, 400 units wide: it covers the middle of the view.
  void DrawWall() {
    Vertex verts[4] = {};
    // At depth 100 the view is 200 units wide and 150 high, so the 400-unit square fills it.
    const float corners[4][2] = {{-200, 200}, {200, 200}, {-200, -200}, {200, -200}};
    for (int k = 0; k < 4; ++k) {
      verts[k].xyz[0] = corners[k][0];
      verts[k].xyz[1] = corners[k][1];
      verts[k].xyz[2] = -100;
      verts[k].st[0] = k & 1;
      verts[k].st[1] = k >> 1;
      // Blue and alpha alone are set, so the white texture comes out as pure blue.
      verts[k].rgba[2] = 255;
      verts[k].rgba[3] = 255;
    }
    int32_t indexes[6] = {0, 1, 2, 2, 1, 3};
    Surface surface;
    surface.verts = verts;
    surface.numVerts = 4;
    surface.indexes = indexes;
    surface.numIndexes = 6;
    render->SetShader(api->GetShader(wall), 0, 0);
    render->DrawSurface(&surface);
    // Draws the wall at once, while the 3-D view is set and the local arrays still exist.
    render->SetShader(nullptr, 0, 0);
  }

  // The pixel at (x, y) of the 640 x 480 screen, y downwards.
  Rgb At(int x, int y) const {
    // The rows were read bottom first, three bytes to a pixel: y = 0 is row 479, which starts at
    // byte 479 * 640 * 3 = 919680.
    const size_t i = (static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 3;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }

  SDL_Window* window = nullptr;
  Kernel kernel;
  VarSystem variables;
  CaptureOutput device;
  FakeFileSystem files;
  bool rendering = false;
  Engine* made = nullptr;
  TesIEngine* api = nullptr;
  int font = -1;
  int green = -1;
  int fade = -1;
  int wall = -1;
  std::vector<uint8_t> pixels;
};

::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance = 12) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << got.r << ", " << got.g << ", " << got.b << ") instead of ("
                                       << want.r << ", " << want.g << ", " << want.b << ")";
}

TEST_F(EngineDisplayTest, TextIsDrawnWithItsGlyphAndColour) {
  api->DrawString("A", font, 100, 100, 4, 1);
  // Both letters use the same font, so a black "B" shows that the cell is picked by the character.
  // The sample at (116, 180) lies below the bottom edge of "A", at 100 + 64 = 164.
  api->DrawString("B", font, 300, 100, 4, 1);
  Frame();
  // "A" covers 32 x 64 from (100, 100) in red (127, 0, 0); "B" has a black cell.
  EXPECT_TRUE(Near(At(116, 132), {127, 0, 0}));
  EXPECT_TRUE(Near(At(103, 103), {127, 0, 0}));
  EXPECT_TRUE(Near(At(316, 132), {0, 0, 0}));
  EXPECT_TRUE(Near(At(116, 180), {0, 0, 0}));
  EXPECT_TRUE(Near(At(50, 50), {0, 0, 0}));
}

TEST_F(EngineDisplayTest, FrameEndsWithoutAViewAreHarmless) {
  api->EndFrame();
  api->DrawWorld();
  api->DrawOverlays();
  api->EndFrame();
  api->DrawString("A", font, 100, 100, 4, 1);
  Frame();
  EXPECT_TRUE(Near(At(116, 132), {127, 0, 0}));
}

TEST_F(EngineDisplayTest, APictureFillsItsRectangle) {
  api->SetColor(1, 1, 1, 1);
  api->DrawPic(green, 200, 200, 300, 260, 0, 0, 1, 1);
  Frame();
  // The corner samples lie 2 or 3 pixels inside the edges, the last two samples 5 pixels outside
  // them.
  EXPECT_TRUE(Near(At(250, 230), {0, 255, 0}));
  EXPECT_TRUE(Near(At(202, 202), {0, 255, 0}));
  EXPECT_TRUE(Near(At(297, 257), {0, 255, 0}));
  EXPECT_TRUE(Near(At(195, 230), {0, 0, 0}));
  EXPECT_TRUE(Near(At(250, 265), {0, 0, 0}));
}

TEST_F(EngineDisplayTest, AFadeDarkensTheFrameByItsAlpha) {
  const struct {
    float alpha;
    int green;
  } rows[] = {{0.0f, 255}, {0.5f, 128}, {0.75f, 64}, {1.0f, 0}};
  // Black adds nothing, so what is left of the green is 255 * (1 - alpha): 127.5 for 0.5 and 63.75
  // for 0.75, given in the table rounded. The green has to be drawn first, since the fade blends
  // with what is already there.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.alpha);
    api->SetColor(1, 1, 1, 1);
    api->DrawPic(green, 0, 0, 640, 480, 0, 0, 1, 1);
    api->SetColor(1, 1, 1, row.alpha);
    api->DrawPic(fade, 0, 0, 640, 480, 0, 0, 1, 1);
    Frame();
    EXPECT_TRUE(Near(At(320, 240), {0, row.green, 0}, 4));
    EXPECT_TRUE(Near(At(5, 470), {0, row.green, 0}, 4));
  }
}

TEST_F(EngineDisplayTest, ACoronaIsHiddenBehindNearerGeometryAndShownInFrontOfIt) {
  const unsigned char red[4] = {255, 0, 0, 255};
  const struct {
    const char* label;
    float distance;
    bool wall;
    Rgb centre;
  } rows[] = {
      {"no wall", 200, false, {255, 0, 0}},
      {"behind the wall", 200, true, {0, 0, 255}},
      {"in front of the wall", 50, true, {255, 0, 0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const Vec3 position = {0, 0, -row.distance};
    // The wall stands at depth 100, between the two distances used. The half width is 20 on the
    // screen at either distance, so x = 360 lies clear of the corona, whose edge is at 340.
    api->AddCorona(&position, 20, red);
    Frame(row.wall);
    EXPECT_TRUE(Near(At(320, 240), row.centre));
    // Beside the corona: the wall, or nothing.
    EXPECT_TRUE(Near(At(360, 240), row.wall ? Rgb{0, 0, 255} : Rgb{0, 0, 0}));
  }
}

TEST_F(EngineDisplayTest, VideoRestartsReloadEverythingAndLeaveNoStaleSlot) {
  for (int restart = 0; restart < 10; ++restart) {
    SCOPED_TRACE(restart);
    // The engine goes down first and comes up last, because it uses the renderer while shutting
    // down and while loading.
    api->Shutdown();
    render->Shutdown();
    ASSERT_TRUE(render->Init(0)) << device.text;
    Start();
    const ShaderMng& shaders = made->GetShaderMng();
    EXPECT_EQ(shaders.GetCount(), 5);  // the four and the coronas'
    for (int i = 0; i < ShaderMng::MAX_SLOTS; ++i) {
      const ShaderMng::Slot& slot = shaders.GetSlot(i);
      EXPECT_EQ(slot.name == nullptr, slot.shader == nullptr) << i;
      EXPECT_EQ(slot.name == nullptr, slot.refCount == 0) << i;
    }
    api->DrawString("A", font, 100, 100, 4, 1);
    Frame();
    EXPECT_TRUE(Near(At(116, 132), {127, 0, 0}));
  }
  api->Shutdown();
  EXPECT_EQ(made->GetShaderMng().GetCount(), 0);
  EXPECT_EQ(made->GetShaderMng().TexMng::GetCount(), 0);
}

}  // namespace
