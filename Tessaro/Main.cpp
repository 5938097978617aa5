// The program's entry: the kernel, the main window and the splash exist before it runs; it
// hands the kernel the rows of the layers above it and runs the program on its command line.
#include <string>

#include "Engine/source/Engine.h"
#include "Game/source/Game.h"
#include "Kernel/include/Kernel.h"
#include "Sound/source/Sound.h"
#include "Tessaro/SplashDialog.h"
#include "Tessaro/Win32Window.h"
#include "Tessaro/WinMain.h"

namespace {

Kernel programKernel;
Win32Window mainWindow;
SplashDialog splashDialog;

const ModuleRow* const kLayerRows[] = {&engineModuleRow, &soundModuleRow, &gameModuleRow};

}  // namespace

int main(int argc, char** argv) {
  std::string commandLine = JoinCommandLine(argc, argv);
  WinMain program(programKernel, mainWindow, splashDialog, kLayerRows,
                  static_cast<int>(sizeof(kLayerRows) / sizeof(kLayerRows[0])));
  return program.Run(commandLine.c_str());
}
