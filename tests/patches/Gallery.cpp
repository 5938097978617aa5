#include "tests/patches/Gallery.h"

#include <SDL.h>
#include <stdlib.h>

#include <fstream>

#include "Common/TesIEngine.h"
#include "Common/TesIRender.h"
#include "Common/TesIVarSystem.h"
#include "Engine/source/Engine.h"

namespace fs = std::filesystem;

Gallery::~Gallery() { Stop(); }

bool Gallery::Start(const std::map<std::string, std::string>& written, std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return false;
  }
  window = SDL_CreateWindow("gallery", 0, 0, WIDTH, HEIGHT, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (window == nullptr) {
    error = SDL_GetError();
    return false;
  }
  char name[] = "/tmp/tes-gallery-XXXXXX";
  if (mkdtemp(name) == nullptr) {
    error = "no temporary folder";
    return false;
  }
  folder = name;
  for (const auto& file : written) {
    const fs::path path = folder / "base" / file.first;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << file.second;
  }
  previous = fs::current_path();
  fs::current_path(folder);
  kernel.Init();
  kernelStarted = true;
  vars = &variables;
  variables.Init();
  out = &device;
  fsys = &files;
  files.Init();
  files.ReadPacks();
  timer = &clock;
  vars->CreateString("gl_allow_software", "1", 0);
  vars->CreateInt("wnd_handle", static_cast<int>(SDL_GetWindowID(window)), 0);
  vars->CreateInt("r_clear", 1, 0);
  if (kernel.Create(TES_MODULE_RENDER, 2) == nullptr || !render->Init(0)) {
    error = "the renderer did not start: " + device.text;
    return false;
  }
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

void Gallery::Stop() {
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
  if (kernelStarted) {
    timer = nullptr;
    files.Shutdown();
    variables.Shutdown();
    vars = nullptr;
    out = nullptr;
    fsys = nullptr;
    kernel.Shutdown();
    kernelStarted = false;
  }
  if (!previous.empty()) {
    fs::current_path(previous);
    previous.clear();
  }
  if (!folder.empty()) {
    fs::remove_all(folder);
    folder.clear();
  }
  if (window != nullptr) {
    SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
  }
}

bool Gallery::LoadMap(const char* name) {
  if (!api->LoadMap(name)) return false;
  api->LoadShadersAndTextures();
  api->InitWorld();
  return true;
}

void Gallery::Frame(const ViewSetup& view) {
  api->SetView(&view);
  api->DrawWorld();
  api->DrawOverlays();
  render->SetShader(nullptr, 0, 0);  // draws what is queued
  pixels.assign(static_cast<size_t>(WIDTH) * HEIGHT * 3, 0);
  render->ReadPixels(pixels.data(), 0, 0, WIDTH, HEIGHT);
  api->EndFrame();
}

Gallery::Rgb Gallery::At(int x, int y) const {
  const size_t i = (static_cast<size_t>(HEIGHT - 1 - y) * WIDTH + static_cast<size_t>(x)) * 3;
  return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

ViewSetup ViewFrom(Vec3 eye, float yaw, float pitch) {
  ViewSetup view;
  view.x = 0.0f;
  view.y = 0.0f;
  view.width = Gallery::WIDTH;
  view.height = Gallery::HEIGHT;
  view.fov = 90.0f;
  view.aspect = static_cast<float>(Gallery::WIDTH) / Gallery::HEIGHT;
  view.origin = eye;
  view.angles = {pitch, yaw, 0.0f};
  view.ComputeMatrix();
  return view;
}

std::string Tga(int width, int height, const std::function<Gallery::Rgb(int x, int y)>& colour) {
  std::string file(18, '\0');
  file[2] = 2;
  file[12] = static_cast<char>(width & 0xFF);
  file[13] = static_cast<char>(width >> 8);
  file[14] = static_cast<char>(height & 0xFF);
  file[15] = static_cast<char>(height >> 8);
  file[16] = 24;
  // Stored bottom row first.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const Gallery::Rgb c = colour(x, y);
      file += static_cast<char>(c.b);
      file += static_cast<char>(c.g);
      file += static_cast<char>(c.r);
    }
  }
  return file;
}
