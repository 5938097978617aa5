#include "Tessaro/WinMain.h"

#include <cstdio>

#include "Common/Report.h"
#include "Common/TesICmdSystem.h"
#include "Common/TesIEngine.h"
#include "Common/TesIFileSystem.h"
#include "Common/TesIGame.h"
#include "Common/TesIInput.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesIRender.h"
#include "Common/TesISound.h"
#include "Common/TesITimer.h"
#include "Common/TesIVarSystem.h"
#include "Common/TesIVirtualMachine.h"
#include "Kernel/include/Kernel.h"
#include "Platform/CaselessPath.h"
#include "Platform/DisplayConnection.h"
#include "Platform/SdlWindow.h"
#include "Tessaro/DisplayVariables.h"
#include "Tessaro/SplashDialog.h"
#include "Tessaro/Win32Window.h"

// There is no instance handle on Linux; the window and input code read this one by name.
Variable sys_instance("sys_instance", 0, TES_VAR_READONLY, true);
Variable developer("developer", 0, 0, true);
Variable renderModule("renderModule", "render", 0, true);

namespace {

const int kInstance = 1;
const char kPlatform[] = "x86_64/linux";
const char kDisplayLost[] = "*** The connection to the display was lost; the program ends\n";

// The renderer library of this system answers version 2; any other name asks for version 1.
int RenderVersion() { return CompareCaseless(renderModule.string, "Lumora") == 0 ? 2 : 1; }

void InitRender() {
  if (!render->Init(vars->GetInt("wnd_handle"))) TES_FATAL("Error Initializing Render\n");
}

// The engine and the game go on as if started when their Init fails, and would fail later
// far from the cause; the program ends here instead.
void InitEngineAndGame() {
  if (!engine->Init()) TES_FATAL("Error Initializing Engine\n");
  if (!game->Init()) TES_FATAL("Error Initializing Game\n");
}

bool NeedsQuotes(const char* word) {
  if (*word == '\0') return true;
  for (const char* c = word; *c != '\0'; ++c) {
    if (static_cast<unsigned char>(*c) <= 32) return true;
  }
  return false;
}

}  // namespace

WinMain::WinMain(Kernel& kernel, Win32Window& window, SplashDialog& splash,
                 const ModuleRow* const* rows, int rowCount)
    : kernel(kernel),
      window(window),
      splash(splash),
      rows(rows),
      rowCount(rowCount),
      silent(true),
      displayLost(false) {}

int WinMain::Run(const char* commandLine) {
  StartUp(commandLine);
  MainLoop();
  ShutDown();
  return displayLost ? 1 : 0;
}

bool WinMain::HasRow(int type) const {
  for (int i = 0; i < rowCount; ++i) {
    if (rows[i]->type == type) return true;
  }
  return false;
}

void WinMain::StartUp(const char* commandLine) {
  sys_instance.SetInt(kInstance);
  splash.Show(kInstance, true);
  kernel.Init();
  for (int i = 0; i < rowCount; ++i) kernel.AddModule(*rows[i]);
  silent = !HasRow(TES_MODULE_SOUND);

  CreateKernelModules();
  InitKernelModules();
  CreateLayers();

  if (!silent) sound->Init();
  RegisterDisplayVariables();
  if (!window.Create()) TES_FATAL("Error Creating Window\n");
  timer->Init();
  input->Init();
  InitWindowModules();

  cmds->ExecString(commandLine);
  splash.Close();
  window.Show();
  out->Print("Entering game loop:\n\n");
}

void WinMain::CreateKernelModules() {
  kernel.Create(TES_MODULE_FILESYSTEM, 1);
  kernel.Create(TES_MODULE_VARSYSTEM, 1);
  kernel.Create(TES_MODULE_OUTPUTDEV, 1);
  kernel.Create(TES_MODULE_CMDSYSTEM, 1);
  kernel.Create(TES_MODULE_VM, 1);
}

void WinMain::InitKernelModules() {
  fsys->Init();
  vars->Init();
  vars->Register(&sys_instance);
  vars->Register(&developer);
  vars->Register(&renderModule);
  out->Init("console.log");
  out->Print("%s %s - %s - %s - %s\n", TES_PROGRAM_TITLE, "", kPlatform, __DATE__, __TIME__);
  cmds->Init();
  vm->Init();
  fsys->ReadPacks();
  cmds->ExecFile("default.cmd");
}

// The game is asked for at version 1 whatever developer says: no other version exists, and
// asking for one would end the program.
void WinMain::CreateLayers() {
  kernel.Create(TES_MODULE_TIMER, 1);
  kernel.Create(TES_MODULE_INPUT, 1);
  kernel.Create(TES_MODULE_RENDER, RenderVersion());
  kernel.Create(TES_MODULE_ENGINE, 1);
  if (!silent) kernel.Create(TES_MODULE_SOUND, 1);
  kernel.Create(TES_MODULE_GAME, 1);
}

// The renderer on the current window, then the engine and the game over it.
void WinMain::InitWindowModules() {
  InitRender();
  InitEngineAndGame();
  engine->LoadShadersAndTextures();
}

void WinMain::MainLoop() {
  while (RunOnce()) {
  }
}

bool WinMain::RunOnce() {
  PlatformMessage message;
  const bool waiting = PeekPlatformMessage(&message);
  // Reading the messages is what most often finds the display gone; no frame follows.
  if (DisplayGone()) return false;
  if (waiting) {
    if (IsQuitMessage(message)) return false;
    DispatchPlatformMessage(message);
    return true;
  }
  timer->Update();
  input->Update();
  int result = game->Frame();
  if (result == 0) return false;
  if (result == 2 && !DisplayGone()) VideoRestart();
  return true;
}

// A lost display never comes back: the program ends as on the quit message, and says why.
bool WinMain::DisplayGone() {
  if (!displayLost && DisplayConnectionLost()) {
    displayLost = true;
    LeaveLostDisplay();
    out->Print(kDisplayLost);
    fputs(kDisplayLost, stderr);
  }
  return displayLost;
}

// The timer and the sound layer keep running; the display variables stay registered.
void WinMain::VideoRestart() {
  game->Shutdown();
  engine->Shutdown();
  render->Shutdown();
  input->Shutdown();
  RestartWindow();
  input->Init();
  InitWindowModules();
  window.Show();
}

void WinMain::RestartWindow() {
  window.Destroy();
  if (!window.Create()) TES_FATAL("Error Creating Window\n");
}

void WinMain::ShutDown() {
  game->Shutdown();
  if (!silent) sound->Shutdown();
  engine->Shutdown();
  render->Shutdown();
  input->Shutdown();
  timer->Shutdown();
  window.Destroy();
  ReleaseLayers();

  vm->Shutdown();
  cmds->Shutdown();
  out->Shutdown();
  vars->Shutdown();
  fsys->Shutdown();
  ReleaseKernelModules();
  kernel.Shutdown();
}

void WinMain::ReleaseLayers() {
  kernel.Release(game);
  if (!silent) kernel.Release(sound);
  kernel.Release(engine);
  kernel.Release(render);
  kernel.Release(input);
  kernel.Release(timer);
}

void WinMain::ReleaseKernelModules() {
  kernel.Release(vm);
  kernel.Release(cmds);
  kernel.Release(out);
  kernel.Release(vars);
  kernel.Release(fsys);
}

std::string JoinCommandLine(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    bool quoted = NeedsQuotes(argv[i]);
    if (quoted) text += '"';
    text += argv[i];
    if (quoted) text += '"';
  }
  return text;
}
