// The input module on a real window, fed by real X events sent with xdotool: scan codes,
// typed text, relative mouse motion, buttons and wheel, the path without buffered devices,
// and activation by focus.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Common/TesITimer.h"
#include "Kernel/source/Win32Input.h"
#include "Platform/DirectInput.h"
#include "Platform/Keyboard.h"
#include "Platform/SdlWindow.h"
#include "Tessaro/DisplayVariables.h"
#include "Tessaro/Win32Window.h"
#include "tests/support/ModuleHarness.h"
#include "tests/support/XProbe.h"

namespace {

std::vector<InputEvent> received;

struct Receiver final : InputEventReceiver {
  void OnInputEvent(InputEvent* event) override { received.push_back(*event); }
};
Receiver receiver;

class InputXTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PlatformVideoInit()) << "no X display";
    received.clear();
    directInputLibrary = &sdlDirectInputLibrary;
    i_useDirectInput = 1;
    i_captureMouse = 1;
    i_mouseSensitivity = 10.0f;
    i_mouseFilter = 0;
    i_invertMouse = 0;
    v_fullscreen = 0;
    v_width = 640;
    v_height = 480;
    wnd_handle = 0;
    for (Variable* v : {&v_hardwareGamma, &v_fullscreen, &v_width, &v_height, &v_colorBits,
                        &v_hz, &v_gamma, &wnd_handle, &r_overBrightBits}) {
      harness.Register(v);
    }
  }

  // Start-up order: the window, then the input module, then the window is shown.
  void Start() {
    input = &module;
    ASSERT_TRUE(window.Create());
    ASSERT_TRUE(module.Init());
    window.Show();
    ASSERT_TRUE(RunUntil([&] { return window.active && module.active; })) << "no focus";
    xid = std::to_string(XProbe::XWindowOf(static_cast<uint32_t>(wnd_handle.intValue)));
  }

  void TearDown() override {
    if (module.init) module.Shutdown();
    if (window.created) window.Destroy();
    input = nullptr;
    for (Variable* v : {&i_useDirectInput, &i_captureMouse, &i_mouseFilter, &i_mouseSensitivity,
                        &i_repeatRate, &i_invertMouse}) {
      vars->Unregister(v);
    }
    PlatformMessage message;
    while (PeekPlatformMessage(&message)) {}
  }

  // Frames of the main loop (messages, then the input update) until the condition holds.
  bool RunUntil(const std::function<bool()>& done, int frames = 400) {
    for (int i = 0; i < frames; ++i) {
      PlatformMessage message;
      while (PeekPlatformMessage(&message)) DispatchPlatformMessage(message);
      if (module.init) module.Update();
      if (done()) return true;
      SDL_Delay(5);
    }
    return false;
  }

  static void Xdo(const std::string& arguments) {
    std::string command = "xdotool " + arguments;
    ASSERT_EQ(system(command.c_str()), 0) << command;
  }

  std::vector<std::pair<int, int>> Keys() const {
    std::vector<std::pair<int, int>> keys;
    for (const InputEvent& event : received) {
      if (event.type != TES_INPUT_MOUSEMOVE) keys.emplace_back(event.type, event.key);
    }
    return keys;
  }

  ModuleHarness harness;
  Win32Input module{&receiver};
  Win32Window window;
  std::string xid;
};

const int DOWN = TES_INPUT_KEYDOWN, UP = TES_INPUT_KEYUP;

TEST_F(InputXTest, KeysArriveAsScanCodesWithExtendedKeysAbove128) {
  Start();
  Xdo("key --window " + xid + " a Up KP_Enter Escape");
  const std::vector<std::pair<int, int>> expected = {{DOWN, 30}, {UP, 30},   {DOWN, 200},
                                                     {UP, 200},  {DOWN, 156}, {UP, 156},
                                                     {DOWN, 1},  {UP, 1}};
  EXPECT_TRUE(RunUntil([&] { return Keys().size() >= expected.size(); }));
  EXPECT_EQ(Keys(), expected);
  for (const InputEvent& event : received) EXPECT_NE(event.time, 0u);
  EXPECT_EQ(module.GetKey(30), 0);
}

TEST_F(InputXTest, HeldKeyShowsInTheKeyState) {
  Start();
  Xdo("keydown --window " + xid + " Right");
  EXPECT_TRUE(RunUntil([&] { return module.GetKey(205) == 128; }));
  Xdo("keyup --window " + xid + " Right");
  EXPECT_TRUE(RunUntil([&] { return module.GetKey(205) == 0; }));
}

TEST_F(InputXTest, TypedTextFollowsShiftAndTheEditingKeys) {
  Start();
  module.SetTextMode(true);
  Xdo("key --window " + xid + " shift+h i space 2 shift+1 Left BackSpace");
  EXPECT_TRUE(RunUntil([&] { return Keys().size() >= 18; }));
  EXPECT_STREQ(module.GetText(), "Hi !");
  EXPECT_EQ(module.GetTextCursor(), 3);
}

// Each key types with the modifier and lock keys as they were when it went down, including
// keys held before text mode began. The keys of a case mostly arrive within one update.
TEST_F(InputXTest, TypedTextFollowsTheModifierAndLockKeys) {
  struct Case {
    const char* name;
    const char* heldBefore;  // held down before text mode is switched on
    const char* keys;
    const char* text;
  };
  const Case cases[] = {
      {"shift held before text mode", "shift", "h i", "HI"},
      {"control gives control codes", "", "ctrl+a b ctrl+shift+c ctrl+space", "b "},
      {"each key its own modifiers", "", "a shift+a ctrl+a a", "aAa"},
      {"caps lock", "", "Caps_Lock a shift+b Caps_Lock c", "Abc"},
      // The keypad's keys by their names without Num Lock: xdotool itself presses Num Lock
      // to reach names such as KP_7.
      {"num lock", "", "KP_Home Num_Lock KP_Home KP_Delete KP_Multiply shift+KP_Up Num_Lock "
       "KP_Home KP_Add", "7.*+"},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    module.SetTextMode(false);
    module.ClearText();
    received.clear();
    if (*c.heldBefore != '\0') {
      Xdo(std::string("keydown --window ") + xid + " " + c.heldBefore);
      ASSERT_TRUE(RunUntil([&] { return !received.empty(); }));
    }
    module.SetTextMode(true);
    // F12 types nothing; its release marks the end of the case.
    Xdo("key --window " + xid + " " + c.keys + " F12");
    const std::pair<int, int> f12Up(UP, 88);
    EXPECT_TRUE(RunUntil([&] { return !Keys().empty() && Keys().back() == f12Up; }));
    if (*c.heldBefore != '\0') Xdo(std::string("keyup --window ") + xid + " " + c.heldBefore);
    EXPECT_STREQ(module.GetText(), c.text);
  }
  RunUntil([] { return false; }, 5);
  EXPECT_EQ(GetKeyboardModifiers() & (KEYMOD_SHIFT | KEYMOD_CAPS_LOCK | KEYMOD_NUM_LOCK), 0);
}

TEST_F(InputXTest, MouseMotionButtonsAndWheel) {
  Start();
  Xdo("mousemove_relative -- 5 7");
  float dx = 0, dy = 0;
  auto moved = [&] {
    dx = dy = 0;
    for (const InputEvent& event : received) {
      if (event.type == TES_INPUT_MOUSEMOVE) {
        dx += event.dx;
        dy += event.dy;
      }
    }
    return dx == 5.0f && dy == 7.0f;
  };
  EXPECT_TRUE(RunUntil(moved)) << dx << ", " << dy;

  received.clear();
  Xdo("click 1 click 3 click 2 click 4 click 5");
  const std::vector<std::pair<int, int>> expected = {
      {DOWN, TES_KEY_MOUSE1}, {UP, TES_KEY_MOUSE1}, {DOWN, TES_KEY_MOUSE2},
      {UP, TES_KEY_MOUSE2},   {DOWN, TES_KEY_MOUSE3}, {UP, TES_KEY_MOUSE3},
      {DOWN, TES_KEY_WHEEL_UP}, {DOWN, TES_KEY_WHEEL_DOWN}};
  EXPECT_TRUE(RunUntil([&] { return Keys().size() >= expected.size(); }));
  EXPECT_EQ(Keys(), expected);
}

// More motion in one frame than the mouse buffer holds records still arrives whole; the
// system's own key repeats are not keys; a flipped wheel turns the other way.
TEST_F(InputXTest, DevicesMergeMotionAndSkipSystemRepeats) {
  Start();
  uint32_t window = static_cast<uint32_t>(wnd_handle.intValue);
  for (int i = 0; i < 100; ++i) {
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window;
    motion.motion.xrel = 1;
    motion.motion.yrel = i % 2 == 0 ? 2 : 0;
    SDL_PushEvent(&motion);
  }
  SDL_Event key = {};
  key.type = SDL_KEYDOWN;
  key.key.windowID = window;
  key.key.repeat = 1;
  key.key.keysym.scancode = SDL_SCANCODE_A;
  SDL_PushEvent(&key);
  SDL_Event wheel = {};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = window;
  wheel.wheel.y = 1;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  SDL_PushEvent(&wheel);

  module.Update();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].key, TES_KEY_WHEEL_DOWN);
  EXPECT_EQ(received[1].type, TES_INPUT_MOUSEMOVE);
  EXPECT_EQ(received[1].dx, 100.0f);
  EXPECT_EQ(received[1].dy, 100.0f);
}

TEST_F(InputXTest, FocusLossStopsInputUntilTheWindowIsActiveAgain) {
  Start();
  uint32_t other = CreatePlatformWindow("other", WINDOW_CAPTION, 0, 0, 100, 100, nullptr);
  ShowPlatformWindow(other);
  RaisePlatformWindow(other);
  ASSERT_TRUE(RunUntil([&] { return !module.active; }));
  Xdo("key --window " + xid + " b");
  RunUntil([] { return false; }, 40);
  EXPECT_TRUE(received.empty());

  RaisePlatformWindow(static_cast<uint32_t>(wnd_handle.intValue));
  ASSERT_TRUE(RunUntil([&] { return module.active; }));
  Xdo("key --window " + xid + " c");
  EXPECT_TRUE(RunUntil([&] { return Keys().size() >= 2; }));
  EXPECT_EQ(Keys(), (std::vector<std::pair<int, int>>{{DOWN, 46}, {UP, 46}}));
  DestroyPlatformWindow(other);
}

// Without buffered devices the keys come from the window's key messages, and no events
// are sent.
TEST_F(InputXTest, WithoutDirectInputKeysComeFromTheWindowsMessages) {
  i_useDirectInput = 0;
  Start();
  EXPECT_EQ(module.keyboard, nullptr);
  EXPECT_EQ(module.mouse, nullptr);
  Xdo("keydown --window " + xid + " a");
  EXPECT_TRUE(RunUntil([&] { return module.GetKey(30) < 0; }));
  EXPECT_EQ(module.GetKey(31), 0);
  EXPECT_EQ(module.GetKey(240), 0);
  Xdo("keyup --window " + xid + " a");
  EXPECT_TRUE(RunUntil([&] { return module.GetKey(30) == 0; }));
  EXPECT_TRUE(received.empty());
}

// Without a mouse device each update measures the cursor against the point that the display
// size names and puts it back there.
TEST_F(InputXTest, WithoutDirectInputTheCursorIsMeasuredAndCentred) {
  i_useDirectInput = 0;
  Start();
  Xdo("mousemove 300 200");
  EXPECT_TRUE(RunUntil([&] { return module.rawDx == 20 && module.rawDy == 40; }))
      << module.rawDx << ", " << module.rawDy;
  RunUntil([] { return false; }, 5);
  int x, y;
  GetCursorPos(&x, &y);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 240);
  EXPECT_TRUE(received.empty());
}

}  // namespace
