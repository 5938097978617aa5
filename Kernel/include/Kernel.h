#pragma once

#include "Common/RenderImport.h"
#include "Common/TesIModule.h"
#include "Kernel/include/ModuleRow.h"
#include "Kernel/include/Modules.h"

// Factory and registry of the program's modules. Create builds a module by type number and
// version and stores it in its global; Release frees it and clears the global. Both check
// the order in which modules come and go.
//
// The kernel's own modules have their rows built in. The sound, engine and game modules live
// in the layers above the kernel: they reach the other modules through the globals of
// Kernel/include/Modules.h, so they link the kernel's library and it cannot link them; the
// program shell hands their rows to AddModule. A type without a row is an "Unknown module.".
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

// The one kernel, between Init and Shutdown.
extern Kernel* kernel_instance;

