// The main window on the real X display: placement, full screen, gamma, the window
// procedure's close and activation handling, and destruction.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>

#include "Common/TesIInput.h"
#include "Platform/SdlWindow.h"
#include "Tessaro/DisplayVariables.h"
#include "Tessaro/Win32Window.h"
#include "tests/support/ModuleHarness.h"
#include "tests/support/XProbe.h"
#include "tests/window/ScriptedDisplay.h"

namespace {

// Records the activations the window procedure hands to the input module.
class RecordingInput final : public TesIInput {
 public:
  int GetVersion() override { return 1; }
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  bool Poll() override { return true; }
  void Update() override {}
  void Activate(bool active) override { activations.push_back(active); }
  void CaptureMouse(bool) override {}
  int GetKey(int) override { return 0; }
  const char* KeyName(int) override { return ""; }
  int KeyCode(const char*) override { return 0; }
  const char* GetText() override { return ""; }
  int GetTextCursor() override { return 0; }
  void SetTextMode(bool) override {}
  void ClearText() override {}

  std::vector<bool> activations;
};

// Hands waiting messages to their windows until the condition holds or the rounds (5 ms
// each) run out.
bool PumpUntil(const std::function<bool()>& done, int rounds = 400) {
  for (int i = 0; i < rounds; ++i) {
    PlatformMessage message;
    while (PeekPlatformMessage(&message)) DispatchPlatformMessage(message);
    if (done()) return true;
    SDL_Delay(5);
  }
  return false;
}

// Queues a made-up event as if the window system had sent it. The window handles double as SDL
// window ids, so a handle can be passed straight in.
void PushWindowEvent(uint32_t window, SDL_WindowEventID event) {
  SDL_Event message = {};
  message.type = SDL_WINDOWEVENT;
  message.window.windowID = window;
  message.window.event = event;
  SDL_PushEvent(&message);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PlatformVideoInit()) << "no X display";
    v_fullscreen = 0;
    v_width = 640;
    v_height = 480;
    // Depth and rate start at values that a windowed Create must replace, which the first test
    // checks.
    v_colorBits = 16;
    v_hz = 60;
    v_gamma = 1.3375f;
    // One bit means a factor of 1 << 1 = 2, the factor the expected ramp is built with further
    // down.
    r_overBrightBits = 1;
    v_hardwareGamma = 0;
    wnd_handle = 0;
    for (Variable* v : {&v_hardwareGamma, &v_fullscreen, &v_width, &v_height, &v_colorBits,
                        &v_hz, &v_depthBits, &v_stencilBits, &v_gamma, &wnd_handle,
                        &r_overBrightBits}) {
      harness.Register(v);
    }
    SDL_DisplayMode mode;
    SDL_GetDesktopDisplayMode(0, &mode);
    desktopWidth = mode.w;
    desktopHeight = mode.h;
    desktopBits = SDL_BITSPERPIXEL(mode.format);
  }
  void TearDown() override {
    // It may point to a recorder on the test body's stack, which is gone by now.
    input = nullptr;
    PlatformMessage message;
    // Messages left over are taken and dropped, not dispatched, so the next test does not meet
    // events for windows of this one.
    while (PeekPlatformMessage(&message)) {}
  }

  uint32_t Handle() const { return static_cast<uint32_t>(wnd_handle.intValue); }

  ModuleHarness harness;
  XProbe probe;
  int desktopWidth = 0, desktopHeight = 0, desktopBits = 0;
};

TEST_F(WindowTest, WindowedClientAreaIsCentred) {
  // The odd size checks the rounding: on a desktop 1920 wide, 641 leaves 1279, and half of that is
  // cut to 639.
  const int sizes[][2] = {{640, 480}, {641, 481}};
  for (const auto& size : sizes) {
    v_width = size[0];
    v_height = size[1];
    Win32Window window;
    ASSERT_TRUE(window.Create());
    ASSERT_NE(wnd_handle.intValue, 0);
    EXPECT_TRUE(PlatformWindowExists(Handle()));
    EXPECT_FALSE(window.fullscreen);
    // A window cannot choose its own depth or rate, so the variables change from 16 to the
    // desktop's depth and from 60 to 0.
    EXPECT_EQ(v_colorBits.intValue, desktopBits);
    EXPECT_EQ(v_hz.intValue, 0);
    window.Show();
    // The window system shows the window in its own time, so its place is measured only once it is
    // viewable.
    ASSERT_TRUE(PumpUntil([&] { return probe.Viewable(Handle()); }));

    int x, y, width, height;
    ASSERT_TRUE(probe.Rect(Handle(), &x, &y, &width, &height));
    EXPECT_EQ(width, size[0]);
    EXPECT_EQ(height, size[1]);
    EXPECT_EQ(x, (desktopWidth - size[0]) / 2);
    EXPECT_EQ(y, (desktopHeight - size[1]) / 2);

    // Destroy zeroes wnd_handle, so the old handle is kept to check that the window has gone.
    uint32_t handle = Handle();
    window.Destroy();
    EXPECT_EQ(wnd_handle.intValue, 0);
    EXPECT_FALSE(PlatformWindowExists(handle));
    EXPECT_FALSE(window.created);
  }
  EXPECT_NE(harness.output.text.find("--- Creating Window\n"), std::string::npos);
  EXPECT_NE(harness.output.text.find("--- Destroying window\n"), std::string::npos);
}

// The X server takes the ramp, so the renderer compensates for the overbright factor.
TEST_F(WindowTest, ShownWindowGetsTheHardwareRamp) {
  Win32Window window;
  window.Create();
  window.Show();
  // SetUp left this at 0, so the 1 comes from creating or showing the window.
  EXPECT_EQ(v_hardwareGamma.floatValue, 1.0f);
  window.Destroy();
}

TEST_F(WindowTest, FullScreenInAModeTheScreenLacksKeepsTheDesktopSize) {
  v_fullscreen = 1;
  Win32Window window;
  window.Create();
  EXPECT_TRUE(window.fullscreen);
  window.Show();
  ASSERT_TRUE(PumpUntil([&] { return probe.Viewable(Handle()); }));
  // The refusal is reported but is not fatal: the window still opens and covers the desktop as it
  // is.
  EXPECT_NE(harness.output.text.find("The video mode 640x480x16-bit color is not supported\n"),
            std::string::npos)
      << harness.output.text;
  int x, y, width, height;
  ASSERT_TRUE(probe.Rect(Handle(), &x, &y, &width, &height));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(width, desktopWidth);
  EXPECT_EQ(height, desktopHeight);
  window.Destroy();
  EXPECT_NE(harness.output.text.find("--- display restored\n"), std::string::npos);
}

TEST_F(WindowTest, FullScreenInTheDesktopModeIsSetAndGivenBack) {
  v_fullscreen = 1;
  // Asking for the mode the desktop already has lets the change succeed on whatever screen runs
  // the test.
  v_width = desktopWidth;
  v_height = desktopHeight;
  v_colorBits = desktopBits;
  v_hz = 0;
  Win32Window window;
  window.Create();
  window.Show();
  char line[128];
  snprintf(line, sizeof(line), "--- video mode %dx%dx%d at 0 Hz set\n", desktopWidth,
           desktopHeight, desktopBits);
  EXPECT_NE(harness.output.text.find(line), std::string::npos) << harness.output.text;
  uint32_t handle = Handle();
  EXPECT_TRUE(SDL_GetWindowFlags(SDL_GetWindowFromID(handle)) & SDL_WINDOW_FULLSCREEN);
  window.Destroy();
  EXPECT_FALSE(window.fullscreen);
  EXPECT_NE(harness.output.text.find("--- display restored\n"), std::string::npos);
}

TEST_F(WindowTest, CloseLeavesTheWindowOpen) {
  Win32Window window;
  window.Create();
  window.Show();
  PushWindowEvent(Handle(), SDL_WINDOWEVENT_CLOSE);
  bool quit = false;
  // Always returning false keeps this going for all 40 rounds, about 200 ms, so a late quit is
  // noticed too. SDL_PEEKEVENT leaves the event in the queue.
  PumpUntil([&] {
    SDL_Event message;
    if (SDL_PeepEvents(&message, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) quit = true;
    return false;
  }, 40);
  EXPECT_FALSE(quit);
  EXPECT_TRUE(PlatformWindowExists(Handle()));
  EXPECT_TRUE(probe.Viewable(Handle()));
  window.Destroy();
}

TEST_F(WindowTest, FocusActivatesAndDeactivatesInputOncePerChange) {
  RecordingInput recording;
  input = &recording;
  Win32Window window;
  window.Create();
  window.Show();
  // The first activation must have arrived before the focus is moved away, or the recorded order
  // would not be certain.
  ASSERT_TRUE(PumpUntil([&] { return window.active; }));

  // Another window takes the focus for real, then gives it back.
  uint32_t other = CreatePlatformWindow("other", WINDOW_CAPTION, 0, 0, 100, 100, nullptr);
  ShowPlatformWindow(other);
  RaisePlatformWindow(other);
  ASSERT_TRUE(PumpUntil([&] { return !window.active; }));
  RaisePlatformWindow(Handle());
  ASSERT_TRUE(PumpUntil([&] { return window.active; }));
  // A second gain while already active must not reach the input module, or the list below would
  // have a fourth entry.
  PushWindowEvent(Handle(), SDL_WINDOWEVENT_FOCUS_GAINED);
  // Gives the extra event time to be handled, since there is no change to wait for.
  PumpUntil([] { return false; }, 20);

  // Compared before anything is destroyed, so activations caused by the teardown do not count.
  EXPECT_EQ(recording.activations, (std::vector<bool>{true, false, true}));
  DestroyPlatformWindow(other);
  window.Destroy();
}

// Leaving full screen gives the desktop its ramp and mode back; coming back sets both again.
TEST_F(WindowTest, FullScreenFocusLossGivesTheDesktopBack) {
  v_fullscreen = 1;
  // Declared before the window, which uses it until destroyed, so it is destroyed after it.
  ScriptedDisplay screen;
  // The script reports the real desktop's size and depth, since the window itself still opens on
  // the real display.
  screen.desktop = DesktopMode{desktopWidth, desktopHeight, desktopBits, 0};
  Win32Window window(screen);
  window.Create();
  window.Show();
  ASSERT_TRUE(PumpUntil([&] { return window.active; }));

  // Only the difference matters, so restores made while the window was being set up do no harm.
  int restoresBefore = screen.restores;
  harness.output.text.clear();
  PushWindowEvent(Handle(), SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(PumpUntil([&] { return !window.active; }));
  EXPECT_EQ(screen.restores, restoresBefore + 1);
  // Entry 100 of the linear desktop ramp, which shows the brightened one was replaced.
  EXPECT_EQ(screen.lastRamp[0][100], 100 << 8);
  EXPECT_NE(harness.output.text.find("--- display restored\n"), std::string::npos);

  // Cleared again, so the heading below can come only from regaining the focus.
  harness.output.text.clear();
  PushWindowEvent(Handle(), SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_TRUE(PumpUntil([&] { return window.active; }));
  EXPECT_NE(harness.output.text.find("--- Setting display\n"), std::string::npos);
  GammaRamp expected;
  // The same gamma and factor as SetUp's v_gamma and r_overBrightBits.
  Win32Display::BuildGammaRamp(1.3375f, 2.0f, expected);
  EXPECT_EQ(memcmp(screen.lastRamp, expected, sizeof(GammaRamp)), 0);
  window.Destroy();
}

}  // namespace
