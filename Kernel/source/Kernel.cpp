/*
 * Defines the program's module globals and error reports, and builds and frees modules from a
 * table with one row per type. Create finds the row, asserts that the module's global is empty and
 * its needs are set, then lets the row's function build the module and store it. Release makes the
 * opposite checks, frees the module and clears the global last. Init must register the kernel
 * before either call, and Shutdown expects the modules to be gone. A failed check prints its text
 * and aborts the process.
 */
#include "Kernel/include/Kernel.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Common/Dll.h"
#include "Common/Report.h"
#include "Common/TesIGame.h"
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

// Relies on ReportError having just filled reportText. The text goes to stderr as well, so it is
// seen even when there is no output device, and the flush comes first because abort need not flush
// streams.
[[noreturn]] void EndProcess() {
  fputs(reportText, stderr);
  fflush(stderr);
  abort();
}

}  // namespace

// Text beyond 1023 characters is cut. The finished text is printed through "%s", so a percent sign
// in it is not read as a format again.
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

namespace {

// A module global as the kernel's checks see it.
struct ModuleGlobal {
  int type;
  const char* name;  // as the order assertions print it
  bool (*isSet)();
  void (*clear)();
};

// The global is a template argument, so each one gets its own plain function whose address fits
// the pointers in ModuleGlobal.
template <auto& global>
bool IsSet() {
  return global != nullptr;
}

template <auto& global>
void Clear() {
  global = nullptr;
}

template <auto& global>
constexpr ModuleGlobal Global(int type, const char* name) {
  return {type, name, IsSet<global>, Clear<global>};
}

// Sound, engine and game are listed although their rows arrive through AddModule, because Create
// and Release look up the global of whatever type they handle.
const ModuleGlobal kGlobals[] = {
    Global<fsys>(TES_MODULE_FILESYSTEM, "fsys"), Global<vars>(TES_MODULE_VARSYSTEM, "vars"),
    Global<out>(TES_MODULE_OUTPUTDEV, "out"),    Global<cmds>(TES_MODULE_CMDSYSTEM, "cmds"),
    Global<timer>(TES_MODULE_TIMER, "timer"),    Global<input>(TES_MODULE_INPUT, "input"),
    Global<sound>(TES_MODULE_SOUND, "sound"),    Global<render>(TES_MODULE_RENDER, "render"),
    Global<engine>(TES_MODULE_ENGINE, "engine"), Global<game>(TES_MODULE_GAME, "game"),
    Global<vm>(TES_MODULE_VM, "vm"),
};

const ModuleGlobal& GlobalOf(int type) {
  for (const ModuleGlobal& global : kGlobals) {
    if (global.type == type) return global;
  }
  TES_FATAL("Unknown module.");
}

// Fails the assertion "<global>!=NULL" (or "<global>==NULL") unless the global of the type
// is set (or not).
void AssertGlobal(int type, bool set) {
  const ModuleGlobal& global = GlobalOf(type);
  if (global.isSet() == set) return;
  // With out missing and set true this gives "out!=NULL"; with out still present and set false,
  // "out==NULL".
  char expression[32];
  snprintf(expression, sizeof(expression), "%s%sNULL", global.name, set ? "!=" : "==");
  AssertFailed(expression, __FILE__, __LINE__);
}

// The same for each type of a row's list, up to its first 0.
void AssertGlobals(const int (&types)[8], bool set) {
  // Lists shorter than eight are filled up with zeros by their initializer, which is what ends
  // them; a full list would end with the array.
  for (int type : types) {
    if (type == 0) return;
    AssertGlobal(type, set);
  }
}

// Types that have no module, and what Create and Release say of them.
struct Refusal {
  int type;
  const char* create;
  const char* release;
};

const Refusal kRefusals[] = {
    {TES_MODULE_KERNEL, "Cannot create an additional instance of the Kernel.",
     "The kernel cannot release himself."},
    {TES_MODULE_MEMORY, "Memory allocator is not currently implemented.", "not implemented."},
    {TES_MODULE_NETWORK, "The network module is not currently implemented.", "not implemented."},
};

const Refusal* FindRefusal(int type) {
  for (const Refusal& refusal : kRefusals) {
    if (refusal.type == type) return &refusal;
  }
  return nullptr;
}

// Only constructs the module; calling its Init is left to the caller. A wrong version returns
// before the global is touched.
template <class Module, auto& global>
TesIModule* NewVersion1(Kernel&, int version) {
  if (version != 1) return nullptr;
  global = new Module();
  return global;
}

template <class Module>
bool DeleteAs(Kernel&, TesIModule* module) {
  delete static_cast<Module*>(module);
  return true;
}

// The input module's events go to the game, while there is one.
class GameEvents final : public InputEventReceiver {
 public:
  void OnInputEvent(InputEvent* event) override {
    if (game != nullptr) game->OnInputEvent(event);
  }
};

// A static object, so the pointer given to Win32Input stays valid while the program runs. The game
// global is read anew at each event, so the input module can be created while there is no game.
GameEvents gameEvents;

TesIModule* NewInput(Kernel&, int version) {
  if (version != 1) return nullptr;
  input = new Win32Input(&gameEvents);
  return input;
}

TesIModule* NewOutputDev(Kernel&, int version) {
  if (version == 1) {
    out = new OutputDev();
  } else if (version == 2) {
    out = new Win32OutputWin();
  }
  // For an unknown version out is still null, as Create asserted before the call, so Create
  // reports the bad version.
  return out;
}

// The two devices are told apart by their version.
bool DeleteOutputDev(Kernel&, TesIModule* module) {
  if (module->GetVersion() == 1) {
    delete static_cast<OutputDev*>(module);
  } else if (module->GetVersion() == 2) {
    delete static_cast<Win32OutputWin*>(module);
  } else {
    return false;
  }
  return true;
}

bool DeleteMachine(Kernel&, TesIModule* module) {
  DeleteVirtualMachine(static_cast<TesIVirtualMachine*>(module));
  return true;
}

TesIModule* LoadRenderOfVersion(Kernel& kernel, int version) {
  if (version == 2) return kernel.LoadRender("Lumora");
  if (version == 1) return kernel.LoadRender("Render");
  return nullptr;
}

bool ReleaseRender(Kernel& kernel, TesIModule*) {
  kernel.UnloadRender();
  return true;
}

enum : int {
  FSYS = TES_MODULE_FILESYSTEM,
  OUT = TES_MODULE_OUTPUTDEV,
  VARS = TES_MODULE_VARSYSTEM,
  CMDS = TES_MODULE_CMDSYSTEM,
  TIMER = TES_MODULE_TIMER,
  INPUT = TES_MODULE_INPUT,
  RENDER = TES_MODULE_RENDER,
  ENGINE = TES_MODULE_ENGINE,
  GAME = TES_MODULE_GAME,
  VM = TES_MODULE_VM,
};

// type, needs, create, wrong version, must be released first, release
const ModuleRow kKernelRows[] = {
    {FSYS, {}, NewVersion1<Win32FileSystem, fsys>, "Invalid File System version.",
     {OUT, VARS, CMDS, GAME}, DeleteAs<Win32FileSystem>},
    {VARS, {FSYS}, NewVersion1<VarSystem, vars>, "Invalid Variable System version.",
     {OUT, CMDS, INPUT, RENDER, ENGINE, GAME}, DeleteAs<VarSystem>},
    {OUT, {FSYS, VARS}, NewOutputDev, "Invalid Output Device  version.",
     {CMDS, TIMER, INPUT, RENDER, ENGINE}, DeleteOutputDev},
    {CMDS, {FSYS, OUT, VARS}, NewVersion1<CmdSystem, cmds>, "Invalid Command System version.",
     {GAME}, DeleteAs<CmdSystem>},
    {VM, {FSYS, OUT}, CreateVersion1<vm, CreateVirtualMachine>, "Invalid Virtual Machine version.",
     {}, DeleteMachine},
    {TIMER, {OUT}, NewVersion1<Win32Timer, timer>, "Invalid Timer version.",
     {INPUT, RENDER, ENGINE, GAME}, DeleteAs<Win32Timer>},
    {INPUT, {TIMER, OUT, VARS}, NewInput, "Invalid Input version.",
     {}, DeleteAs<Win32Input>},
    {RENDER, {TIMER, OUT, VARS}, LoadRenderOfVersion, "Invalid Render version\n",
     {ENGINE, GAME}, ReleaseRender},
};

}  // namespace

// rows() sets every slot to null, which is how RowOf recognizes a type without a row. The kernel
// is not registered here but in Init.
Kernel::Kernel() : renderLib(nullptr), createRender(nullptr), deleteRender(nullptr), rows() {
  TES_ASSERT(!kernel_instance);
  for (const ModuleRow& row : kKernelRows) rows[row.type] = &row;
}

Kernel::~Kernel() { TES_ASSERT(kernel_instance==NULL); }

int Kernel::Init() {
  TES_ASSERT(kernel_instance==NULL);
  kernel_instance = this;
  return 1;
}

// Releases nothing itself: the caller must have released the modules first, and the first one left
// over fails its assertion by name.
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

void Kernel::AddModule(const ModuleRow& row) {
  // The cast turns a negative type into a huge number, so one comparison covers both ends of the
  // range.
  TES_ASSERT(static_cast<unsigned>(row.type) < TES_MODULE_COUNT);
  TES_ASSERT(rows[row.type] == nullptr && FindRefusal(row.type) == nullptr);
  rows[row.type] = &row;
}

// The empty-global check allows one instance of a type at a time. Needs are then checked in row
// order: for the input module timer, out, vars, so with no timer the failure reads "timer!=NULL".
TesIModule* Kernel::Create(int type, int version) {
  TES_ASSERT(kernel_instance!=NULL);
  const ModuleRow& row = RowOf(type, true);
  AssertGlobal(type, false);
  AssertGlobals(row.needs, true);
  TesIModule* made = row.create(*this, version);
  if (made == nullptr) TES_FATAL(row.badVersion);
  return made;
}

void Kernel::Release(TesIModule* module) {
  TES_ASSERT(kernel_instance!=NULL);
  // Read before row.release frees the module, because the type is needed again to clear the
  // global.
  int type = module->GetType();
  const ModuleRow& row = RowOf(type, false);
  AssertGlobal(type, true);
  // Releasing vars while out still exists stops here with "out==NULL", before anything is freed.
  AssertGlobals(row.goneFirst, false);
  if (!row.release(*this, module)) TES_FATAL("Bad version.");
  GlobalOf(type).clear();
}

// The range test comes first because the type indexes rows. Refusals come before the empty-slot
// test so that those types get their own message instead of "Unknown module.".
const ModuleRow& Kernel::RowOf(int type, bool creating) const {
  if (static_cast<unsigned>(type) >= TES_MODULE_COUNT) TES_FATAL("Unknown module.");
  if (const Refusal* refusal = FindRefusal(type)) {
    TES_FATAL(creating ? refusal->create : refusal->release);
  }
  if (rows[type] == nullptr) TES_FATAL("Unknown module.");
  return *rows[type];
}

// Uses out, vars and timer without null checks, so all three must exist, as the renderer's row
// demands. Every failure here is fatal, so a caller gets a renderer or does not continue.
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

void Kernel::UnloadRender() {
  // deleteRender is code inside the library, so it must run before FreeDll. Both function pointers
  // can be used only while renderLib is set.
  deleteRender(render);
  render = nullptr;
  FreeDll(renderLib);
  renderLib = nullptr;
}
