#include "Kernel/source/Kernel.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Common/Dll.h"
#include "Common/Report.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesIRender.h"
#include "Kernel/source/CmdSystem.h"
#include "Kernel/source/LuaVM.h"
#include "Kernel/source/OutputDev.h"
#include "Kernel/source/VarSystem.h"
#include "Kernel/source/Win32FileSystem.h"
#include "Kernel/source/Win32Input.h"
#include "Kernel/source/Win32OutputWin.h"
#include "Kernel/source/Win32Timer.h"

Kernel* kernel_instance = nullptr;

TesIFileSystem* fsys = nullptr;
TesIVarSystem* vars = nullptr;
TesIOutputDev* out = nullptr;
TesICmdSystem* cmds = nullptr;
TesITimer* timer = nullptr;
TesIInput* input = nullptr;
TesIRender* render = nullptr;
TesIEngine* engine = nullptr;
TesISound* sound = nullptr;
TesIGame* game = nullptr;
TesIVirtualMachine* vm = nullptr;

namespace {

// Shared by every report of the program; not reentrant.
char reportText[1024];

[[noreturn]] void EndProcess() {
  fputs(reportText, stderr);
  fflush(stderr);
  abort();
}

}  // namespace

void ReportError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(reportText, sizeof(reportText), format, args);
  va_end(args);
  if (out != nullptr) out->Print("%s", reportText);
}

void AssertFailed(const char* expression, const char* file, int line) {
  ReportError("*** Assertion failed: %s / %s / %d\n", expression, file, line);
  EndProcess();
}

void FatalError(const char* file, int line, const char* message) {
  ReportError("*** Error %s/%d: %s\n", file, line, message);
  EndProcess();
}

Kernel::Kernel() : renderLib(nullptr), createRender(nullptr), deleteRender(nullptr) {
  TES_ASSERT(!kernel_instance);
}

Kernel::~Kernel() { TES_ASSERT(kernel_instance==NULL); }

int Kernel::Init() {
  TES_ASSERT(kernel_instance==NULL);
  kernel_instance = this;
  return 1;
}

int Kernel::Shutdown() {
  TES_ASSERT(kernel_instance!=NULL);
  TES_ASSERT(fsys==NULL);
  TES_ASSERT(vars==NULL);
  TES_ASSERT(out==NULL);
  TES_ASSERT(cmds==NULL);
  TES_ASSERT(vm==NULL);
  TES_ASSERT(timer==NULL);
  TES_ASSERT(input==NULL);
  TES_ASSERT(sound==NULL);
  TES_ASSERT(render==NULL);
  TES_ASSERT(engine==NULL);
  TES_ASSERT(game==NULL);
  kernel_instance = nullptr;
  return 1;
}

TesIModule* Kernel::Create(int type, int version) {
  TES_ASSERT(kernel_instance!=NULL);
  if (static_cast<unsigned>(type) >= TES_MODULE_COUNT) TES_FATAL("Unknown module.");

  switch (type) {
    case TES_MODULE_KERNEL:
      TES_FATAL("Cannot create an additional instance of the Kernel.");
    case TES_MODULE_MEMORY:
      TES_FATAL("Memory allocator is not currently implemented.");
    case TES_MODULE_NETWORK:
      TES_FATAL("The network module is not currently implemented.");

    case TES_MODULE_FILESYSTEM:
      TES_ASSERT(fsys==NULL);
      if (version != 1) TES_FATAL("Invalid File System version.");
      fsys = new Win32FileSystem();
      return fsys;

    case TES_MODULE_VARSYSTEM:
      TES_ASSERT(vars==NULL);
      TES_ASSERT(fsys!=NULL);
      if (version != 1) TES_FATAL("Invalid Variable System version.");
      vars = new VarSystem();
      return vars;

    case TES_MODULE_OUTPUTDEV:
      TES_ASSERT(out==NULL);
      TES_ASSERT(fsys!=NULL);
      TES_ASSERT(vars!=NULL);
      if (version == 1) {
        out = new OutputDev();
      } else if (version == 2) {
        out = new Win32OutputWin();
      } else {
        TES_FATAL("Invalid Output Device  version.");
      }
      return out;

    case TES_MODULE_CMDSYSTEM:
      TES_ASSERT(cmds==NULL);
      TES_ASSERT(fsys!=NULL);
      TES_ASSERT(out!=NULL);
      TES_ASSERT(vars!=NULL);
      if (version != 1) TES_FATAL("Invalid Command System version.");
      cmds = new CmdSystem();
      return cmds;

    case TES_MODULE_TIMER:
      TES_ASSERT(timer==NULL);
      TES_ASSERT(out!=NULL);
      if (version != 1) TES_FATAL("Invalid Timer version.");
      timer = new Win32Timer();
      return timer;

    case TES_MODULE_INPUT:
      TES_ASSERT(input==NULL);
      TES_ASSERT(timer!=NULL);
      TES_ASSERT(out!=NULL);
      TES_ASSERT(vars!=NULL);
      if (version != 1) TES_FATAL("Invalid Input version.");
      input = new Win32Input();
      return input;

    case TES_MODULE_VM:
      TES_ASSERT(vm==NULL);
      TES_ASSERT(fsys!=NULL);
      TES_ASSERT(out!=NULL);
      if (version != 1) TES_FATAL("Invalid Virtual Machine version.");
      vm = CreateVirtualMachine();
      return vm;

    case TES_MODULE_RENDER:
      TES_ASSERT(render==NULL);
      TES_ASSERT(timer!=NULL);
      TES_ASSERT(out!=NULL);
      TES_ASSERT(vars!=NULL);
      if (version == 2) return LoadRender("Lumora");
      if (version == 1) return LoadRender("Render");
      TES_FATAL("Invalid Render version\n");

    default:
      TES_FATAL("Unknown module.");
  }
}

TesIModule* Kernel::LoadRender(const char* library) {
  out->Print("--- Loading Render Library\n");
  renderLib = LoadDll(library);
  if (renderLib == nullptr) {
    ReportError("%sError loading %s%s\n", GetDllError(), library, TES_DLL_SUFFIX);
    TES_FATAL("Cannot continue execution without a rendering library.");
  }

  void* createAddress = nullptr;
  void* deleteAddress = nullptr;
  bool bound = GetDllSymbol(&createAddress, renderLib, "CreateRender");
  bound = GetDllSymbol(&deleteAddress, renderLib, "DeleteRender") && bound;
  if (!bound) {
    FreeDll(renderLib);
    renderLib = nullptr;
    TES_FATAL("Coudn't get proc address in Render.dll");
  }
  createRender = reinterpret_cast<CreateRenderFunc>(createAddress);
  deleteRender = reinterpret_cast<DeleteRenderFunc>(deleteAddress);

  RenderImport import = {out, vars, timer};
  createRender(&render, &import);
  if (render == nullptr) {
    FreeDll(renderLib);
    renderLib = nullptr;
    render = nullptr;
    TES_FATAL("Error creating the render!\n");
  }
  return render;
}

void Kernel::Release(TesIModule* module) {
  TES_ASSERT(kernel_instance!=NULL);
  int type = module->GetType();
  if (static_cast<unsigned>(type) >= TES_MODULE_COUNT) TES_FATAL("Unknown module.");

  switch (type) {
    case TES_MODULE_KERNEL:
      TES_FATAL("The kernel cannot release himself.");
    case TES_MODULE_MEMORY:
    case TES_MODULE_NETWORK:
      TES_FATAL("not implemented.");

    case TES_MODULE_FILESYSTEM:
      TES_ASSERT(fsys!=NULL);
      TES_ASSERT(out==NULL);
      TES_ASSERT(vars==NULL);
      TES_ASSERT(cmds==NULL);
      TES_ASSERT(game==NULL);
      delete static_cast<Win32FileSystem*>(module);
      fsys = nullptr;
      return;

    case TES_MODULE_VARSYSTEM:
      TES_ASSERT(vars!=NULL);
      TES_ASSERT(out==NULL);
      TES_ASSERT(cmds==NULL);
      TES_ASSERT(input==NULL);
      TES_ASSERT(render==NULL);
      TES_ASSERT(engine==NULL);
      TES_ASSERT(game==NULL);
      delete static_cast<VarSystem*>(module);
      vars = nullptr;
      return;

    case TES_MODULE_OUTPUTDEV:
      TES_ASSERT(out!=NULL);
      TES_ASSERT(cmds==NULL);
      TES_ASSERT(timer==NULL);
      TES_ASSERT(input==NULL);
      TES_ASSERT(render==NULL);
      TES_ASSERT(engine==NULL);
      // The two devices are told apart by their version.
      if (module->GetVersion() == 1) {
        delete static_cast<OutputDev*>(module);
      } else if (module->GetVersion() == 2) {
        delete static_cast<Win32OutputWin*>(module);
      } else {
        TES_FATAL("Bad version.");
      }
      out = nullptr;
      return;

    case TES_MODULE_CMDSYSTEM:
      TES_ASSERT(cmds!=NULL);
      TES_ASSERT(game==NULL);
      delete static_cast<CmdSystem*>(module);
      cmds = nullptr;
      return;

    case TES_MODULE_TIMER:
      TES_ASSERT(timer!=NULL);
      TES_ASSERT(input==NULL);
      TES_ASSERT(render==NULL);
      TES_ASSERT(engine==NULL);
      TES_ASSERT(game==NULL);
      delete static_cast<Win32Timer*>(module);
      timer = nullptr;
      return;

    case TES_MODULE_INPUT:
      TES_ASSERT(input!=NULL);
      delete static_cast<Win32Input*>(module);
      input = nullptr;
      return;

    case TES_MODULE_VM:
      TES_ASSERT(vm!=NULL);
      DeleteVirtualMachine(static_cast<TesIVirtualMachine*>(module));
      vm = nullptr;
      return;

    case TES_MODULE_RENDER:
      ReleaseRender();
      return;

    default:
      TES_FATAL("Unknown module.");
  }
}

void Kernel::ReleaseRender() {
  TES_ASSERT(render!=NULL);
  TES_ASSERT(engine==NULL);
  TES_ASSERT(game==NULL);
  deleteRender(render);
  render = nullptr;
  FreeDll(renderLib);
  renderLib = nullptr;
}
