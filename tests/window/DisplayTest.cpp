// The display's mode changes with their fallbacks, the gamma ramp and its restore, against a
// scripted screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "Tessaro/DisplayVariables.h"
#include "Tessaro/Win32Display.h"
#include "tests/support/ModuleHarness.h"
#include "tests/window/ScriptedDisplay.h"

namespace {

// The masks of settings fields that the tests expect per attempt. kWhole asks for depth and size
// in one call, kWholeHz adds the refresh rate, and kSize is the second half of a change made in
// two calls, after DM_BITSPERPEL alone.
const int kWhole = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
const int kWholeHz = kWhole | DM_DISPLAYFREQUENCY;
const int kSize = DM_PELSWIDTH | DM_PELSHEIGHT;

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No real window is needed: the scripted screen grants a device context to any nonzero handle,
    // and refuses one to 0.
    wnd_handle = 7;
    v_width = 640;
    v_height = 480;
    v_hz = 0;
    v_hardwareGamma = 0;
    for (Variable* v : {&v_hardwareGamma, &v_width, &v_height, &v_hz, &wnd_handle}) {
      harness.Register(v);
    }
  }
  // The handle is a global that outlives the fixture, so it is zeroed for the next test.
  void TearDown() override { wnd_handle = 0; }

  ModuleHarness harness;
  ScriptedDisplay screen;
};

// One scripted mode change. Each attempt with settings takes the next entry of answers, and
// attempts beyond the list succeed. expectedAttempts holds the field masks in the order they must
// be asked.
struct ModeCase {
  const char* name;
  DisplayMode mode;
  std::vector<int> answers;
  std::vector<int> expectedAttempts;
  bool succeeds;
  const char* message;  // the success line or the failure report
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class DisplayModeTest : public DisplayTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DisplayModeTest, FallsBackAndReports) {
  const ModeCase& c = GetParam();
  screen.answers = c.answers;
  vars->CreateInt("v_bpp", 0, 0);
  Win32Display display(screen);
  display.SaveDesktop();
  display.SetDisplayMode(c.mode);

  EXPECT_EQ(screen.asked, c.expectedAttempts);
  const std::string& text = harness.output.text;
  // Searching backwards from position 0 can match only at the start, so nothing may be printed
  // before this heading.
  EXPECT_EQ(text.rfind("--- Setting display\n", 0), 0u) << text;
  EXPECT_NE(text.find(c.message), std::string::npos) << text;
  // The two-step path shows in the last attempt: after more than one attempt it is neither whole
  // mask. RefreshRefused ends with kWhole, so no message is expected; Restart ends with
  // DM_BITSPERPEL, so it is.
  bool separate = c.expectedAttempts.size() > 1 && c.expectedAttempts.back() != kWhole &&
                  c.expectedAttempts.back() != kWholeHz;
  EXPECT_EQ(text.find("--- Trying with separate changes to bitdepth and resolution\n") !=
                std::string::npos,
            separate)
      << text;
  if (c.succeeds) {
    EXPECT_EQ(display.current.width, c.mode.width);
    EXPECT_EQ(display.current.height, c.mode.height);
    EXPECT_EQ(display.current.bits, c.mode.bits);
    // The rate comes from the screen's scripted 75, not from the request: RefreshRefused asks for
    // 85 and still ends with 75.
    EXPECT_EQ(display.current.hz, 75);
    EXPECT_EQ(display.previous.width, 1024);
    EXPECT_EQ(vars->GetInt("v_width"), c.mode.width);
    EXPECT_EQ(vars->GetInt("v_height"), c.mode.height);
    EXPECT_EQ(vars->GetInt("v_bpp"), c.mode.bits);
    EXPECT_EQ(vars->GetInt("v_hz"), 75);
  } else {
    // After a failure the current mode stays the saved desktop and the variables keep the values
    // from SetUp.
    EXPECT_EQ(display.current.width, 1024);
    EXPECT_EQ(display.current.height, 768);
    EXPECT_EQ(vars->GetInt("v_width"), 640);
    EXPECT_EQ(vars->GetInt("v_hz"), 0);
  }
}

// A request with 0 Hz starts at kWhole, one with a rate at kWholeHz. HardwareFailed asks for 85
// Hz: -2 refuses the mode with the rate, -2 refuses it without, and -1 to the depth alone ends the
// attempts before the size is tried.
INSTANTIATE_TEST_SUITE_P(
    Modes, DisplayModeTest,
    ::testing::Values(
        ModeCase{"FirstTry", {800, 600, 32, 0}, {0}, {kWhole}, true,
                 "--- video mode 800x600x32 at 75 Hz set\n"},
        ModeCase{"RefreshRefused", {800, 600, 32, 85}, {-2, 0}, {kWholeHz, kWhole}, true,
                 "--- video mode 800x600x32 at 75 Hz set\n"},
        ModeCase{"DepthThenSize", {800, 600, 16, 0}, {-2, 0, 0},
                 {kWhole, DM_BITSPERPEL, kSize}, true, "--- video mode 800x600x16 at 75 Hz set\n"},
        ModeCase{"Restart", {800, 600, 16, 0}, {-2, 1}, {kWhole, DM_BITSPERPEL}, false,
                 "You must change your video mode to 800x600x16-bit color and then restart\n"},
        ModeCase{"SizeRefused", {800, 600, 16, 0}, {-2, 0, -2},
                 {kWhole, DM_BITSPERPEL, kSize}, false,
                 "The video mode 800x600x16-bit color is not supported\n"},
        ModeCase{"HardwareFailed", {800, 600, 16, 85}, {-2, -2, -1},
                 {kWholeHz, kWhole, DM_BITSPERPEL}, false,
                 "Hardware failed to change to 800x600x16-bit color\n"},
        ModeCase{"Unknown", {800, 600, 16, 0}, {-2, 7}, {kWhole, DM_BITSPERPEL}, false,
                 "Failed to change to 800x600x16-bit color - unknown reason\n"}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

// The screen would still answer 75, so 0 Hz in the message shows that the rate was not taken from
// it. The mode change itself succeeds without a device context.
TEST_F(DisplayTest, ModeSetWithoutDeviceContextReadsNoRefreshRate) {
  screen.deviceContext = false;
  Win32Display display(screen);
  display.SaveDesktop();
  display.SetDisplayMode(DisplayMode{800, 600, 32, 0});
  EXPECT_NE(harness.output.text.find("Error getting dc\n"), std::string::npos);
  EXPECT_NE(harness.output.text.find("--- video mode 800x600x32 at 0 Hz set\n"), std::string::npos);
  EXPECT_EQ(vars->GetInt("v_hz"), 0);
}

TEST_F(DisplayTest, RestoreDesktopGoesBackToTheDesktopMode) {
  Win32Display display(screen);
  display.SaveDesktop();
  display.SetDisplayMode(DisplayMode{800, 600, 32, 0});
  display.RestoreDesktop();
  EXPECT_EQ(screen.restores, 1);
  EXPECT_EQ(display.current.width, 1024);
  EXPECT_EQ(display.current.height, 768);
  EXPECT_NE(harness.output.text.find("--- display restored\n"), std::string::npos);
}

struct RampCase {
  float gamma;
  float factor;
  int firstSaturated;  // first entry at 255 << 8; 256 when none
};

TEST(GammaRamp, SaturatesWhereTheFactorSays) {
  // The factor applies after the gamma curve, so saturation starts at 255 * (1 / factor) ^ gamma,
  // rounded up. Gamma 1.3375 with factor 2 gives about 100.9, so 101; gamma 2 with factor 4 gives
  // 255 / 16, about 15.9, so 16. Applied before the curve, the factor 2 would saturate at 128
  // whatever the gamma.
  const RampCase cases[] = {{1.3375f, 2.0f, 101}, {1.0f, 2.0f, 128}, {1.0f, 1.0f, 255},
                            {1.3375f, 1.0f, 255}, {2.0f, 4.0f, 16}};
  for (const RampCase& c : cases) {
    GammaRamp ramp;
    Win32Display::BuildGammaRamp(c.gamma, c.factor, ramp);
    int first = 256;
    for (int i = 0; i < GAMMA_RAMP_SIZE; ++i) {
      if (ramp[0][i] == 255 << 8) {
        first = i;
        break;
      }
    }
    EXPECT_EQ(first, c.firstSaturated) << c.gamma << " x " << c.factor;
    // The ramp must be clamped: with gamma 1 and factor 2, entry 129 would otherwise come to 258.
    for (int i = first; i < GAMMA_RAMP_SIZE; ++i) EXPECT_EQ(ramp[0][i], 255 << 8) << i;
    for (int i = 1; i < GAMMA_RAMP_SIZE; ++i) EXPECT_GE(ramp[0][i], ramp[0][i - 1]) << i;
    // Red, green and blue share one curve.
    EXPECT_EQ(memcmp(ramp[0], ramp[1], sizeof(ramp[0])), 0);
    EXPECT_EQ(memcmp(ramp[0], ramp[2], sizeof(ramp[0])), 0);
  }
}

TEST(GammaRamp, LinearRampIsTheIdentity) {
  GammaRamp ramp;
  Win32Display::BuildGammaRamp(1.0f, 1.0f, ramp);
  for (int i = 0; i < GAMMA_RAMP_SIZE; ++i) EXPECT_EQ(ramp[0][i], i << 8) << i;
}

TEST_F(DisplayTest, GammaTakenOrRefusedSetsHardwareGamma) {
  for (bool accept : {true, false}) {
    screen.acceptGamma = accept;
    Win32Display display(screen);
    display.SaveDesktop();
    // Drops what came before, so the empty text below speaks for SetGamma alone.
    harness.output.text.clear();
    EXPECT_EQ(display.SetGamma(1.3375f, 2.0f), accept);
    // The accepting round comes first and raises the variable to 1, so the 0 of the refusing round
    // is not merely the start value.
    EXPECT_EQ(vars->GetFloat("v_hardwareGamma"), accept ? 1.0f : 0.0f);
    EXPECT_EQ(harness.output.text, "");
    GammaRamp expected;
    Win32Display::BuildGammaRamp(1.3375f, 2.0f, expected);
    // The screen copies the ramp before it answers, so a refused one can be compared too.
    EXPECT_EQ(memcmp(screen.lastRamp, expected, sizeof(GammaRamp)), 0);
  }
}

TEST_F(DisplayTest, RestoreGammaPutsTheDesktopRampBack) {
  Win32Display display(screen);
  display.SaveDesktop();
  display.SetGamma(1.3375f, 2.0f);
  display.RestoreGamma();
  for (int i = 0; i < GAMMA_RAMP_SIZE; ++i) ASSERT_EQ(screen.lastRamp[2][i], i << 8) << i;
}

TEST(DisplayDeathTest, MissingDeviceContextForTheRampIsFatal) {
  // This style runs the binary anew for the child process instead of only forking, which matters
  // once threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Everything is built inside the lambda, so it lives and dies in the child process.
  auto withoutWindow = [](bool restore) {
    ModuleHarness harness;
    ScriptedDisplay screen;
    screen.deviceContext = false;
    Win32Display display(screen);
    display.SaveDesktop();
    if (restore) {
      display.RestoreGamma();
    } else {
      display.SetGamma(1.0f, 1.0f);
    }
  };
  // The pattern is matched against the child's stderr; [0-9]+ leaves the source line open, so
  // edits to that source don't break the test.
  EXPECT_DEATH(withoutWindow(false), "Error .*Tessaro/Win32Display.cpp/[0-9]+: Error getting dc\n");
  EXPECT_DEATH(withoutWindow(true), "Error .*Tessaro/Win32Display.cpp/[0-9]+: Error getting dc");
}

// A fatal error ends the process at once; the desktop's ramp and mode must still come back.
TEST(DisplayDeathTest, AbortPutsRampAndModeBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto changeThenAbort = [] {
    ModuleHarness harness;
    wnd_handle = 7;
    ScriptedDisplay screen;
    Win32Display display(screen);
    display.SaveDesktop();
    display.SetDisplayMode(DisplayMode{800, 600, 32, 0});
    display.SetGamma(1.3375f, 2.0f);
    // Switched on only after the changes, so just the calls that put things back are printed.
    screen.logToStderr = true;
    // abort unwinds no stack and runs no destructors, so the expected lines cannot come from the
    // display's destructor.
    abort();
  };
  // 25600 is 100 << 8, the desktop's linear entry. The ramp must come back before the mode.
  EXPECT_DEATH(changeThenAbort(), "ramp\\[100\\]=25600\ndesktop mode back\n");
}

}  // namespace
