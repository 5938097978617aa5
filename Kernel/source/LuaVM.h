#pragma once

#include "Common/TesIVirtualMachine.h"
#include "Platform/LuaAdapter.h"

// The script host over Lua: publishes out, time, frame, frametime and error, runs the boot
// script and then script files on request.
class LuaVM final : public TesIVirtualMachine {
 public:
  int GetVersion() override { return 1; }
  int Init() override;
  int Shutdown() override;
  bool DoFile(const char* name) override;
};

// The program's one interpreter state, open between LuaVM::Init and LuaVM::Shutdown. The
// model loader runs its scripts through DoFile and then reads their tables here.
extern LuaAdapter luaState;

TesIVirtualMachine* CreateVirtualMachine();
void DeleteVirtualMachine(TesIVirtualMachine* machine);
