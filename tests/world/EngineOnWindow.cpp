/*
 * Brings up a window, the kernel, the variables, a timer, the renderer and the engine in that
 * order, and takes them down in reverse. Start may fail halfway: once the kernel runs it leaves
 * what it has made in place, and the flags and pointers tell Stop, which the destructor also
 * calls, how far it got. Between the two, a map is loaded and frames are drawn through the
 * engine's interface, with pixels read back from the renderer on request.
 */
#include "tests/world/EngineOnWindow.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include "Common/TesIRender.h"
#include "Common/TesIVarSystem.h"

EngineOnWindow::~EngineOnWindow() { Stop(); }

bool EngineOnWindow::Start(TesIFileSystem* files, std::string& error, TesITimer* clock) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return false;
  }
  window = SDL_CreateWindow("world", 0, 0, WIDTH, HEIGHT, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (window == nullptr) {
    error = SDL_GetError();
    // Stop calls SDL_Quit only when there is a window, so this path has to do it itself.
    SDL_Quit();
    return false;
  }
  kernel.Init();
  kernelStarted = true;
  vars = &variables;
  variables.Init();
  out = &device;
  fsys = files;
  // Remembered so that Stop releases a timer the kernel made but merely lets go of the caller's.
  ownClock = clock == nullptr;
  if (ownClock) {
    kernel.Create(TES_MODULE_TIMER, 1);
  } else {
    timer = clock;
  }
  vars->CreateString("gl_allow_software", "1", 0);
  vars->CreateInt("wnd_handle", static_cast<int>(SDL_GetWindowID(window)), 0);
  vars->CreateInt("r_clear", 1, 0);
  if (kernel.Create(TES_MODULE_RENDER, 2) == nullptr || !render->Init(0)) {
    error = "the renderer did not start: " + device.text;
    return false;
  }
  // Set only after Init succeeds, so that Stop releases a renderer that failed to start without
  // shutting it down.
  rendering = true;
  kernel.AddModule(engineModuleRow);
  api = static_cast<TesIEngine*>(kernel.Create(TES_MODULE_ENGINE, 1));
  made = static_cast<Engine*>(api);
  if (api == nullptr || !api->Init()) {
    error = "the engine did not start";
    return false;
  }
  return true;
}

void EngineOnWindow::Stop() {
  if (made != nullptr) {
    if (made->IsInitialised()) api->Shutdown();
    kernel.Release(engine);
    made = nullptr;
    api = nullptr;
  }
  if (render != nullptr) {
    if (rendering) render->Shutdown();
    kernel.Release(render);
    rendering = false;
  }
  if (timer != nullptr && ownClock) kernel.Release(timer);
  timer = nullptr;
  if (kernelStarted) {
    variables.Shutdown();
    vars = nullptr;
    out = nullptr;
    fsys = nullptr;
    kernel.Shutdown();
    kernelStarted = false;
  }
  if (window != nullptr) {
    SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
  }
}

bool EngineOnWindow::LoadMap(const char* name) {
  if (!api->LoadMap(name)) return false;
  api->LoadShadersAndTextures();
  api->InitWorld();
  return true;
}

void EngineOnWindow::Frame(const ViewSetup& view, std::vector<uint8_t>* pixels) {
  api->SetView(&view);
  api->DrawWorld();
  api->DrawOverlays();
  if (pixels != nullptr) {
    render->SetShader(nullptr, 0, 0);  // draws what is queued
    // Three bytes a pixel, 640 * 480 * 3 = 921600 in all; whatever the caller's vector held is
    // replaced.
    pixels->assign(static_cast<size_t>(WIDTH) * HEIGHT * 3, 0);
    render->ReadPixels(pixels->data(), 0, 0, WIDTH, HEIGHT);
  }
  api->EndFrame();
}

// Straight through GL, in the renderer's context: the scissor box of the last view would
// limit the clear, and the renderer's own clear colour is black.
void EngineOnWindow::ClearColour(const Rgb& colour) {
  using Enable = void (*)(GLenum);
  using ClearColor = void (*)(GLclampf, GLclampf, GLclampf, GLclampf);
  using Clear = void (*)(GLbitfield);
  // The GL functions are looked up at run time, which needs the renderer's context to be current.
  const auto disable = reinterpret_cast<Enable>(SDL_GL_GetProcAddress("glDisable"));
  const auto enable = reinterpret_cast<Enable>(SDL_GL_GetProcAddress("glEnable"));
  const auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
  const auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
  disable(GL_SCISSOR_TEST);
  clearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
  clear(GL_COLOR_BUFFER_BIT);
  clearColor(0.0f, 0.0f, 0.0f, 0.0f);
  enable(GL_SCISSOR_TEST);
}

EngineOnWindow::Rgb EngineOnWindow::At(const std::vector<uint8_t>& pixels, int x, int y) {
  // Rows are stored bottom first: the top left pixel (0, 0) is in row 479, at byte 479 * 640 * 3 =
  // 919680. x must be 0 to 639 and y 0 to 479.
  const size_t i = (static_cast<size_t>(HEIGHT - 1 - y) * WIDTH + static_cast<size_t>(x)) * 3;
  return {pixels[i], pixels[i + 1], pixels[i + 2]};
}
