// The sample figure, as the sample-model tool writes it into a game folder, loaded through the
// program's file system and script host and drawn as a world object by the engine on the
// renderer library, on a shown window: its walk at two times gives two different pictures.
#include <SDL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Animation/include/Model.h"
#include "Animation/include/ModelMng.h"
#include "Common/Shader.h"
#include "Common/TesIRender.h"
#include "Common/TesITimer.h"
#include "Common/TesIVarSystem.h"
#include "Common/ViewSetup.h"
#include "Engine/source/Engine.h"
#include "Kernel/include/Kernel.h"
#include "Kernel/source/LuaVM.h"
#include "Kernel/source/VarSystem.h"
#include "Kernel/source/Win32FileSystem.h"
#include "tests/support/CaptureOutput.h"
#include "tools/SampleModel.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The walk's animation id in the model scripts.
constexpr int32_t kWalk = 1;

struct AnimRecord {
  int32_t handle;
  int32_t id;
  float seconds;
};

class ModelDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
    window = SDL_CreateWindow("models", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    WriteGameFolder();
    kernel.Init();
    out = &device;
    fsys = &fileSystem;
    fileSystem.Init();
    vars = &variables;
    variables.Init();
    kernel.Create(TES_MODULE_TIMER, 1);
    vars->CreateString("gl_allow_software", "1", 0);
    vars->CreateInt("wnd_handle", static_cast<int>(SDL_GetWindowID(window)), 0);
    vars->CreateInt("r_clear", 1, 0);
    ASSERT_NE(kernel.Create(TES_MODULE_RENDER, 2), nullptr);
    ASSERT_TRUE(render->Init(0)) << device.text;
    rendering = true;
    vm = &host;
    ASSERT_EQ(host.Init(), 1);
    made = static_cast<Engine*>(CreateEngine());
    engine = made;
    ASSERT_TRUE(engine->Init());
    figure = engine->LoadModel(kSampleModelName);
    ASSERT_GE(figure, 0) << device.text;
    engine->LoadShadersAndTextures();
  }
  void TearDown() override {
    if (made != nullptr) {
      if (figure >= 0) engine->ReleaseModel(figure);
      engine->Shutdown();
      DeleteEngine(engine);
      engine = nullptr;
    }
    if (vm != nullptr) host.Shutdown();
    vm = nullptr;
    if (render != nullptr) {
      if (rendering) render->Shutdown();
      kernel.Release(render);
    }
    if (timer != nullptr) kernel.Release(timer);
    if (window == nullptr) return;
    variables.Shutdown();
    vars = nullptr;
    fileSystem.Shutdown();
    fsys = nullptr;
    out = nullptr;
    kernel.Shutdown();
    SDL_DestroyWindow(window);
    SDL_Quit();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(device.Printed("ReportGLErrors")) << device.text;
  }

  // The tool's files under base/ of a fresh folder, which becomes the current one.
  void WriteGameFolder() {
    char pattern[] = "/tmp/tes-figure-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    for (const auto& [name, bytes] : SampleModelFiles()) {
      const std::filesystem::path path = std::filesystem::path(folder) / "base" / name;
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
  }

  // The figure seen from its right, 100 units away, its hips at the middle of the view.
  static ViewSetup SideView() {
    ViewSetup view;
    view.x = 0;
    view.y = 0;
    view.width = kWidth;
    view.height = kHeight;
    view.fov = 90;
    view.aspect = static_cast<float>(kWidth) / kHeight;
    view.origin = {0, -100, 40};
    view.angles = {0, 0, 0};
    const float axis[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, -40, -100, 1};
    view.axis.Set(axis);
    return view;
  }

  // One frame with the figure queued; the pixels are read before it is shown.
  std::vector<uint8_t> Frame(int id, float seconds) {
    AnimRecord record = {figure, id, seconds};
    const ViewSetup view = SideView();
    engine->SetView(&view);
    engine->AddAnimModel(&record);
    engine->DrawWorld();
    engine->DrawOverlays();
    render->SetShader(nullptr, 0, 0);
    std::vector<uint8_t> pixels(kWidth * kHeight * 3, 0);
    render->ReadPixels(pixels.data(), 0, 0, kWidth, kHeight);
    engine->EndFrame();
    return pixels;
  }

  static int Lit(const std::vector<uint8_t>& pixels) {
    int lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 3) lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 60;
    return lit;
  }
  static int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size(); i += 3) {
      count += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 60;
    }
    return count;
  }
  // Whether the pixel at (x, y), y downwards, is the figure's colour (red above green above
  // blue) rather than the black background.
  static bool Figure(const std::vector<uint8_t>& pixels, int x, int y) {
    const size_t i = (static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 3;
    return pixels[i] > 60 && pixels[i] > pixels[i + 1] && pixels[i + 1] > pixels[i + 2];
  }

  SDL_Window* window = nullptr;
  std::string folder;
  std::filesystem::path previous;
  Kernel kernel;
  Win32FileSystem fileSystem;
  VarSystem variables;
  CaptureOutput device;
  LuaVM host;
  bool rendering = false;
  Engine* made = nullptr;
  int figure = -1;
};

TEST_F(ModelDisplayTest, TheWalkingFigureIsDrawnDifferentlyAtTwoTimes) {
  const std::vector<uint8_t> standing = Frame(kWalk, 0.0f);
  const std::vector<uint8_t> striding = Frame(kWalk, 0.25f);
  // The figure wears the material its script defines, not a default one.
  const Shader* skin = engine->GetShader(modelMng.Get(figure)->shaders[0]);
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->flags & SHADER_DEFAULT, 0);
  // The torso is at the middle of the view in both.
  EXPECT_TRUE(Figure(standing, 320, 200));
  EXPECT_TRUE(Figure(striding, 320, 200));
  EXPECT_GT(Lit(standing), 3000);
  EXPECT_GT(Lit(striding), 3000);
  // A quarter of the way through the walk the legs have swung apart.
  EXPECT_GT(Differing(standing, striding), 500);
  // The same time draws the same picture again.
  EXPECT_EQ(Differing(striding, Frame(kWalk, 0.25f)), 0);
}

}  // namespace
