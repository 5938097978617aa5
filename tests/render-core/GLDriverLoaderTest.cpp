/*
 * Exercises the loader that lists driver libraries, binds their entry points into tesGL and sets
 * an environment variable and a registry setting while a driver is loaded. Stub libraries in
 * folders under kRoot stand in for real ones, and temporary folders with links to them imitate
 * other installations. Most tests list or load, compare result codes and the binding table, then
 * unload and check that the former system state is back. The loader's state is global, so the
 * fixture unloads and resets it on both sides of each test; the lazy entries need a separate
 * process.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Lumora/source/GLBinding.h"
#include "Lumora/source/GLDriverLoader.h"
#include "Platform/RegistryStore.h"

namespace {

const std::string kRoot = FAKE_GL_ROOT;
const std::string kGood = kRoot + "/good";
const std::string kMissing = kRoot + "/missing";

bool AllGLBound() {
  bool all = true;
// Expanded once per name in the binding lists, so a name added to a list is checked without a
// change here.
#define CHECK_ENTRY(name) all = all && tesGL.name != nullptr;
  TES_GL_FUNCTIONS(CHECK_ENTRY)
  TES_WGL_FUNCTIONS(CHECK_ENTRY)
  TES_PIXELFORMAT_FUNCTIONS(CHECK_ENTRY)
#undef CHECK_ENTRY
  return all;
}

// Kept apart from AllGLBound because a load may succeed without GLU.
bool AllGluBound() {
  bool all = true;
#define CHECK_ENTRY(name) all = all && tesGL.name != nullptr;
  TES_GLU_FUNCTIONS(CHECK_ENTRY)
#undef CHECK_ENTRY
  return all;
}

// Not the opposite of AllGLBound: a table filled halfway fails both, which is how leftovers of a
// failed load are noticed.
bool NoneBound() {
  bool none = true;
#define CHECK_ENTRY(name) none = none && tesGL.name == nullptr;
  TES_GL_FUNCTIONS(CHECK_ENTRY)
  TES_WGL_FUNCTIONS(CHECK_ENTRY)
  TES_PIXELFORMAT_FUNCTIONS(CHECK_ENTRY)
  TES_GLU_FUNCTIONS(CHECK_ENTRY)
#undef CHECK_ENTRY
  return none;
}

const char* Splash() {
  return getenv(GL_SPLASH_VARIABLE);
}

uint32_t Setting(bool* exists) {
  uint32_t value = 0;
  *exists = RegistryReadDword(GL_SETTINGS_KEY, GL_SETTINGS_VALUE, &value);
  return value;
}

std::string MakeTempDir() {
  // mkdtemp writes the final name into this array, so it cannot be a string literal.
  char pattern[] = "/tmp/render-core-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made != nullptr ? made : "";
}

class GLDriverLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Unloading comes before the registry and the environment are cleared, because it writes saved
    // values back into both.
    UnloadGLDriver();
    SetGLLoaderFlags(0);
    SetGLSystemDirectory(kGood.c_str());
    SetKnownGLDrivers(nullptr, 0);
    RegistryClear();
    unsetenv(GL_SPLASH_VARIABLE);
  }
  void TearDown() override {
    UnloadGLDriver();
    SetGLLoaderFlags(0);
    SetGLSystemDirectory(nullptr);
    SetKnownGLDrivers(nullptr, 0);
    RegistryClear();
    unsetenv(GL_SPLASH_VARIABLE);
  }
};

TEST_F(GLDriverLoaderTest, ListsTheSystemDriverOfTheSystemFolder) {
  ASSERT_EQ(EnumGLDrivers(), 1);
  GLDriver driver;
  ASSERT_EQ(GetGLDriverInfo(0, &driver), 0);
  EXPECT_STREQ(driver.description, "Default OpenGL Driver");
  EXPECT_EQ(driver.flags, GLDRV_SYSTEMGL | GLDRV_INSYSTEMDIR | GLDRV_NOVERSION | GLDRV_GLU_NOVERSION);
  EXPECT_EQ(driver.library.path, kGood + "/libGL.so.1");
  EXPECT_EQ(driver.glu.path, kGood + "/libGLU.so.1");
  EXPECT_NE(driver.library.writeTimeHigh, 0u);
}

TEST_F(GLDriverLoaderTest, WithoutGluTheRecordHasNoGluPath) {
  // The flag already affects listing, not just loading: the record gets an empty GLU path and
  // GLDRV_NOGLU.
  SetGLLoaderFlags(GLLOADER_NOGLU);
  ASSERT_EQ(EnumGLDrivers(), 1);
  GLDriver driver;
  ASSERT_EQ(GetGLDriverInfo(0, &driver), 0);
  EXPECT_STREQ(driver.glu.path, "");
  EXPECT_EQ(driver.flags & (GLDRV_NOGLU | GLDRV_GLU_NOVERSION), GLDRV_NOGLU | GLDRV_GLU_NOVERSION);
}

TEST_F(GLDriverLoaderTest, KeepsTheRowsOrderAndLeavesMissingOnesOut) {
  std::string dir = MakeTempDir();
  ASSERT_FALSE(dir.empty());
  // Drivers are recognised by file name, so two links to one stub count as two drivers. The other
  // known drivers have no file in this folder and must not take up an index.
  for (const char* name : {"/libGL.so.1", "/opengl.so"}) {
    ASSERT_EQ(symlink((kGood + "/libGL.so.1").c_str(), (dir + name).c_str()), 0);
  }
  SetGLSystemDirectory(dir.c_str());
  ASSERT_EQ(EnumGLDrivers(), 2);
  GLDriver first, second;
  ASSERT_EQ(GetGLDriverInfo(0, &first), 0);
  ASSERT_EQ(GetGLDriverInfo(1, &second), 0);
  EXPECT_STREQ(first.description, "Default OpenGL Driver");
  EXPECT_TRUE(first.flags & GLDRV_SYSTEMGL);
  EXPECT_STREQ(second.description, "SGI Software OpenGL Driver");
  // Including GLDRV_SYSTEMGL in the mask, but not in the expected value, checks that the second
  // driver does not carry it.
  EXPECT_EQ(second.flags & (GLDRV_SOFTWARE | GLDRV_SYSTEMGL | GLDRV_NOGLU),
            GLDRV_SOFTWARE | GLDRV_NOGLU);
  for (const char* name : {"/libGL.so.1", "/opengl.so"}) {
    unlink((dir + name).c_str());
  }
  rmdir(dir.c_str());
}

TEST_F(GLDriverLoaderTest, RefusesDriverIndexesOutsideTheList) {
  GLDriver driver;
  ASSERT_EQ(EnumGLDrivers(), 1);
  EXPECT_EQ(GetGLDriverInfo(0, nullptr), 4);
  // The list has one entry, so 1 is the first index past its end. Bad indexes, a null record and
  // an unreadable file all give 4.
  EXPECT_EQ(GetGLDriverInfo(1, &driver), 4);
  EXPECT_EQ(GetGLDriverInfo(-1, &driver), 4);
  EXPECT_EQ(SelectGLDriver(1), 4);
  EXPECT_EQ(SelectGLDriver(-1), 4);
  EXPECT_EQ(ReadGLDriverInfo((kGood + "/none.so").c_str(), "", &driver), 4);
  EXPECT_EQ(ReadGLDriverInfo(nullptr, "", &driver), 4);
}

TEST_F(GLDriverLoaderTest, AnOverlongSystemFolderListsNothing) {
  // The folder name alone is 275 characters long. The expected outcome is an empty list, not an
  // entry with a shortened path.
  std::string dir = "/tmp/" + std::string(270, 'a');
  SetGLSystemDirectory(dir.c_str());
  EXPECT_EQ(EnumGLDrivers(), 0);
}

TEST_F(GLDriverLoaderTest, SelectBindsEveryEntryPoint) {
  ASSERT_EQ(SelectGLDriver(0), 0);
  EXPECT_TRUE(IsGLDriverLoaded());
  EXPECT_TRUE(AllGLBound());
  EXPECT_TRUE(AllGluBound());
  // These two entries lead to the program's own wgl_layer functions instead of symbols taken from
  // the driver library.
  EXPECT_EQ(tesGL.wglMakeCurrent, &wgl_layer::wglMakeCurrent);
  EXPECT_EQ(tesGL.SwapBuffers, &wgl_layer::SwapBuffers);
  GLDriver current;
  ASSERT_EQ(GetCurrentGLDriverInfo(&current), 0);
  EXPECT_STREQ(current.description, "Default OpenGL Driver");
  EXPECT_EQ(GetCurrentGLDriverFlags(), current.flags);
  UnloadGLDriver();
  EXPECT_FALSE(IsGLDriverLoaded());
  EXPECT_TRUE(NoneBound());
  // 3 means that no driver is loaded, as opposed to 4 for a bad argument or an unreadable file.
  EXPECT_EQ(GetCurrentGLDriverInfo(&current), 3);
  EXPECT_EQ(GetCurrentGLDriverFlags(), 0x80000070u);
}

TEST_F(GLDriverLoaderTest, LoadResults) {
  struct Case {
    const char* what;
    std::string library;
    std::string glu;
    int flags;
    int result;
  };
  // A GLU library from a folder other than the OpenGL library's is refused with 1.
  // GLLOADER_ANYFOLDER lifts that rule, so the same pair gets further and fails with 2 on the name
  // it lacks. An absent OpenGL library gives 1, but an absent GLU file gives 2.
  const Case cases[] = {
      {"everything there", kGood + "/libGL.so.1", kGood + "/libGLU.so.1", 0, 0},
      {"GLU not wanted", kGood + "/libGL.so.1", kGood + "/libGLU.so.1", GLLOADER_NOGLU, 0},
      {"no GLU named", kGood + "/libGL.so.1", "", 0, 0},
      {"an OpenGL name missing", kMissing + "/libGL.so.1", "", 0, 2},
      {"a GLU name missing", kGood + "/libGL.so.1", kMissing + "/libGLU.so.1", GLLOADER_ANYFOLDER, 2},
      {"GLU elsewhere", kGood + "/libGL.so.1", kMissing + "/libGLU.so.1", 0, 1},
      {"GLU file absent", kGood + "/libGL.so.1", kGood + "/none.so", 0, 2},
      {"library absent", kGood + "/none.so", "", 0, 1},
      {"library empty", "", "", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetGLLoaderFlags(c.flags);
    EXPECT_EQ(LoadGLDriver(c.library.c_str(), c.glu.c_str()), c.result);
    EXPECT_EQ(IsGLDriverLoaded(), c.result == 0);
    if (c.result == 0) {
      EXPECT_TRUE(AllGLBound());
      // Among the rows that succeed, the flags are either 0 or GLLOADER_NOGLU, so testing for 0 is
      // enough here.
      EXPECT_EQ(AllGluBound(), c.flags == 0 && !c.glu.empty());
    } else {
      EXPECT_TRUE(NoneBound());
    }
    // Needed after failures too, since a load that ends with 1 can leave the environment variable
    // and the setting changed.
    UnloadGLDriver();
  }
  EXPECT_EQ(LoadGLDriver(nullptr, nullptr), 1);
}

TEST_F(GLDriverLoaderTest, AFailedBindRestoresTheSystemState) {
  setenv(GL_SPLASH_VARIABLE, "0", 1);
  RegistryWriteDword(GL_SETTINGS_KEY, GL_SETTINGS_VALUE, 7);
  // A library that opens but lacks a name makes the loader undo everything itself; no unload is
  // called before the checks.
  EXPECT_EQ(LoadGLDriver((kMissing + "/libGL.so.1").c_str(), ""), 2);
  EXPECT_STREQ(Splash(), "0");
  bool exists = false;
  EXPECT_EQ(Setting(&exists), 7u);
}

TEST_F(GLDriverLoaderTest, AMissingLibraryLeavesTheStateSetUntilTheUnload) {
  // Here the changed state outlives the failure, and the unload brings the old one back. A caller
  // must therefore unload after a failed load as well.
  EXPECT_EQ(LoadGLDriver((kGood + "/none.so").c_str(), ""), 1);
  EXPECT_STREQ(Splash(), "1");
  UnloadGLDriver();
  EXPECT_EQ(Splash(), nullptr);
}

TEST_F(GLDriverLoaderTest, SplashVariableIsSetWhileLoadedAndRestored) {
  // A long value has to come back whole, not cut to the size of some buffer.
  const std::string longValue(300, 'x');
  const char* const before[] = {nullptr, "0", longValue.c_str()};
  for (const char* value : before) {
    SCOPED_TRACE(value != nullptr ? value : "(absent)");
    if (value != nullptr) {
      setenv(GL_SPLASH_VARIABLE, value, 1);
    } else {
      unsetenv(GL_SPLASH_VARIABLE);
    }
    ASSERT_EQ(SelectGLDriver(0), 0);
    EXPECT_STREQ(Splash(), "1");
    UnloadGLDriver();
    if (value != nullptr) {
      EXPECT_STREQ(Splash(), value);
    } else {
      // An absent variable must be absent again, not present and empty.
      EXPECT_EQ(Splash(), nullptr);
    }
  }
}

TEST_F(GLDriverLoaderTest, SettingIsOneWhileLoadedAndRestored) {
  struct Case {
    bool exists;
    uint32_t before;
    uint32_t after;
  };
  // Unlike the environment variable, a setting that was absent is not removed afterwards: it stays
  // behind as 0, which is why it is expected to exist in both cases.
  for (const Case& c : {Case{false, 0, 0}, Case{true, 5, 5}}) {
    SCOPED_TRACE(c.before);
    RegistryClear();
    if (c.exists) {
      RegistryWriteDword(GL_SETTINGS_KEY, GL_SETTINGS_VALUE, c.before);
    }
    ASSERT_EQ(SelectGLDriver(0), 0);
    bool exists = false;
    EXPECT_EQ(Setting(&exists), 1u);
    UnloadGLDriver();
    EXPECT_EQ(Setting(&exists), c.after);
    EXPECT_TRUE(exists);
  }
}

TEST_F(GLDriverLoaderTest, KeepFlagsLeaveTheSystemStateAlone) {
  setenv(GL_SPLASH_VARIABLE, "0", 1);
  SetGLLoaderFlags(GLLOADER_KEEPENV | GLLOADER_KEEPREGISTRY);
  ASSERT_EQ(SelectGLDriver(0), 0);
  // Checked while the driver is still loaded, when the variable would otherwise be "1" and the
  // setting present.
  EXPECT_STREQ(Splash(), "0");
  EXPECT_FALSE(RegistryValueExists(GL_SETTINGS_KEY, GL_SETTINGS_VALUE));
}

TEST_F(GLDriverLoaderTest, ASecondLoadKeepsTheValuesFromBeforeTheFirst) {
  setenv(GL_SPLASH_VARIABLE, "0", 1);
  RegistryWriteDword(GL_SETTINGS_KEY, GL_SETTINGS_VALUE, 3);
  ASSERT_EQ(SelectGLDriver(0), 0);
  // If this load saved the values it finds, it would save the loader's own 1 and the unload could
  // no longer bring back "0" and 3.
  ASSERT_EQ(SelectGLDriver(0), 0);
  UnloadGLDriver();
  EXPECT_STREQ(Splash(), "0");
  bool exists = false;
  EXPECT_EQ(Setting(&exists), 3u);
}

TEST_F(GLDriverLoaderTest, AnOverlongLibraryPathIsCutSafely) {
  std::string dir = MakeTempDir();
  ASSERT_FALSE(dir.empty());
  std::string deep = dir + "/" + std::string(200, 'd');
  ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  // With the 23 characters of the temporary folder the path has 328 in all. It is split over two
  // levels because a single file name is usually limited to 255.
  std::string link = deep + "/" + std::string(100, 'l') + ".so";
  ASSERT_EQ(symlink((kGood + "/libGL.so.1").c_str(), link.c_str()), 0);
  EXPECT_EQ(LoadGLDriver(link.c_str(), ""), 0);
  GLDriver current;
  // The load used the full path, but the copy kept for later queries is cut and no longer names a
  // file.
  EXPECT_EQ(GetCurrentGLDriverInfo(&current), 4);
  UnloadGLDriver();
  // Removed from the inside out, since rmdir takes only empty folders.
  unlink(link.c_str());
  rmdir(deep.c_str());
  rmdir(dir.c_str());
}

TEST_F(GLDriverLoaderTest, TrapFlagMakesUnboundEntriesStop) {
  SetGLLoaderFlags(GLLOADER_TRAP);
  EXPECT_FALSE(IsGLDriverLoaded());
  // The trap is in place without any load, because setting the flag already changes the unbound
  // entries. The signal ends a child process, so the test itself goes on.
  EXPECT_EXIT(glFinish(), ::testing::KilledBySignal(SIGTRAP), "");
  SetGLLoaderFlags(0);
}

// The lazy entries exist only until the first unload, so these run in a fresh process.
TEST(GLDriverLoaderLazyTest, PixelFormatEntryLoadsTheDefaultDriver) {
  // The threadsafe style starts the test program again for the child instead of just forking, so
  // unloads done by earlier tests do not reach it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetGLSystemDirectory(kGood.c_str());
        PixelFormatDescriptor wanted = {};
        ChoosePixelFormat(nullptr, &wanted);
        exit(IsGLDriverLoaded() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(GLDriverLoaderLazyTest, LazyEntryWithoutADriverFails) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With no driver to load, the lazy entries must return 0 or null to their caller. The child
  // folds all the checks into its exit code, the one result the parent sees.
  EXPECT_EXIT(
      {
        SetGLSystemDirectory("/nonexistent");
        PixelFormatDescriptor wanted = {};
        int format = ChoosePixelFormat(nullptr, &wanted);
        BOOL set = SetPixelFormat(nullptr, 1, &wanted);
        HGLRC context = wglGetCurrentContext();
        exit(format == 0 && set == 0 && context == nullptr && !IsGLDriverLoaded() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The real system libraries export every name the loader binds.
TEST_F(GLDriverLoaderTest, SystemDriverBindsEveryName) {
  // A null folder makes the loader use the system's own, so this test needs OpenGL and GLU
  // libraries installed on the machine.
  SetGLSystemDirectory(nullptr);
  ASSERT_GE(EnumGLDrivers(), 1);
  GLDriver driver;
  ASSERT_EQ(GetGLDriverInfo(0, &driver), 0);
  EXPECT_EQ(driver.flags & (GLDRV_SYSTEMGL | GLDRV_INSYSTEMDIR), GLDRV_SYSTEMGL | GLDRV_INSYSTEMDIR);
  ASSERT_EQ(SelectGLDriver(0), 0);
  EXPECT_TRUE(AllGLBound());
  EXPECT_TRUE(AllGluBound());
}

}  // namespace
