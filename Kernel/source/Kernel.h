#pragma once

#include "Common/RenderImport.h"
#include "Common/TesIModule.h"

class Kernel;
class TesIFileSystem;
class TesIVarSystem;
class TesIOutputDev;
class TesICmdSystem;
class TesITimer;
class TesIInput;
class TesIRender;
class TesIEngine;
class TesISound;
class TesIGame;
class TesIVirtualMachine;

// One kind of module the kernel builds. Create asserts that the module's global is null and
// that every module in `needs` exists, then calls `create`; Release asserts that the global
// is set and that every module in `goneFirst` is released, then calls `release` and clears
// the global. The lists hold type numbers in the order they are checked and end at the first
// 0 (the kernel itself, which is never listed).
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

// Factory and registry of the program's modules. Create builds a module by type number and
// version and stores it in its global; Release frees it and clears the global. Both check
// the order in which modules come and go.
//
// The kernel's own modules have their rows built in. The sound, engine and game modules live
// in the layers above the kernel: they reach the other modules through the globals below, so
// they link the kernel's library and it cannot link them. Each of those layers defines its
// row (with CreateVersion1 and DeleteVersion1), and the program shell hands it to AddModule
// before creating the module. A type without a row is an "Unknown module.".
class Kernel final : public TesIModule {
 public:
  Kernel();
  ~Kernel();

  int GetType() override { return TES_MODULE_KERNEL; }
  int GetVersion() override { return 1; }
  virtual int Init();
  virtual int Shutdown();
  virtual TesIModule* Create(int type, int version);
  virtual void Release(TesIModule* module);

  Kernel(const Kernel&) = delete;
  Kernel& operator=(const Kernel&) = delete;

  // Adds the row of a module of a layer above the kernel; the row must outlive the kernel.
  void AddModule(const ModuleRow& row);

  // Loads the named renderer library and creates its renderer; Create picks the library by
  // the version asked for.
  TesIModule* LoadRender(const char* library);
  // Deletes the renderer through its library, then frees the library.
  void UnloadRender();

  void* renderLib;  // the loaded renderer library, null while none is loaded
  CreateRenderFunc createRender;
  DeleteRenderFunc deleteRender;

 private:
  // The row of a type; a type without one, or without a module, is fatal.
  const ModuleRow& RowOf(int type, bool creating) const;

  const ModuleRow* rows[TES_MODULE_COUNT];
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

extern Kernel* kernel_instance;

// The program's modules; each is set only by Kernel::Create and cleared only by
// Kernel::Release.
extern TesIFileSystem* fsys;
extern TesIVarSystem* vars;
extern TesIOutputDev* out;
extern TesICmdSystem* cmds;
extern TesITimer* timer;
extern TesIInput* input;
extern TesIRender* render;
extern TesIEngine* engine;
extern TesISound* sound;
extern TesIGame* game;
extern TesIVirtualMachine* vm;
