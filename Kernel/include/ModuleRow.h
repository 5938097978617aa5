#pragma once

#include "Common/TesIModule.h"
#include "Kernel/include/Modules.h"

class Kernel;

// One kind of module the kernel builds. Create asserts that the module's global is null and
// that every module in `needs` exists, then calls `create`; Release asserts that the global
// is set and that every module in `goneFirst` is released, then calls `release` and clears
// the global. The lists hold type numbers in the order they are checked and end at the first
// 0 (the kernel itself, which is never listed).
//
// The sound, engine and game modules live in the layers above the kernel: each of those
// layers defines its row (with CreateVersion1 and DeleteVersion1), and the program shell hands
// it to Kernel::AddModule before creating the module. A row's create stores the module in its
// global of Kernel/include/Modules.h.
struct ModuleRow {
  int type;
  int needs[8];
  // Builds the module and stores it in its global; null for a version it does not build.
  TesIModule* (*create)(Kernel& kernel, int version);
  const char* badVersion;  // the fatal text when create gives null
  int goneFirst[8];
  // Frees the module; false ("Bad version.") when it cannot tell what the module is.
  bool (*release)(Kernel& kernel, TesIModule* module);
};

// A row's create for a module of version 1 made by its creation function.
template <auto& global, auto create>
TesIModule* CreateVersion1(Kernel&, int version) {
  if (version != 1) return nullptr;
  global = create();
  return global;
}

template <class>
struct DeletedType;
template <class Module>
struct DeletedType<void (*)(Module*)> {
  using type = Module;
};

// A row's release for a module freed by its deletion function when it is of version 1.
template <auto destroy>
bool DeleteVersion1(Kernel&, TesIModule* module) {
  if (module->GetVersion() != 1) return false;
  destroy(static_cast<typename DeletedType<decltype(destroy)>::type*>(module));
  return true;
}
