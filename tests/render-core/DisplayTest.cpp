/*
 * Starts, draws with and stops the renderer on a real SDL window, first linked into the test and
 * then loaded as a shared library. The fake variable system carries the window's number and the
 * leave to use a software driver in, and the driver's description out; the captured output holds
 * the messages the tests look for. After an Init that succeeds, Shutdown comes before the renderer
 * is deleted. The check of the library's exported names needs no display.
 */
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Common/Dll.h"
#include "Lumora/source/Driver.h"
#include "Lumora/source/GLBinding.h"
#include "Lumora/source/Lumora.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/FakeVarSystem.h"

namespace {

const int kWidth = 640;
const int kHeight = 480;

// A shown OpenGL window on the test display, named to the renderer through wnd_handle.
class DisplayTest : public ::testing::Test {
 protected:
  // A skip here leaves out the test's body but not TearDown, which is why that checks the window
  // for null.
  void SetUp() override {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      GTEST_SKIP() << "no display: " << SDL_GetError();
    }
    // SDL reads these attributes when it creates the window, so they must come before it.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("render-core", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    vars.created["wnd_handle"] = std::to_string(SDL_GetWindowID(window));
    vars.created["gl_allow_software"] = "1";
  }
  void TearDown() override {
    if (window != nullptr) {
      SDL_DestroyWindow(window);
    }
    SDL_Quit();
  }

  // The cast holds because the CreateRender linked in here makes a Lumora. The caller checks for
  // null and frees the result with DeleteRender.
  Lumora* Create() {
    TesIRender* made = nullptr;
    RenderImport import = {&out, &vars, nullptr};
    CreateRender(&made, &import);
    return static_cast<Lumora*>(made);
  }

  SDL_Window* window = nullptr;
  CaptureOutput out;
  FakeVarSystem vars;
};

// Counts on the test display having a software driver. "None" is also what a permitted start
// reports below, so it tells the kind of driver, not that it was refused.
TEST_F(DisplayTest, SoftwareDriverIsRefusedUnlessAllowed) {
  vars.created["gl_allow_software"] = "0";
  Lumora* render = Create();
  ASSERT_NE(render, nullptr);
  EXPECT_FALSE(render->Init(0));
  EXPECT_TRUE(out.Printed("*** No accelerated OpenGL driver found\n")) << out.text;
  EXPECT_STREQ(vars.GetString("gl_acceleration"), "None");
  EXPECT_FALSE(IsGLDriverLoaded());
  DeleteRender(render);
}

TEST_F(DisplayTest, StartsOnTheWindowReadsBackAndRestarts) {
  Lumora* render = Create();
  ASSERT_NE(render, nullptr);
  // The second round shows that Init can load the driver again after Shutdown has unloaded it.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    ASSERT_TRUE(render->Init(0)) << out.text;
    EXPECT_STREQ(vars.GetString("gl_acceleration"), "None");
    EXPECT_STRNE(vars.GetString("gl_vendor"), "");
    EXPECT_STRNE(vars.GetString("gl_renderer"), "");
    EXPECT_STRNE(vars.GetString("gl_version"), "");
    EXPECT_NE(std::string(vars.GetString("gl_extensions")).find("GL_NV_fence"), std::string::npos);
    EXPECT_GE(vars.GetInt("gl_maxTextureUnits"), 2);
    EXPECT_GE(vars.GetInt("gl_maxTextureSize"), 1024);

    render->BeginFrame();
    glClearColor(0.25f, 0.5f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // An odd width: tight rows must not run past the buffer.
    std::vector<unsigned char> pixels(7 * 3 * 3);
    // A tight row is 7 * 3 = 21 bytes, 63 in all. With OpenGL's default alignment of 4 each row
    // would start 24 bytes after the last, and the read would end at 24 + 24 + 21 = 69.
    render->ReadPixels(pixels.data(), 10, 10, 7, 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
      // 0.25 * 255 is 63.75 and 0.5 * 255 is 127.5, which may round either way, hence the margin
      // of 1; 1.0 gives exactly 255.
      EXPECT_NEAR(pixels[i], 64, 1);
      EXPECT_NEAR(pixels[i + 1], 128, 1);
      EXPECT_EQ(pixels[i + 2], 255);
    }
    ReportGLErrors();
    render->EndFrame();
    render->Shutdown();
    EXPECT_FALSE(IsGLDriverLoaded());
  }
  EXPECT_FALSE(out.Printed("ReportGLErrors")) << out.text;
  DeleteRender(render);
}

// A video restart that destroys the window before the renderer stops must not touch it.
TEST_F(DisplayTest, StopsAfterTheWindowIsGone) {
  Lumora* render = Create();
  ASSERT_NE(render, nullptr);
  ASSERT_TRUE(render->Init(0)) << out.text;
  SDL_DestroyWindow(window);
  // Keeps TearDown from destroying the window a second time.
  window = nullptr;
  render->BeginFrame();
  render->EndFrame();
  render->Shutdown();
  EXPECT_FALSE(IsGLDriverLoaded());
  EXPECT_TRUE(out.Printed("--- shuting driver\n"));
  DeleteRender(render);
}

// The folder of the running test, whatever the working directory: "/a/b/test" gives "/a/b".
// readlink writes no end mark, so one byte is kept back for it.
std::string ProgramFolder() {
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) {
    return ".";
  }
  path[length] = '\0';
  std::string text = path;
  return text.substr(0, text.rfind('/'));
}

// Takes the third word of each nm line, as in "0000000000001139 T CreateRender", whatever the kind
// of symbol. If nm can't run the set is empty, which fails the comparison below instead of passing
// it.
std::set<std::string> ExportedNames(const std::string& library) {
  std::set<std::string> names;
  std::string command = "nm -D --defined-only '" + library + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return names;
  }
  char line[1024];
  while (fgets(line, sizeof(line), pipe) != nullptr) {
    char address[64], kind[8], name[512];
    if (sscanf(line, "%63s %7s %511s", address, kind, name) == 3) {
      names.insert(name);
    }
  }
  pclose(pipe);
  return names;
}

TEST(LibraryTest, ExportsOnlyItsTwoFunctions) {
  EXPECT_EQ(ExportedNames(ProgramFolder() + "/Lumora.so"),
            (std::set<std::string>{"CreateRender", "DeleteRender"}));
}

// The library as the program loads it: by name, its two functions bound, a renderer made,
// started on the window, stopped and freed.
TEST_F(DisplayTest, LoadedLibraryStartsAndStops) {
  DllHandle library = LoadDll("Lumora");
  ASSERT_NE(library, nullptr) << GetDllError();
  CreateRenderFunc create = nullptr;
  DeleteRenderFunc destroy = nullptr;
  // The lookup writes an untyped address, so the typed function pointers are passed as void**.
  ASSERT_TRUE(GetDllSymbol(reinterpret_cast<void**>(&create), library, "CreateRender"));
  ASSERT_TRUE(GetDllSymbol(reinterpret_cast<void**>(&destroy), library, "DeleteRender"));
  TesIRender* render = nullptr;
  RenderImport import = {&out, &vars, nullptr};
  create(&render, &import);
  ASSERT_NE(render, nullptr);
  EXPECT_EQ(vars.registered.size(), 22u);
  EXPECT_EQ(render->GetType(), TES_MODULE_RENDER);
  EXPECT_EQ(render->GetVersion(), 3);
  ASSERT_TRUE(render->Init(0)) << out.text;
  EXPECT_STRNE(vars.GetString("gl_renderer"), "");
  render->BeginFrame();
  render->EndFrame();
  render->Shutdown();
  // The library's own function frees the renderer, and before FreeDll, since the renderer's code
  // lies in the library.
  destroy(render);
  EXPECT_TRUE(vars.registered.empty());
  // 22 variables registered and the same 22 taken away again make 44 entries.
  EXPECT_EQ(vars.log.size(), 44u);
  EXPECT_FALSE(out.Printed("ReportGLErrors")) << out.text;
  FreeDll(library);
}

}  // namespace
