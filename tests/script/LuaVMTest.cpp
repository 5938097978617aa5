/*
 * Checks the life of the script host and the text it prints: start-up with good and bad boot
 * scripts, running files by name, the functions scripts call, and shutdown. Scripts are placed in
 * the fake file system, and printed text is read back from the capture. Tests about start-up call
 * host.Init() themselves, because Start() would clear the text they compare. They then set
 * started, which tells TearDown to shut the host down. The last tests go through Kernel instead
 * and leave the fixture's own host unstarted.
 */
#include <cstdint>
#include <string>

#include "tests/script/ScriptFixture.h"

namespace {

// Built from the adapter's own texts, so the notice is not repeated here. The first test pins its
// opening 22 characters.
const std::string kStartLine =
    std::string("--- Starting ") + LuaAdapter::VersionText() + "  " + LuaAdapter::NoticeText() + "\n";

TEST_F(ScriptTest, InitAnnouncesTheLibraryRunsTheBootScriptAndItsBoot) {
  // The first out runs while the file loads and BOOT is called afterwards, which fixes the order
  // "loaded " then "boot". With no timer set, all three time functions give 0.
  files.files["Procs/Main.lua"] =
      "out('loaded ')\n"
      "function BOOT() out('boot ' .. time() .. ' ' .. frametime() .. ' ' .. frame()) end\n";
  EXPECT_EQ(host.GetType(), 13);
  EXPECT_EQ(host.GetVersion(), 1);
  ASSERT_EQ(host.Init(), 1);
  started = true;
  EXPECT_EQ(output.text, kStartLine + "loaded boot 0 0 0");
  EXPECT_EQ(kStartLine.substr(0, 22), "--- Starting Lua 5.1  ");
  EXPECT_EQ(files.openFiles, 0);
  EXPECT_EQ(StackTop(), 0);
}

// A boot script that is missing, lacks BOOT, or fails in it never stops start-up, and the
// state stays usable.
TEST_F(ScriptTest, BootProblemsLeaveTheHostUsable) {
  struct Case {
    const char* name;
    const char* script;  // null: no boot script
    const char* printed;
  };
  // Only a missing file prints a message. A failing BOOT keeps the "a" it printed before the
  // error. In the strict case merely looking up the absent BOOT raises an error, which start-up
  // has to survive.
  const Case cases[] = {
      {"missing", nullptr, "*** LUA: File Procs/Main.lua not found\n"},
      {"no BOOT", "x = 1", ""},
      {"BOOT fails", "function BOOT() out('a') undefined() out('b') end", "a"},
      {"BOOT not a function", "BOOT = 5", ""},
      {"strict globals",
       "setmetatable(_G, {__index = function(_, name) assert(false, 'undefined ' .. name) end})",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the script of the case before, along with the Run.lua that Run() stored, so a null
    // script really is missing.
    files.files.clear();
    if (c.script != nullptr) files.files["Procs/Main.lua"] = c.script;
    output.text.clear();
    ASSERT_EQ(host.Init(), 1);
    started = true;
    EXPECT_EQ(output.text, kStartLine + c.printed);
    EXPECT_EQ(StackTop(), 0);
    EXPECT_EQ(Run("out('still here')"), "still here");
    // Each case needs a new Lua state, or the strict globals and BOOT of one would reach the next.
    // Clearing started keeps TearDown from shutting down a second time.
    host.Shutdown();
    started = false;
    EXPECT_EQ(State(), nullptr);
  }
}

// Start-up runs before the packs are read, so a boot script that only a pack holds is not
// found; scripts in packs load once the packs are read.
TEST_F(ScriptTest, ScriptsInPacksLoadOnceThePacksAreRead) {
  files.packFiles["Procs/Main.lua"] = "out('boot script ran')";
  files.packFiles["Models/Crate.lua"] = "out('from the pack')";
  ASSERT_EQ(host.Init(), 1);
  started = true;
  EXPECT_EQ(output.text, kStartLine + "*** LUA: File Procs/Main.lua not found\n");

  output.text.clear();
  files.ReadPacks();
  EXPECT_TRUE(host.DoFile("Models/Crate.lua"));
  EXPECT_EQ(output.text, "from the pack");
  EXPECT_EQ(files.openFiles, 0);
}

TEST_F(ScriptTest, DoFileReportsEachKindOfFailure) {
  Start();
  struct Case {
    const char* name;
    const char* file;  // null: no such file
    const char* printed;
    bool ok;
  };
  // An empty file counts as not found, and a compiled chunk is reported as a syntax error. Text
  // printed before a runtime error stays in front of the message, so that case begins with "a".
  // Values a chunk returns are dropped.
  const Case cases[] = {
      {"good", "out('ran')", "ran", true},
      {"missing", nullptr, "*** LUA: File Case.lua not found\n", false},
      {"empty", "", "*** LUA: File Case.lua not found\n", false},
      {"syntax", "out('x'", "*** LUA: Syntax error during pre-compilation in file Case.lua\n", false},
      {"runtime", "out('a') local t = nil; t.x = 1 out('b')",
       "a*** LUA: Error while running the chunk in file Case.lua\n", false},
      {"precompiled", "\x1bLuaQ\x01\x04garbage",
       "*** LUA: Syntax error during pre-compilation in file Case.lua\n", false},
      {"returns values", "return 1, 2, 3", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.files.erase("Case.lua");
    if (c.file != nullptr) files.files["Case.lua"] = c.file;
    output.text.clear();
    EXPECT_EQ(host.DoFile("Case.lua"), c.ok);
    EXPECT_EQ(output.text, c.printed);
    // Checked for failures as well as successes: the file must be closed and the stack emptied on
    // every path.
    EXPECT_EQ(files.openFiles, 0);
    EXPECT_EQ(StackTop(), 0);
  }
}

TEST_F(ScriptTest, DoFileWithoutANameIsNotFound) {
  Start();
  EXPECT_FALSE(host.DoFile(nullptr));
  EXPECT_EQ(output.text, "*** LUA: File (null) not found\n");
}

TEST_F(ScriptTest, TheStackStaysTheSameOverManyCalls) {
  Start();
  files.files["Good.lua"] = "return 1, 2, 3";
  files.files["Bad.lua"] = "local t = nil; return t.x";
  files.files["Broken.lua"] = "return (";
  // Covers returned values, a runtime error, a syntax error and a call to a missing function. Even
  // one value left behind per round would show as a top of 1000.
  for (int i = 0; i < 1000; ++i) {
    host.DoFile("Good.lua");
    host.DoFile("Bad.lua");
    host.DoFile("Broken.lua");
    luaState.CallGlobal("NoSuchFunction");
  }
  EXPECT_EQ(StackTop(), 0);
}

TEST_F(ScriptTest, OutPrintsValuesAsTheyAre) {
  Start();
  struct Case {
    const char* script;
    const char* printed;
  };
  // Text is not treated as a format, so percent signs come out unchanged. 1/3 shows 16 digits,
  // where Lua's own tostring stops at 14. nil, a table and no argument print nothing.
  const Case cases[] = {
      {"out('%d%%s')", "%d%%s"},
      {"out(5)", "5"},
      {"out(-2.5)", "-2.5"},
      {"out(1/3)", "0.3333333333333333"},
      {"out(nil)", ""},
      {"out({})", ""},
      {"out()", ""},
      {"out('a\\nb')", "a\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.printed);
  }
}

TEST_F(ScriptTest, ErrorPrintsAndTheScriptGoesOn) {
  Start();
  EXPECT_EQ(Run("error('x') out('after')"), "*** LUA ERROR: x\nafter");
  // Here error prints and returns instead of raising, so the calls after it still run. With nil or
  // no argument it prints nothing at all.
  EXPECT_EQ(Run("error(7) error(nil) error() out('after')"), "*** LUA ERROR: 7\nafter");
  EXPECT_EQ(Run("error('100%')"), "*** LUA ERROR: 100%\n");
  const std::string longText = Run("error(string.rep('x', 5000))");
  // The prefix takes 15 characters, leaving five of the x's. The limit below shows that the
  // 5000-character message is cut.
  EXPECT_EQ(longText.substr(0, 20), "*** LUA ERROR: xxxxx");
  EXPECT_LT(longText.size(), 1024u);
}

TEST_F(ScriptTest, TimeGlobalsReadTheTimer) {
  Start();
  EXPECT_EQ(Run("out(time() .. ' ' .. frametime() .. ' ' .. frame())"), "0 0 0");

  FakeTimer clock;
  timer = &clock;
  struct Case {
    double time;
    double frameTime;
    int64_t frameCount;
    const char* printed;
  };
  // frame() gives the low 32 bits of the count as a signed number: 2^32 + 5 becomes 5, 2^31
  // becomes -2147483648 and 0xFFFFFFFF becomes -1.
  const Case cases[] = {
      {1.5, 0.25, 2, "1.5 0.25 2"},
      {0, 0, (int64_t{1} << 32) + 5, "0 0 5"},
      {0, 0, int64_t{1} << 31, "0 0 -2147483648"},
      {0, 0, 0xFFFFFFFF, "0 0 -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    clock.time = c.time;
    clock.frameTime = c.frameTime;
    clock.frameCount = c.frameCount;
    EXPECT_EQ(Run("out(time()) out(' ') out(frametime()) out(' ') out(frame())"), c.printed);
  }
  timer = nullptr;  // the clock ends with this test
}

TEST_F(ScriptTest, OnlyTheFourLibrariesAndTheOlderNamesAreOpen) {
  Start();
  // type() of an absent global gives the text "nil" without an error, so four absent names join
  // into one string.
  EXPECT_EQ(Run("out(type(io) .. type(os) .. type(package) .. type(require))"),
            "nilnilnilnil");
  EXPECT_EQ(Run("out(type(string) .. type(math) .. type(debug))"), "tabletabletable");
}

}  // namespace

namespace {

class ScriptKernelTest : public ScriptTest {
 protected:
  void SetUp() override {
    // An override replaces the base step, so it has to be called by hand; otherwise fsys and out
    // would not point to the fakes.
    ScriptTest::SetUp();
    kernel.Init();
  }
  void TearDown() override {
    ScriptTest::TearDown();
    kernel.Shutdown();
  }

  Kernel kernel;
};

TEST_F(ScriptKernelTest, KernelCreatesAndReleasesTheScriptHost) {
  TesIModule* module = kernel.Create(TES_MODULE_VM, 1);
  ASSERT_NE(module, nullptr);
  // Create also stores the module in the global vm, and Release sets that back to null.
  EXPECT_EQ(module, vm);
  EXPECT_EQ(module->GetType(), 13);
  kernel.Release(module);
  EXPECT_EQ(vm, nullptr);
}

using ScriptKernelDeathTest = ScriptKernelTest;

TEST_F(ScriptKernelDeathTest, KernelRefusesOtherVersions) {
  // The refusal ends the process, so EXPECT_DEATH runs the call in a child process and matches its
  // error output against the pattern.
  EXPECT_DEATH(kernel.Create(TES_MODULE_VM, 2), "Invalid Virtual Machine version\\.");
}

}  // namespace
