/*
 * Lends the module globals out and vars to objects owned by one harness, for as long as it lives.
 * Printed text gathers in output.text, where tests search or clear it. Only one harness may exist
 * at a time, since the destructor nulls both globals.
 */
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Common/TesIOutputDev.h"
#include "Common/TesIVarSystem.h"
#include "Common/Variable.h"
#include "Kernel/source/Kernel.h"
#include "Kernel/source/VarSystem.h"

// Keeps everything printed through the output device.
class CaptureOutput final : public TesIOutputDev {
 public:
  int GetVersion() override { return 1; }
  int Init(const char*) override { return 1; }
  int Shutdown() override { return 1; }
  void Print(const char* format, ...) override {
    // Longer output is cut to 2047 characters.
    char line[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    text += line;
  }
  const char* GetLine(int) override { return ""; }
  const char* GetLastLine() override { return nullptr; }

  std::string text;
};

// A real variable system and a capturing output device in the module globals, for one test.
class ModuleHarness {
 public:
  ModuleHarness() {
    // Set before Init, so anything Init prints is captured and then cleared.
    out = &output;
    vars = &varSystem;
    varSystem.Init();
    output.text.clear();
  }
  ~ModuleHarness() {
    // The variables belong to the caller and must still exist here.
    for (Variable* variable : registered) vars->Unregister(variable);
    varSystem.Shutdown();
    vars = nullptr;
    out = nullptr;
  }
  void Register(Variable* variable) {
    vars->Register(variable);
    registered.push_back(variable);
  }

  CaptureOutput output;
  VarSystem varSystem;
  std::vector<Variable*> registered;
};
