// The game's row in the kernel: created at version 1 only, after the modules it needs, and
// released only when it is of version 1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Common/TesIRender.h"
#include "Kernel/include/Kernel.h"
#include "tests/game/GameFixture.h"

namespace {

// Stands in for the renderer, which the kernel only checks is there.
char placeholder;

// Any module the kernel is handed back, of the type and version it is told.
class FakeModule final : public TesIModule {
 public:
  FakeModule(int type, int version) : type(type), version(version) {}
  int GetType() override { return type; }
  int GetVersion() override { return version; }

 private:
  int type;
  int version;
};

class GameRowTest : public GameTest {
 protected:
  GameRowTest() { makeGame = false; }
  void SetUp() override {
    GameTest::SetUp();
    // The row hooks the kernel's own input module, which these tests do without.
    input = nullptr;
    render = reinterpret_cast<TesIRender*>(&placeholder);
    kernel.Init();
    kernel.AddModule(gameModuleRow);
  }
  void TearDown() override {
    // Covers tests that leave their game made; after `MakesTheGameAtVersionOne` the global is
    // already null and there is nothing to release.
    if (game != nullptr) kernel.Release(game);
    render = nullptr;
    GameTest::TearDown();
    kernel.Shutdown();
  }

  Kernel kernel;
};

// The source line is matched as any digits, so edits to the kernel don't break the tests.
// `message` is a regular expression too, which is why callers escape its full stop.
testing::Matcher<const std::string&> KernelFatal(const std::string& message) {
  return testing::ContainsRegex("\\*\\*\\* Error Kernel/source/Kernel\\.cpp/[0-9]+: " + message);
}

TEST_F(GameRowTest, MakesTheGameAtVersionOne) {
  TesIModule* module = kernel.Create(TES_MODULE_GAME, 1);
  ASSERT_NE(module, nullptr);
  // The caller gets the same object that `Create` puts in the global `game`, and `Release` sets
  // that global back to null.
  EXPECT_EQ(module, static_cast<TesIModule*>(game));
  EXPECT_EQ(module->GetType(), TES_MODULE_GAME);
  EXPECT_EQ(module->GetVersion(), 1);
  kernel.Release(module);
  EXPECT_EQ(game, nullptr);
}

// One way to make the kernel end the program: `run` does it with the fixture's kernel, and `dies`
// must match what the dying process writes to stderr. `name` becomes part of the test's name, so
// it may hold only letters, digits and underscores.
struct RowDeathCase {
  const char* name;
  std::function<void(Kernel&)> run;
  testing::Matcher<const std::string&> dies;
};

// GoogleTest finds this by its name and prints the case's name in place of its raw bytes.
void PrintTo(const RowDeathCase& c, std::ostream* os) { *os << c.name; }

class GameRowDeathTest : public GameRowTest, public testing::WithParamInterface<RowDeathCase> {};

// `EXPECT_DEATH` runs the statement in a child process. The globals a case sets to null and the
// game it makes exist only there, so `TearDown` in the parent still finds everything as `SetUp`
// left it.
TEST_P(GameRowDeathTest, EndsTheProgram) { EXPECT_DEATH(GetParam().run(kernel), GetParam().dies); }

// A plain substring that stops just before the source line, so no escaping is needed and the line
// number stays open.
testing::Matcher<const std::string&> Needs(const std::string& global) {
  return testing::HasSubstr("*** Assertion failed: " + global + "!=NULL / Kernel/source/Kernel.cpp / ");
}

INSTANTIATE_TEST_SUITE_P(
    Game, GameRowDeathTest,
    testing::Values(
        RowDeathCase{"DeveloperVersion", [](Kernel& k) { k.Create(TES_MODULE_GAME, 127); },
                     KernelFatal("Invalid Game version\\.")},
        RowDeathCase{"ReleaseOfAnotherVersion",
                     [](Kernel& k) {
                       // A real game comes first, so the release is refused for the version 2 that
                       // the fake reports and not for want of a game.
                       k.Create(TES_MODULE_GAME, 1);
                       FakeModule newer(TES_MODULE_GAME, 2);
                       k.Release(&newer);
                     },
                     KernelFatal("Bad version\\.")},
        RowDeathCase{"SecondGame",
                     [](Kernel& k) {
                       k.Create(TES_MODULE_GAME, 1);
                       // The first game is still in the global, which `Create` requires to be
                       // null.
                       k.Create(TES_MODULE_GAME, 1);
                     },
                     testing::HasSubstr("*** Assertion failed: game==NULL")},
        RowDeathCase{"WithoutEngine", [](Kernel& k) { engine = nullptr; k.Create(TES_MODULE_GAME, 1); }, Needs("engine")},
        RowDeathCase{"WithoutRenderer", [](Kernel& k) { render = nullptr; k.Create(TES_MODULE_GAME, 1); }, Needs("render")},
        RowDeathCase{"WithoutTimer", [](Kernel& k) { timer = nullptr; k.Create(TES_MODULE_GAME, 1); }, Needs("timer")},
        RowDeathCase{"WithoutOutput", [](Kernel& k) { out = nullptr; k.Create(TES_MODULE_GAME, 1); }, Needs("out")},
        RowDeathCase{"WithoutVariables", [](Kernel& k) { vars = nullptr; k.Create(TES_MODULE_GAME, 1); }, Needs("vars")}),
    [](const testing::TestParamInfo<RowDeathCase>& info) { return std::string(info.param.name); });

TEST_F(GameRowTest, TheGameNeedsNoSoundLayerYet) {
  // Unlike the five globals in the cases above, this one may be null when the game is made.
  sound = nullptr;
  EXPECT_NE(kernel.Create(TES_MODULE_GAME, 1), nullptr);
}

}  // namespace
