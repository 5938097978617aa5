#pragma once

// Type numbers of the modules the kernel creates; the value a module's GetType returns.
enum ModuleType {
  TES_MODULE_KERNEL = 0,
  TES_MODULE_MEMORY = 1,
  TES_MODULE_FILESYSTEM = 2,
  TES_MODULE_OUTPUTDEV = 3,
  TES_MODULE_VARSYSTEM = 4,
  TES_MODULE_CMDSYSTEM = 5,
  TES_MODULE_TIMER = 6,
  TES_MODULE_INPUT = 7,
  TES_MODULE_SOUND = 8,
  TES_MODULE_RENDER = 9,
  TES_MODULE_ENGINE = 10,
  TES_MODULE_NETWORK = 11,
  TES_MODULE_GAME = 12,
  TES_MODULE_VM = 13,
  TES_MODULE_COUNT = 14,
};

// Root interface of the kernel, its modules, the engine, the game, the sound layer and the
// renderer. Objects are deleted through their concrete type, never through this interface.
class TesIModule {
 public:
  virtual int GetType() = 0;
  virtual int GetVersion() = 0;

 protected:
  ~TesIModule() = default;
};
