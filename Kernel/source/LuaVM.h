#pragma once

#include "Common/TesIVirtualMachine.h"
#include "Kernel/include/LuaState.h"

// The script host over Lua: publishes out, time, frame, frametime and error, runs the boot
// script and then script files on request.
class LuaVM final : public TesIVirtualMachine {
 public:
  int GetVersion() override { return 1; }
  int Init() override;
  int Shutdown() override;
  bool DoFile(const char* name) override;
};

TesIVirtualMachine* CreateVirtualMachine();
void DeleteVirtualMachine(TesIVirtualMachine* machine);
