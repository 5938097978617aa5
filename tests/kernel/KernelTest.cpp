/*
 * Drives a kernel through creating, releasing and shutting down its modules, and checks the
 * globals through which the modules are reached. Modules depend on one another, so they are
 * created from the file system upwards and released in the opposite order; the helpers and
 * TearDown follow that order. Misuse ends the process, so it is listed in tables of small
 * functions, each run on the fixture's kernel in a death test and matched against its message.
 * Renderers come from small libraries loaded by name, and the last part adds a row for an engine
 * module to the kernel and tests it in the same way.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "Common/TesICmdSystem.h"
#include "Common/TesIFileSystem.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesIRender.h"
#include "Common/TesITimer.h"
#include "Common/TesIVarSystem.h"
#include "Common/TesIVirtualMachine.h"
#include "Kernel/include/Kernel.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/FakeFileSystem.h"

using testing::AllOf;
using testing::ContainsRegex;
using testing::HasSubstr;

namespace {

// Puts a backslash before each character that has a meaning in a regular expression, so that
// "Unknown module." becomes "Unknown module\." and its dot matches only a dot.
std::string EscapeRegex(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (std::string(".[]()*+?{}|^$\\").find(c) != std::string::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Matches any line number, so that edits to the kernel's source do not break the tests. It adds a
// line end of its own: a message that already has one, such as "Invalid Render version\n", is
// expected with two.
testing::Matcher<const std::string&> Fatal(const std::string& message) {
  return ContainsRegex("\\*\\*\\* Error Kernel/source/Kernel\\.cpp/[0-9]+: " +
                       EscapeRegex(message) + "\n");
}

// Stops just before the line number, so a plain substring is enough and the expression needs no
// escaping.
testing::Matcher<const std::string&> Assertion(const std::string& expression) {
  return HasSubstr("*** Assertion failed: " + expression + " / Kernel/source/Kernel.cpp / ");
}

// Any module the kernel is handed back, reporting the type and version it is told to.
class FakeModule final : public TesIModule {
 public:
  FakeModule(int type, int version) : type(type), version(version) {}
  int GetType() override { return type; }
  int GetVersion() override { return version; }

 private:
  int type;
  int version;
};

// A kernel with its instance set. The file system is either the kernel's own (made but never
// initialised) or a memory one put in the global, for modules that write files.
class KernelTest : public testing::Test {
 protected:
  // The instance is set from here on, which is why another Init or a second Kernel object is
  // already a misuse in the cases below.
  void SetUp() override { kernel.Init(); }

  // Releases what a test left behind, users before the modules they use: the kernel asserts that
  // timer and commands are gone before the output device, the device before the variables, and the
  // variables before the file system. Each step is conditional, because many tests release their
  // modules themselves.
  void TearDown() override {
    if (render) kernel.Release(reinterpret_cast<TesIModule*>(RenderModule()));
    if (timer) kernel.Release(timer);
    if (cmds) kernel.Release(cmds);
    if (out) {
      // Shutdown asserts that the device was initialised, so a test that creates a device without
      // calling Init has to release it before it ends.
      out->Shutdown();
      kernel.Release(out);
    }
    if (vars) {
      vars->Shutdown();
      kernel.Release(vars);
    }
    // The memory file system is a member of the fixture and was not created by the kernel, so it
    // is only taken out of the global. The kernel's Shutdown asserts that the global is empty.
    if (fsys == &files) fsys = nullptr;
    if (fsys) kernel.Release(fsys);
    kernel.Shutdown();
  }

  static TesIModule* RenderModule() { return render; }

  // The modules a renderer needs, started as the program starts them.
  void StartRendererPrerequisites(int outputVersion) {
    // Must be set first: creating the variable system asserts that there is a file system, and the
    // log written through it can then be read back with Written().
    fsys = &files;
    kernel.Create(TES_MODULE_VARSYSTEM, 1);
    vars->Init();
    kernel.Create(TES_MODULE_OUTPUTDEV, outputVersion);
    out->Init("console.log");
    kernel.Create(TES_MODULE_TIMER, 1);
  }

  FakeFileSystem files;
  Kernel kernel;
};

TEST_F(KernelTest, CreatesAndReleasesTheModulesInStartUpOrder) {
  struct Row {
    int type;
    int version;
    // A function and not a pointer value, since the globals are still null when the table is built
    // and have to be read again after each Create and Release.
    TesIModule* (*global)();
  } rows[] = {
      {TES_MODULE_FILESYSTEM, 1, []() -> TesIModule* { return fsys; }},
      {TES_MODULE_VARSYSTEM, 1, []() -> TesIModule* { return vars; }},
      {TES_MODULE_OUTPUTDEV, 1, []() -> TesIModule* { return out; }},
      {TES_MODULE_CMDSYSTEM, 1, []() -> TesIModule* { return cmds; }},
      {TES_MODULE_VM, 1, []() -> TesIModule* { return vm; }},
      {TES_MODULE_TIMER, 1, []() -> TesIModule* { return timer; }},
  };
  for (Row& row : rows) {
    TesIModule* made = kernel.Create(row.type, row.version);
    // Stops the test on null, as the checks below call through the pointer.
    ASSERT_NE(made, nullptr) << row.type;
    EXPECT_EQ(made, row.global()) << row.type;
    EXPECT_EQ(made->GetType(), row.type);
    EXPECT_EQ(made->GetVersion(), row.version);
  }
  // Walks the table backwards, from the timer down to the file system, so that no module is
  // released while a later one still uses it. The size is cast to int because an unsigned index
  // would never fall below zero and the loop would not end.
  for (int i = static_cast<int>(std::size(rows)) - 1; i >= 0; --i) {
    kernel.Release(rows[i].global());
    EXPECT_EQ(rows[i].global(), nullptr) << rows[i].type;
  }
}

// The two output devices are different objects; each must be freed as what it is.
TEST_F(KernelTest, OutputDeviceVersionsBuildTheirOwnDevice) {
  fsys = &files;
  kernel.Create(TES_MODULE_VARSYSTEM, 1);
  // Neither device is initialised, so Release has to cope with one that never opened its log.
  for (int version : {1, 2}) {
    TesIModule* device = kernel.Create(TES_MODULE_OUTPUTDEV, version);
    EXPECT_EQ(device->GetVersion(), version);
    kernel.Release(device);
    EXPECT_EQ(out, nullptr);
  }
  // Released here because it was never initialised, whereas TearDown would call Shutdown on it
  // first.
  kernel.Release(vars);
}

TEST_F(KernelTest, LoadsARendererLibraryAndFreesIt) {
  StartRendererPrerequisites(1);
  TesIModule* made = kernel.LoadRender("kernel_render_good");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, RenderModule());
  EXPECT_EQ(made->GetType(), TES_MODULE_RENDER);
  EXPECT_NE(kernel.renderLib, nullptr);
  // The library sets this itself from CreateRender, and to 1 only if the import record held an
  // output device, a variable system and a timer.
  EXPECT_EQ(vars->GetInt("fake_import_complete"), 1);
  EXPECT_TRUE(vars->Exists("fake_detail"));
  EXPECT_EQ(files.Written(), "--- Loading Render Library\n");

  kernel.Release(made);
  EXPECT_EQ(render, nullptr);
  EXPECT_EQ(kernel.renderLib, nullptr);
  // DeleteRender creates this variable just before the library is unloaded. The value 1 means it
  // was handed the very object CreateRender had made, and reading it now shows that it outlives
  // the library.
  EXPECT_EQ(vars->GetInt("fake_deleted_own"), 1);
}

TEST_F(KernelTest, ConsoleValueOutlivesTheRendererLibrary) {
  StartRendererPrerequisites(1);
  // Set before the library is loaded, as a user's setting would be. The library registers the
  // variable with a default of 1, which must not replace the 7.
  vars->CreateString("fake_detail", "7", 0);
  kernel.LoadRender("kernel_render_good");
  EXPECT_EQ(vars->GetInt("fake_detail"), 7);
  vars->SetInt("fake_detail", 9, 0);
  kernel.Release(RenderModule());
  // The library and its variable are gone; the value is not.
  EXPECT_STREQ(vars->GetString("fake_detail"), "9");
  // Loading again registers a new variable with the default of 1, and the 9 kept in the meantime
  // has to win over it.
  kernel.LoadRender("kernel_render_good");
  EXPECT_EQ(vars->GetInt("fake_detail"), 9);
}

// The expectation is a matcher and not a string, because fatal messages need a regular expression,
// assertions a substring, and one renderer case several conditions at once.
struct DeathCase {
  const char* label;
  void (*run)(Kernel&);
  testing::Matcher<const std::string&> expected;
};

void PrintTo(const DeathCase& c, std::ostream* os) { *os << c.label; }

// Stands in for a module of any type where the kernel only looks at its global.
char placeholder;
template <class T>
void Leave(T*& global) {
  // The address serves only as a value that is not null. Nothing may call through it, as no object
  // of type T lives there.
  global = reinterpret_cast<T*>(&placeholder);
}

// This function and the three after it build on one another: Timer creates everything Output does,
// Output everything Variables does, and so on. A case names the highest module it needs. The
// modules are created but not initialised.
void FileSystem(Kernel& k) { k.Create(TES_MODULE_FILESYSTEM, 1); }
void Variables(Kernel& k) {
  FileSystem(k);
  k.Create(TES_MODULE_VARSYSTEM, 1);
}
void Output(Kernel& k) {
  Variables(k);
  k.Create(TES_MODULE_OUTPUTDEV, 1);
}
void Timer(Kernel& k) {
  Output(k);
  k.Create(TES_MODULE_TIMER, 1);
}

// Cases with a wrong version first build what the module needs, so that the version is the only
// thing at fault; RenderVersion3, for instance, goes all the way up to the timer. The last rows do
// the opposite: the version is right and a needed module is missing, or the module exists already.
// The messages are matched to the letter, including the double blank in the one for output
// devices.
const DeathCase kCreateCases[] = {
    {"FileSystemVersion2", [](Kernel& k) { k.Create(TES_MODULE_FILESYSTEM, 2); },
     Fatal("Invalid File System version.")},
    {"VarSystemVersion2", [](Kernel& k) { FileSystem(k); k.Create(TES_MODULE_VARSYSTEM, 2); },
     Fatal("Invalid Variable System version.")},
    {"OutputDevVersion3", [](Kernel& k) { Variables(k); k.Create(TES_MODULE_OUTPUTDEV, 3); },
     Fatal("Invalid Output Device  version.")},
    {"OutputDevVersion0", [](Kernel& k) { Variables(k); k.Create(TES_MODULE_OUTPUTDEV, 0); },
     Fatal("Invalid Output Device  version.")},
    {"CmdSystemVersion2", [](Kernel& k) { Output(k); k.Create(TES_MODULE_CMDSYSTEM, 2); },
     Fatal("Invalid Command System version.")},
    {"TimerVersion2", [](Kernel& k) { Output(k); k.Create(TES_MODULE_TIMER, 2); },
     Fatal("Invalid Timer version.")},
    {"ScriptHostVersion2", [](Kernel& k) { Output(k); k.Create(TES_MODULE_VM, 2); },
     Fatal("Invalid Virtual Machine version.")},
    {"RenderVersion3", [](Kernel& k) { Timer(k); k.Create(TES_MODULE_RENDER, 3); },
     Fatal("Invalid Render version\n")},
    {"Kernel", [](Kernel& k) { k.Create(TES_MODULE_KERNEL, 1); },
     Fatal("Cannot create an additional instance of the Kernel.")},
    {"Memory", [](Kernel& k) { k.Create(TES_MODULE_MEMORY, 1); },
     Fatal("Memory allocator is not currently implemented.")},
    {"Network", [](Kernel& k) { k.Create(TES_MODULE_NETWORK, 1); },
     Fatal("The network module is not currently implemented.")},
    {"Type14", [](Kernel& k) { k.Create(14, 1); }, Fatal("Unknown module.")},
    {"TypeMinus1", [](Kernel& k) { k.Create(-1, 1); }, Fatal("Unknown module.")},
    {"VarSystemWithoutFileSystem", [](Kernel& k) { k.Create(TES_MODULE_VARSYSTEM, 1); },
     Assertion("fsys!=NULL")},
    {"SecondVarSystem", [](Kernel& k) { Variables(k); k.Create(TES_MODULE_VARSYSTEM, 1); },
     Assertion("vars==NULL")},
    {"OutputDevWithoutVarSystem", [](Kernel& k) { FileSystem(k); k.Create(TES_MODULE_OUTPUTDEV, 1); },
     Assertion("vars!=NULL")},
    {"CmdSystemBeforeOutputDev", [](Kernel& k) { Variables(k); k.Create(TES_MODULE_CMDSYSTEM, 1); },
     Assertion("out!=NULL")},
    {"TimerWithoutOutputDev", [](Kernel& k) { k.Create(TES_MODULE_TIMER, 1); },
     Assertion("out!=NULL")},
    {"ScriptHostWithoutOutputDev", [](Kernel& k) { Variables(k); k.Create(TES_MODULE_VM, 1); },
     Assertion("out!=NULL")},
    {"RenderWithoutTimer", [](Kernel& k) { Output(k); k.Create(TES_MODULE_RENDER, 2); },
     Assertion("timer!=NULL")},
};

// Release judges a module by the type it reports and by the globals. That is why a FakeModule on
// the stack can stand for types the kernel does not make, for versions it does not know, or for a
// module that was never created.
const DeathCase kReleaseCases[] = {
    {"VarSystemBeforeOutputDev", [](Kernel& k) { Output(k); k.Release(vars); },
     Assertion("out==NULL")},
    {"FileSystemBeforeVarSystem", [](Kernel& k) { Variables(k); k.Release(fsys); },
     Assertion("vars==NULL")},
    {"OutputDevBeforeCmdSystem",
     [](Kernel& k) {
       Output(k);
       // The timer is left out, so the command system is the only user of the device that can be
       // reported.
       k.Create(TES_MODULE_CMDSYSTEM, 1);
       k.Release(out);
     },
     Assertion("cmds==NULL")},
    {"OutputDevBeforeTimer", [](Kernel& k) { Timer(k); k.Release(out); }, Assertion("timer==NULL")},
    {"VarSystemNotCreated",
     [](Kernel& k) {
       // It reports the right type, but the global is still empty, so there is nothing of that
       // type to release.
       FakeModule variables(TES_MODULE_VARSYSTEM, 1);
       k.Release(&variables);
     },
     Assertion("vars!=NULL")},
    {"TheKernel", [](Kernel& k) { k.Release(&k); }, Fatal("The kernel cannot release himself.")},
    {"Memory",
     [](Kernel& k) {
       FakeModule m(TES_MODULE_MEMORY, 1);
       k.Release(&m);
     },
     Fatal("not implemented.")},
    {"Network",
     [](Kernel& k) {
       FakeModule m(TES_MODULE_NETWORK, 1);
       k.Release(&m);
     },
     Fatal("not implemented.")},
    {"Type14",
     [](Kernel& k) {
       FakeModule m(14, 1);
       k.Release(&m);
     },
     Fatal("Unknown module.")},
    {"TypeMinus1",
     [](Kernel& k) {
       FakeModule m(-1, 1);
       k.Release(&m);
     },
     Fatal("Unknown module.")},
    {"OutputDevOfAnUnknownVersion",
     [](Kernel& k) {
       // A real device fills the global, so the case gets as far as the version. That is asked of
       // the module handed in, which answers 3, while only devices of version 1 and 2 exist.
       Output(k);
       FakeModule device(TES_MODULE_OUTPUTDEV, 3);
       k.Release(&device);
     },
     Fatal("Bad version.")},
};

class KernelDeath : public KernelTest, public testing::WithParamInterface<DeathCase> {};

TEST_P(KernelDeath, EndsTheProgramWithItsMessage) {
  // The statement runs in a child process. Modules it creates and globals it sets do not reach
  // this one, so TearDown finds the kernel as SetUp left it.
  EXPECT_DEATH(GetParam().run(kernel), GetParam().expected);
}

// Shared by the instantiations below. The test library accepts only letters, digits and
// underscores here, and no name twice within one instantiation, so labels must keep to that.
auto CaseName = [](const testing::TestParamInfo<DeathCase>& info) {
  return std::string(info.param.label);
};

INSTANTIATE_TEST_SUITE_P(Create, KernelDeath, testing::ValuesIn(kCreateCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Release, KernelDeath, testing::ValuesIn(kReleaseCases), CaseName);

// Most rows fill one global and call Shutdown, which must name exactly that global. The others
// call the kernel's methods out of turn, relying on the Init that SetUp has already done.
const DeathCase kShutdownCases[] = {
    {"FileSystemLeft", [](Kernel& k) { Leave(fsys); k.Shutdown(); }, Assertion("fsys==NULL")},
    {"VarSystemLeft", [](Kernel& k) { Leave(vars); k.Shutdown(); }, Assertion("vars==NULL")},
    // Reports go through the device, so it must be a real one.
    {"OutputDevLeft",
     [](Kernel& k) {
       static CaptureOutput device;
       out = &device;
       k.Shutdown();
     },
     Assertion("out==NULL")},
    {"CmdSystemLeft", [](Kernel& k) { Leave(cmds); k.Shutdown(); }, Assertion("cmds==NULL")},
    {"ScriptHostLeft", [](Kernel& k) { Leave(vm); k.Shutdown(); }, Assertion("vm==NULL")},
    {"TimerLeft", [](Kernel& k) { Leave(timer); k.Shutdown(); }, Assertion("timer==NULL")},
    {"InputLeft", [](Kernel& k) { Leave(input); k.Shutdown(); }, Assertion("input==NULL")},
    {"SoundLeft", [](Kernel& k) { Leave(sound); k.Shutdown(); }, Assertion("sound==NULL")},
    {"RenderLeft", [](Kernel& k) { Leave(render); k.Shutdown(); }, Assertion("render==NULL")},
    {"EngineLeft", [](Kernel& k) { Leave(engine); k.Shutdown(); }, Assertion("engine==NULL")},
    {"GameLeft", [](Kernel& k) { Leave(game); k.Shutdown(); }, Assertion("game==NULL")},
    // The first global still set is the one reported.
    {"CheckedInOrder",
     [](Kernel& k) {
       // The game is set before the virtual machine, yet the virtual machine is reported, so the
       // order of the kernel's checks decides and not the order of setting.
       Leave(game);
       Leave(vm);
       k.Shutdown();
     },
     Assertion("vm==NULL")},
    {"InitTwice", [](Kernel& k) { k.Init(); }, Assertion("kernel_instance==NULL")},
    {"SecondKernel", [](Kernel&) { Kernel another; }, Assertion("!kernel_instance")},
    {"CreateAfterShutdown",
     [](Kernel& k) {
       k.Shutdown();
       k.Create(TES_MODULE_FILESYSTEM, 1);
     },
     Assertion("kernel_instance!=NULL")},
    {"ReleaseAfterShutdown",
     [](Kernel& k) {
       k.Shutdown();
       // Type and version are valid, so the missing kernel instance is all that can be reported.
       FakeModule m(TES_MODULE_TIMER, 1);
       k.Release(&m);
     },
     Assertion("kernel_instance!=NULL")},
    {"ShutdownTwice",
     [](Kernel& k) {
       k.Shutdown();
       k.Shutdown();
     },
     Assertion("kernel_instance!=NULL")},
};

INSTANTIATE_TEST_SUITE_P(Lifecycle, KernelDeath, testing::ValuesIn(kShutdownCases), CaseName);

// The renderer's libraries: fixtures beside the test program, and one that is not there.
const DeathCase kRenderCases[] = {
    {"LibraryWithoutDeleteRender", [](Kernel& k) { k.LoadRender("kernel_render_no_delete"); },
     Fatal("Coudn't get proc address in Render.dll")},
    {"CreateRenderMakesNothing", [](Kernel& k) { k.LoadRender("kernel_render_no_object"); },
     Fatal("Error creating the render!\n")},
    // Version 1 asks for the library Render, which is not there. The window device shows the
    // loader's report on the console before the fatal message.
    {"Version1LibraryMissing", [](Kernel& k) { k.Create(TES_MODULE_RENDER, 1); },
     AllOf(HasSubstr("Render.so: cannot open shared object file"),
           HasSubstr("loading Render.so\n"),
           Fatal("Cannot continue execution without a rendering library."))},
};

// A fixture of its own, because these cases need modules that are initialised, not merely created.
class KernelRenderDeath : public KernelTest, public testing::WithParamInterface<DeathCase> {};

TEST_P(KernelRenderDeath, EndsTheProgramWithItsMessage) {
  // The prerequisites are started inside the statement, so they exist only in the child process
  // and this one has nothing to release. Device version 2 is used because it shows its lines on
  // the standard error stream, where the expected text is looked for.
  EXPECT_DEATH(
      {
        StartRendererPrerequisites(2);
        GetParam().run(kernel);
      },
      GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Render, KernelRenderDeath, testing::ValuesIn(kRenderCases), CaseName);

// A module of a layer above the kernel, handed in by its row as the program shell does: it
// needs the renderer, and is freed only when it says it is of version 1.
FakeModule fakeEngine(TES_MODULE_ENGINE, 1);
int fakeEnginesDeleted;

// Null tells the kernel that the version is not available, and it then ends with the message of
// the row. On success the global gets the placeholder, since it is only tested for being set.
TesIModule* CreateFakeEngine(Kernel&, int version) {
  if (version != 1) return nullptr;
  Leave(engine);
  return &fakeEngine;
}

// Counts the call and frees nothing, because the engine handed out above is a static object.
void DeleteFakeEngine(FakeModule*) { ++fakeEnginesDeleted; }

// Read in order: the type, the modules that must exist before Create, the function that makes the
// module, the message for a bad version, the modules that must be gone before Release, and the
// function that frees it.
const ModuleRow kFakeEngineRow = {
    TES_MODULE_ENGINE,
    {TES_MODULE_RENDER, TES_MODULE_TIMER, TES_MODULE_OUTPUTDEV, TES_MODULE_VARSYSTEM},
    CreateFakeEngine, "Invalid Engine version.", {TES_MODULE_GAME}, DeleteVersion1<DeleteFakeEngine>};

TEST_F(KernelTest, AddedRowBuildsAndReleasesItsModule) {
  StartRendererPrerequisites(1);
  kernel.LoadRender("kernel_render_good");
  kernel.AddModule(kFakeEngineRow);
  // The counter is global and would keep its value if the test ran again in the same process.
  fakeEnginesDeleted = 0;

  EXPECT_EQ(kernel.Create(TES_MODULE_ENGINE, 1), &fakeEngine);
  EXPECT_NE(engine, nullptr);
  kernel.Release(&fakeEngine);
  // The row's own function filled this global, but the kernel empties it. TearDown depends on
  // that, as a renderer cannot be released while an engine is set.
  EXPECT_EQ(engine, nullptr);
  EXPECT_EQ(fakeEnginesDeleted, 1);
}

// The engine's prerequisites, with a stand-in renderer.
void Engine(Kernel& k) {
  Timer(k);
  Leave(render);
  k.AddModule(kFakeEngineRow);
}

const DeathCase kAddedRowCases[] = {
    {"CreateWithoutRenderer",
     [](Kernel& k) {
       Timer(k);
       k.AddModule(kFakeEngineRow);
       k.Create(TES_MODULE_ENGINE, 1);
     },
     Assertion("render!=NULL")},
    {"CreateOfAVersionItLacks", [](Kernel& k) { Engine(k); k.Create(TES_MODULE_ENGINE, 2); },
     Fatal("Invalid Engine version.")},
    {"ReleaseOfAnotherVersion",
     [](Kernel& k) {
       Engine(k);
       k.Create(TES_MODULE_ENGINE, 1);
       // The engine that was created is of version 1. This one has the same type but reports 2,
       // which the row's DeleteVersion1 refuses.
       FakeModule newer(TES_MODULE_ENGINE, 2);
       k.Release(&newer);
     },
     Fatal("Bad version.")},
    {"ReleaseBeforeTheGame",
     [](Kernel& k) {
       Engine(k);
       k.Create(TES_MODULE_ENGINE, 1);
       Leave(game);
       k.Release(&fakeEngine);
     },
     Assertion("game==NULL")},
    {"RendererBeforeTheEngine",
     [](Kernel& k) {
       Engine(k);
       k.Create(TES_MODULE_ENGINE, 1);
       // The renderer's global holds only the placeholder, so a module of the right type is handed
       // in for it. The assertion has to come before anything is done with the library.
       FakeModule renderer(TES_MODULE_RENDER, 3);
       k.Release(&renderer);
     },
     Assertion("engine==NULL")},
    {"FileSystemBeforeTheGame",
     [](Kernel& k) {
       // No row for the game was added and no variable system exists, so the game's global alone
       // must hold the file system back.
       FileSystem(k);
       Leave(game);
       k.Release(fsys);
     },
     Assertion("game==NULL")},
    {"SecondRowOfAType",
     [](Kernel& k) {
       // A copy that differs only in its type. The kernel has its own row for the timer, and a
       // second one must be refused instead of replacing it.
       ModuleRow timerRow = kFakeEngineRow;
       timerRow.type = TES_MODULE_TIMER;
       k.AddModule(timerRow);
     },
     HasSubstr("*** Assertion failed: rows[row.type] == nullptr")},
};

INSTANTIATE_TEST_SUITE_P(AddedRow, KernelDeath, testing::ValuesIn(kAddedRowCases), CaseName);

// Until the program shell hands their rows in, the layers above the kernel are unknown.
class KernelWithoutRow : public KernelTest, public testing::WithParamInterface<int> {};

TEST_P(KernelWithoutRow, IsAnUnknownModule) {
  int type = GetParam();
  // Each check runs in its own child process, so the second one meets the same untouched kernel as
  // the first.
  EXPECT_DEATH(kernel.Create(type, 1), Fatal("Unknown module."));
  FakeModule module(type, 1);
  EXPECT_DEATH(kernel.Release(&module), Fatal("Unknown module."));
}

INSTANTIATE_TEST_SUITE_P(Layers, KernelWithoutRow,
                         testing::Values(TES_MODULE_SOUND, TES_MODULE_ENGINE, TES_MODULE_GAME));

}  // namespace
