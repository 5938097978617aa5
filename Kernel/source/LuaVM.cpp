/*
 * Runs Lua scripts through one shared interpreter and gives them a few functions for printing,
 * timing and error reports. Init opens the interpreter, publishes the functions, runs the boot
 * script and calls BOOT; DoFile loads a script through the file system, runs it and reports a
 * failure by its kind.
 */
#include "Kernel/source/LuaVM.h"

#include <cstdint>
#include <string>

#include "Common/Report.h"
#include "Common/TesIFileSystem.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesITimer.h"
#include "Kernel/include/Modules.h"

LuaAdapter luaState;

namespace {

const char kBootScript[] = "Procs/Main.lua";

// The return value is the number of results left for the script: 0 here, 1 in the functions that
// push a number.
int Out(ScriptState* state) {
  std::string text;
  if (out != nullptr && LuaAdapter::ToText(state, 1, &text)) out->Print("%s", text.c_str());
  return 0;
}

int Time(ScriptState* state) {
  LuaAdapter::PushNumber(state, timer != nullptr ? timer->GetTime() : 0.0);
  return 1;
}

int Frame(ScriptState* state) {
  const int64_t count = timer != nullptr ? timer->GetFrameCount() : 0;
  // Keeps the low 32 bits as a signed number, so a count of 2147483648 reaches the script as
  // -2147483648.
  LuaAdapter::PushNumber(state, static_cast<int32_t>(static_cast<uint32_t>(count)));
  return 1;
}

int FrameTime(ScriptState* state) {
  LuaAdapter::PushNumber(state, timer != nullptr ? timer->GetFrameTime() : 0.0);
  return 1;
}

int Error(ScriptState* state) {
  std::string text;
  if (LuaAdapter::ToText(state, 1, &text)) ReportError("*** LUA ERROR: %s\n", text.c_str());
  return 0;
}

void ReportFailure(LuaResult result, const char* name) {
  switch (result) {
    case LuaResult::Ok: break;
    case LuaResult::Runtime: ReportError("*** LUA: Error while running the chunk in file %s\n", name); break;
    case LuaResult::Syntax: ReportError("*** LUA: Syntax error during pre-compilation in file %s\n", name); break;
    case LuaResult::Memory: ReportError("*** LUA: Memory allocation error in file %s\n", name); break;
    case LuaResult::File: ReportError("*** LUA: Error opening the file %s\n", name); break;
    case LuaResult::Other: ReportError("*** LUA: Unknown error in %s\n", name); break;
  }
}

}  // namespace

int LuaVM::Init() {
  ReportError("--- Starting %s  %s\n", LuaAdapter::VersionText(), LuaAdapter::NoticeText());
  if (!luaState.Open()) TES_FATAL("Cannot create the script interpreter.");
  luaState.Register("out", Out);
  luaState.Register("time", Time);
  luaState.Register("frame", Frame);
  luaState.Register("frametime", FrameTime);
  luaState.Register("error", Error);
  // The functions are registered first so that the boot script can use them while it loads. BOOT
  // is called afterwards, whatever DoFile returned.
  DoFile(kBootScript);
  luaState.CallGlobal("BOOT");
  return 1;
}

int LuaVM::Shutdown() {
  luaState.Close();
  return 1;
}

bool LuaVM::DoFile(const char* name) {
  if (name == nullptr) {
    ReportError("*** LUA: File %s not found\n", "(null)");
    return false;
  }
  FileData* file = fsys->OpenFile(name, true);
  if (file == nullptr) {
    ReportError("*** LUA: File %s not found\n", name);
    return false;
  }
  const LuaResult result =
      luaState.DoBuffer(reinterpret_cast<const char*>(file->data), file->size, name);
  // DoBuffer reads from the file's data, so the file is closed only now; keeping the result in a
  // variable closes it after a failed run too.
  fsys->CloseFile(file);
  ReportFailure(result, name);
  return result == LuaResult::Ok;
}

TesIVirtualMachine* CreateVirtualMachine() { return new LuaVM; }

void DeleteVirtualMachine(TesIVirtualMachine* machine) { delete static_cast<LuaVM*>(machine); }
