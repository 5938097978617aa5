// The input module's events reach the game the kernel makes, over scripted devices.
#include <gtest/gtest.h>

#include "Common/TesIRender.h"
#include "Kernel/include/Kernel.h"
#include "Kernel/source/Win32Input.h"
#include "Platform/DirectInput.h"
#include "Platform/SdlWindow.h"
#include "tests/game/GameFixture.h"
#include "tests/input/FakeDirectInput.h"

namespace {

// Only the address is used, as a non-null value for `render`.
char placeholder;

// The kernel makes the input module and the game, as the program does.
class GameInputTest : public GameTest {
 protected:
  GameInputTest() { makeGame = false; }
  void SetUp() override {
    ASSERT_TRUE(PlatformVideoInit()) << "no X display";
    GameTest::SetUp();
    fakeWorld = FakeWorld();
    directInputLibrary = &fakeDirectInputLibrary;
    render = reinterpret_cast<TesIRender*>(&placeholder);
    // Cleared first because `Create` is what sets this global: the next lines call through `input`
    // and `game` without assigning either.
    input = nullptr;
    kernel.Init();
    kernel.AddModule(gameModuleRow);
    kernel.Create(TES_MODULE_INPUT, 1);
    input->Init();
    kernel.Create(TES_MODULE_GAME, 1);
    made = static_cast<Game*>(game);
    // The libraries have to be named before `Start()` brings the game up with them.
    made->libraries = testLibraries;
    Start();
    // `TestUI::IsActive` reads this variable on each call, so 1 makes the ui take the keys.
    varSystem.CreateInt("test_ui_active", 1, 0);
  }
  void TearDown() override {
    // Null when a test has released the game itself; shutting it down again through `made` would
    // then use a dead object.
    if (game != nullptr) {
      made->Shutdown();
      kernel.Release(game);
    }
    started = false;
    input->Shutdown();
    for (Variable* v : {&i_useDirectInput, &i_captureMouse, &i_mouseFilter, &i_mouseSensitivity, &i_repeatRate,
                        &i_invertMouse}) {
      vars->Unregister(v);
    }
    kernel.Release(input);
    directInputLibrary = &sdlDirectInputLibrary;
    render = nullptr;
    GameTest::TearDown();
    kernel.Shutdown();
  }
  void Press(uint32_t scan) {
    // 0x80 is DirectInput's pressed bit, so scan 30 comes out as "KeyEvent 30 1".
    fakeWorld.devices[DI_SYSKEYBOARD]->Add(scan, 0x80, 100);
    input->Update();
  }

  Kernel kernel;
};

TEST_F(GameInputTest, KeysReachTheActiveUi) {
  Press(30);
  EXPECT_TRUE(Has("[ui] KeyEvent 30 1"));
}

TEST_F(GameInputTest, ReleasedGameGetsNoMoreEvents) {
  made->Shutdown();
  kernel.Release(game);
  // Shutdown writes its own lines to the log, so they are dropped before the key is pressed.
  gameLog.clear();
  Press(30);
  EXPECT_TRUE(gameLog.empty());
}

}  // namespace
