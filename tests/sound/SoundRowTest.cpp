/*
 * Checks how the kernel creates and releases the sound layer through its module row. The kernel is
 * real, while the timer is a fake and the other globals come from the module harness. A normal
 * create and release is followed by the cases that end the program, which run as death tests and
 * are matched against the error text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kernel/include/Kernel.h"
#include "Sound/source/Sound.h"
#include "tests/support/FakeTimer.h"
#include "tests/support/ModuleHarness.h"

namespace {

using testing::ContainsRegex;
using testing::HasSubstr;

// Any module handed back to the kernel, of the type and version it is told.
class FakeModule final : public TesIModule {
 public:
  // Reports whatever type and version it is given, so Release can be handed a version that the row
  // does not accept.
  FakeModule(int type, int version) : type(type), version(version) {}
  int GetType() override { return type; }
  int GetVersion() override { return version; }

 private:
  int type;
  int version;
};

// The kernel holding the sound layer's row, over stand-ins for the modules it needs.
class SoundRowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kernel.Init();
    kernel.AddModule(soundModuleRow);
    timer = &clock;
  }
  void TearDown() override {
    // Covers tests that end with the layer still made, and has to happen while the kernel is
    // running.
    if (sound != nullptr) kernel.Release(sound);
    timer = nullptr;
    // The harness's globals go with it, after the kernel has checked them.
    TesIVarSystem* keptVars = vars;
    TesIOutputDev* keptOut = out;
    vars = nullptr;
    out = nullptr;
    kernel.Shutdown();
    vars = keptVars;
    out = keptOut;
  }

  ModuleHarness harness;
  FakeTimer clock;
  Kernel kernel;
};

testing::Matcher<const std::string&> Fatal(const std::string& message) {
  // The message is part of a regular expression, so callers escape its dots. The source line
  // matches any number.
  return ContainsRegex("\\*\\*\\* Error Kernel/source/Kernel\\.cpp/[0-9]+: " + message + "\n");
}

testing::Matcher<const std::string&> Assertion(const std::string& expression) {
  // Matched literally, so expressions need no escaping, and the text stops just before the line
  // number.
  return HasSubstr("*** Assertion failed: " + expression + " / Kernel/source/Kernel.cpp / ");
}

TEST_F(SoundRowTest, TheKernelBuildsTheSoundLayerAtVersionOneAndFreesIt) {
  TesIModule* made = kernel.Create(TES_MODULE_SOUND, 1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, static_cast<TesIModule*>(sound));
  EXPECT_EQ(made->GetType(), TES_MODULE_SOUND);
  EXPECT_EQ(made->GetVersion(), 1);
  kernel.Release(made);
  EXPECT_EQ(sound, nullptr);
}

// Each death statement runs in a child process. The globals it clears stay set in the test itself,
// so the later cases start from a complete set of modules.
TEST_F(SoundRowTest, WrongVersionsAndMissingModulesEndTheProgram) {
  EXPECT_DEATH(kernel.Create(TES_MODULE_SOUND, 2), Fatal("Invalid Sound version\\."));
  EXPECT_DEATH(
      {
        timer = nullptr;
        kernel.Create(TES_MODULE_SOUND, 1);
      },
      Assertion("timer!=NULL"));
  EXPECT_DEATH(
      {
        vars = nullptr;
        kernel.Create(TES_MODULE_SOUND, 1);
      },
      Assertion("vars!=NULL"));
  // Made in the test process, so that the next create finds sound already set. TearDown releases
  // it.
  kernel.Create(TES_MODULE_SOUND, 1);
  EXPECT_DEATH(kernel.Create(TES_MODULE_SOUND, 1), Assertion("sound==NULL"));
  EXPECT_DEATH(
      {
        FakeModule newer(TES_MODULE_SOUND, 2);
        kernel.Release(&newer);
      },
      Fatal("Bad version\\."));
}

}  // namespace
