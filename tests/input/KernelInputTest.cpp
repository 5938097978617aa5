// The kernel's input row: version 1 builds the module, any other is refused, and the
// timer must exist first.
#include <gtest/gtest.h>

#include "Common/TesIFileSystem.h"
#include "Common/TesIInput.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesITimer.h"
#include "Common/TesIVarSystem.h"
#include "Kernel/include/Kernel.h"

namespace {

// The modules the input module needs, brought up and taken down in the program's order.
void WithPrerequisites(bool withTimer, void (*body)(Kernel&)) {
  Kernel kernel;
  kernel.Init();
  kernel.Create(TES_MODULE_FILESYSTEM, 1);
  kernel.Create(TES_MODULE_VARSYSTEM, 1);
  kernel.Create(TES_MODULE_OUTPUTDEV, 1);
  if (withTimer) kernel.Create(TES_MODULE_TIMER, 1);
  body(kernel);
  if (withTimer) kernel.Release(timer);
  kernel.Release(out);
  kernel.Release(vars);
  kernel.Release(fsys);
  kernel.Shutdown();
}

TEST(KernelInput, VersionOneIsBuiltAndReleased) {
  WithPrerequisites(true, [](Kernel& kernel) {
    TesIModule* module = kernel.Create(TES_MODULE_INPUT, 1);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(module, static_cast<TesIModule*>(input));
    EXPECT_EQ(input->GetType(), TES_MODULE_INPUT);
    EXPECT_EQ(input->GetVersion(), 1);
    kernel.Release(module);
    EXPECT_EQ(input, nullptr);
  });
}

TEST(KernelInputDeathTest, RefusedVersionsAndMissingTimer) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int version : {0, 2, -1}) {
    static int requested;
    requested = version;
    EXPECT_DEATH(WithPrerequisites(true, [](Kernel& k) { k.Create(TES_MODULE_INPUT, requested); }),
                 "Kernel/source/Kernel.cpp/[0-9]+: Invalid Input version\\.")
        << version;
  }
  EXPECT_DEATH(WithPrerequisites(false, [](Kernel& k) { k.Create(TES_MODULE_INPUT, 1); }),
               "Assertion failed: timer!=NULL");
}

}  // namespace
