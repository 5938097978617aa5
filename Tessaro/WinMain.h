#pragma once

#include <string>

#include "Common/Variable.h"

class Kernel;
class SplashDialog;
class Win32Window;
struct ModuleRow;

// The start-up variables, registered first thing after the variable system starts.
extern Variable sys_instance;
extern Variable developer;
extern Variable renderModule;

// The program's life: brings the modules up through the kernel in their fixed order, runs the
// message loop with one frame whenever no message waits, restarts the video when a frame asks
// for it, and takes everything down in order.
//
// The layers above the kernel (engine, game and, once it exists, the sound layer) come in as
// kernel rows; without a sound row the program runs silent, and the sound layer's steps are
// left out.
class WinMain {
 public:
  // rows: the layers' rows, rowCount of them; they must outlive the kernel.
  WinMain(Kernel& kernel, Win32Window& window, SplashDialog& splash, const ModuleRow* const* rows,
          int rowCount);

  // Start-up, the main loop until it ends, shutdown; 0, or 1 when the loop ended because the
  // display connection was lost. commandLine runs as console text once every module is up.
  int Run(const char* commandLine);

  void StartUp(const char* commandLine);
  // Until the quit message, a frame that returns 0, or the loss of the display.
  void MainLoop();
  // One pass of the loop: a waiting message, else a frame. False when the loop ends.
  bool RunOnce();
  // Rebuilds the window and the modules that draw into it, for a frame that returned 2.
  void VideoRestart();
  void ShutDown();

  WinMain(const WinMain&) = delete;
  WinMain& operator=(const WinMain&) = delete;

 private:
  void CreateKernelModules();
  void InitKernelModules();
  void CreateLayers();
  void InitWindowModules();
  void RestartWindow();
  void ReleaseLayers();
  void ReleaseKernelModules();
  bool HasRow(int type) const;
  bool DisplayGone();

  Kernel& kernel;
  Win32Window& window;
  SplashDialog& splash;
  const ModuleRow* const* rows;
  int rowCount;
  bool silent;       // no sound layer
  bool displayLost;  // the loop ended on the loss of the display
};

// The words of a command line joined by blanks into one text, as the console reads it; a word
// that holds a blank or a control character is quoted so that it stays one word.
std::string JoinCommandLine(int argc, const char* const* argv);
