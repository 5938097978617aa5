/*
 * Takes the renderer through its whole life twice, from the kernel loading its library to the
 * library being freed, with a real SDL window and the real variable system. The fixture wires the
 * global vars and out pointers to its own members, then starts the kernel, the variables and the
 * timer before any renderer is made. Each round creates the renderer, starts it, draws an empty
 * frame, shuts it down and releases it.
 */
#include <SDL.h>

#include <string>

#include <gtest/gtest.h>

#include "Common/TesIRender.h"
#include "Common/TesITimer.h"
#include "Common/TesIVarSystem.h"
#include "Kernel/include/Kernel.h"
#include "Kernel/source/VarSystem.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/FakeVarSystem.h"

namespace {

// The renderer as the program brings it up: the kernel loads the library by name and creates
// the renderer over the real variable system; the renderer starts on a real window.
class KernelRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      GTEST_SKIP() << "no display: " << SDL_GetError();
    }
    window = SDL_CreateWindow("render-core", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    kernel.Init();
    vars = &variables;
    variables.Init();
    out = &device;
    kernel.Create(TES_MODULE_TIMER, 1);
    // Both variables are created before the renderer exists, so that its Init can find them;
    // wnd_handle carries the SDL window id as an int.
    vars->CreateString("gl_allow_software", "1", 0);
    vars->CreateInt("wnd_handle", static_cast<int>(SDL_GetWindowID(window)), 0);
  }
  void TearDown() override {
    // A null window means that SetUp skipped or failed before kernel.Init, so there is nothing to
    // release.
    if (window == nullptr) {
      return;
    }
    // Modules go before the variable system and the kernel they were created over. The null check
    // matters because the test's own Release has already cleared render when it ran to its end.
    if (render != nullptr) {
      kernel.Release(render);
    }
    if (timer != nullptr) {
      kernel.Release(timer);
    }
    variables.Shutdown();
    vars = nullptr;
    out = nullptr;
    kernel.Shutdown();
    SDL_DestroyWindow(window);
    SDL_Quit();
  }

  SDL_Window* window = nullptr;
  Kernel kernel;
  VarSystem variables;
  CaptureOutput device;
};

TEST_F(KernelRenderTest, LoadsStartsStopsAndFreesTheRenderer) {
  // The value 0 is set before loading and checked again after each Create, to show that
  // registering the renderer's variables keeps a value that already exists.
  vars->CreateInt("r_quality", 0, 0);
  // The second round shows that nothing left by the first load stops the library from being loaded
  // and freed again.
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    TesIModule* made = kernel.Create(TES_MODULE_RENDER, 2);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(kernel.renderLib, nullptr);
    EXPECT_EQ(made->GetVersion(), 3);
    EXPECT_EQ(vars->GetInt("r_quality"), 0);
    EXPECT_EQ(vars->GetInt("r_shy"), 1);
    EXPECT_STREQ(vars->GetString("gl_bufferLocation"), "agp");

    ASSERT_TRUE(render->Init(0)) << device.text;
    EXPECT_NE(std::string(vars->GetString("gl_renderer")).find("llvmpipe"), std::string::npos);
    render->BeginFrame();
    render->EndFrame();
    render->Shutdown();

    kernel.Release(made);
    EXPECT_EQ(render, nullptr);
    EXPECT_EQ(kernel.renderLib, nullptr);
  }
  EXPECT_TRUE(device.Printed("--- Loading Render Library\n"));
  EXPECT_TRUE(device.Printed("--- shuting driver\n"));
  EXPECT_FALSE(device.Printed("ReportGLErrors")) << device.text;
}

}  // namespace
