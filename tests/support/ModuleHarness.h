#pragma once

#include <vector>

#include "Common/TesIVarSystem.h"
#include "Common/Variable.h"
#include "Kernel/include/Kernel.h"
#include "Kernel/source/VarSystem.h"
#include "tests/support/CaptureOutput.h"

// A real variable system and a capturing output device in the module globals, for one test.
class ModuleHarness {
 public:
  ModuleHarness() {
    out = &output;
    vars = &varSystem;
    varSystem.Init();
    output.text.clear();
  }
  ~ModuleHarness() {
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
