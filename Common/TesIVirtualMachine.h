#pragma once

#include "Common/TesIModule.h"

// The script host: one interpreter state for the whole program, the engine's functions
// published to scripts, and script files run on request through the file system.
class TesIVirtualMachine : public TesIModule {
 public:
  int GetType() override { return TES_MODULE_VM; }
  int GetVersion() override = 0;
  // Opens the state, publishes the globals, runs "Procs/Main.lua" and its BOOT; returns 1.
  virtual int Init() = 0;
  // Closes the state.
  virtual int Shutdown() = 0;
  // Runs a script file; true when it ran without error. Errors are reported.
  virtual bool DoFile(const char* name) = 0;

 protected:
  ~TesIVirtualMachine() = default;
};
