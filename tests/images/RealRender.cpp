/*
 * Brings the kernel, variables, output device, file system and renderer up on an SDL window and
 * takes them down again. Start fills the module globals before it creates the timer and the
 * renderer, and gives up at the first failure. Stop then undoes as much as was reached.
 */
#include "tests/images/RealRender.h"

#include "Common/TesIRender.h"
#include "Common/TesITimer.h"
#include "Common/TesIVarSystem.h"

bool RealRender::Start(int width, int height) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return false;
  }
  window = SDL_CreateWindow("images", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (window == nullptr) {
    error = SDL_GetError();
    return false;
  }
  kernel.Init();
  vars = &variables;
  variables.Init();
  out = &device;
  fsys = &files;
  kernel.Create(TES_MODULE_TIMER, 1);
  vars->CreateString("gl_allow_software", "1", 0);
  vars->CreateInt("wnd_handle", static_cast<int>(SDL_GetWindowID(window)), 0);
  vars->CreateFloat("v_width", static_cast<float>(width), 0);
  vars->CreateFloat("v_height", static_cast<float>(height), 0);
  // Set before the renderer is tried, so that Stop also shuts the variables and kernel down when
  // the renderer fails.
  started = true;
  if (kernel.Create(TES_MODULE_RENDER, 2) == nullptr || !render->Init(0)) {
    error = "the renderer did not start:\n" + device.text;
    return false;
  }
  rendering = true;
  return true;
}

void RealRender::Stop() {
  if (started) {
    if (render != nullptr) {
      // A renderer that was created but failed its Init is released without a Shutdown.
      if (rendering) render->Shutdown();
      kernel.Release(render);
    }
    rendering = false;
    if (timer != nullptr) kernel.Release(timer);
    variables.Shutdown();
    vars = nullptr;
    out = nullptr;
    fsys = nullptr;
    kernel.Shutdown();
    started = false;
  }
  if (window != nullptr) SDL_DestroyWindow(window);
  window = nullptr;
  SDL_Quit();
}
