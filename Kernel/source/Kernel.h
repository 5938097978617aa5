#pragma once

#include "Common/RenderImport.h"
#include "Common/TesIModule.h"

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

// Factory and registry of the program's modules. Create builds a module by type number and
// version and stores it in its global; Release frees it and clears the global. Both check
// the order in which modules come and go.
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

  // Loads the named renderer library and creates its renderer; Create picks the library by
  // the version asked for.
  TesIModule* LoadRender(const char* library);

  void* renderLib;  // the loaded renderer library, null while none is loaded
  CreateRenderFunc createRender;
  DeleteRenderFunc deleteRender;

 private:
  void ReleaseRender();
};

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
