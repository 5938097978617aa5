/*
 * Checks how the kernel creates, checks and releases the engine by the row added in SetUp. Fatal
 * and Assertion build matchers for the two kinds of message with which the kernel ends the
 * program, and the death tests compare them with the output of a child process.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Engine/source/Engine.h"
#include "Kernel/include/Kernel.h"
#include "tests/engine/RecordingRender.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/FakeTimer.h"
#include "tests/support/ModuleHarness.h"

namespace {

using testing::ContainsRegex;
using testing::HasSubstr;

// Any module handed back to the kernel, of the type and version it is told.
class FakeModule final : public TesIModule {
 public:
  FakeModule(int type, int version) : type(type), version(version) {}
  int GetType() override { return type; }
  int GetVersion() override { return version; }

 private:
  int type;
  int version;
};

// The kernel holding the engine's row, over stand-ins for the modules the engine needs.
class EngineRowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel.Init();
    kernel.AddModule(engineModuleRow);
    fsys = &files;
    timer = &clock;
    render = &recorder;
  }
  void TearDown() override {
    // The engine is released while the file system, timer and renderer it was built over are still
    // set.
    if (engine != nullptr) kernel.Release(engine);
    render = nullptr;
    timer = nullptr;
    fsys = nullptr;
    // The harness's globals go with it, after the kernel has checked them.
    TesIVarSystem* keptVars = vars;
    // Both pointers are kept and put back once the kernel is shut down, since the harness is
    // destroyed after this function.
    TesIOutputDev* keptOut = out;
    vars = nullptr;
    out = nullptr;
    kernel.Shutdown();
    vars = keptVars;
    out = keptOut;
  }

  ModuleHarness harness;
  FakeFileSystem files;
  FakeTimer clock;
  RecordingRender recorder;
  Kernel kernel;
};

testing::Matcher<const std::string&> Fatal(const std::string& message) {
  // The message becomes part of a regular expression, so callers escape its dots; the line number
  // in Kernel.cpp may be any.
  return ContainsRegex("\\*\\*\\* Error Kernel/source/Kernel\\.cpp/[0-9]+: " + message + "\n");
}

testing::Matcher<const std::string&> Assertion(const std::string& expression) {
  return HasSubstr("*** Assertion failed: " + expression + " / Kernel/source/Kernel.cpp / ");
}

TEST_F(EngineRowTest, TheKernelBuildsTheEngineAtVersionOneAndFreesIt) {
  TesIModule* made = kernel.Create(TES_MODULE_ENGINE, 1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, static_cast<TesIModule*>(engine));
  EXPECT_EQ(made->GetType(), TES_MODULE_ENGINE);
  EXPECT_EQ(made->GetVersion(), 1);
  ASSERT_TRUE(engine->Init());
  EXPECT_TRUE(engine->Shutdown());
  kernel.Release(made);
  EXPECT_EQ(engine, nullptr);
}

TEST_F(EngineRowTest, WrongVersionsAndOrdersEndTheProgram) {
  // EXPECT_DEATH runs its statement in a child process, so the changes to render and game below do
  // not reach the test itself, and the engine made in between stays alive for the later checks.
  EXPECT_DEATH(kernel.Create(TES_MODULE_ENGINE, 2), Fatal("Invalid Engine version\\."));
  EXPECT_DEATH(
      {
        render = nullptr;
        kernel.Create(TES_MODULE_ENGINE, 1);
      },
      Assertion("render!=NULL"));
  kernel.Create(TES_MODULE_ENGINE, 1);
  EXPECT_DEATH(
      {
        FakeModule newer(TES_MODULE_ENGINE, 2);
        kernel.Release(&newer);
      },
      Fatal("Bad version\\."));
  EXPECT_DEATH(
      {
        FakeModule running(TES_MODULE_GAME, 1);
        game = reinterpret_cast<TesIGame*>(&running);
        kernel.Release(engine);
      },
      Assertion("game==NULL"));
  // The engine still exists here, and the renderer has to outlast it.
  EXPECT_DEATH(kernel.Release(render), Assertion("engine==NULL"));
}

}  // namespace
