// The splash window: the bitmap file of the current directory, sized and centred, or the
// built-in picture where the template puts it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "Platform/SdlWindow.h"
#include "Tessaro/SplashDialog.h"
#include "tests/support/XProbe.h"

namespace {

// Runs the test in a fresh directory, optionally holding base/gfx/misc/splash.bmp.
class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PlatformVideoInit()) << "no X display";
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    char pattern[] = "/tmp/splash-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    // The splash file is looked up relative to the current directory, so the fresh folder decides
    // whether it is found.
    ASSERT_EQ(chdir(folder.c_str()), 0);
    SDL_DisplayMode mode;
    SDL_GetDesktopDisplayMode(0, &mode);
    screenWidth = mode.w;
    screenHeight = mode.h;
  }
  void TearDown() override {
    splash.Close();
    // Leaves the folder before it is deleted, so the process is not left in a directory that is
    // gone.
    ASSERT_EQ(chdir(previous), 0);
    std::string command = "rm -rf '" + folder + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  void WriteBitmap(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    ASSERT_EQ(system("mkdir -p base/gfx/misc"), 0);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_BGR24);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, r, g, b));
    ASSERT_EQ(SDL_SaveBMP(surface, "base/gfx/misc/splash.bmp"), 0);
    SDL_FreeSurface(surface);
  }

  void WaitViewable() {
    // Waits at most about a second (200 rounds of 5 ms); a window that never appears is left to
    // the checks that follow.
    for (int i = 0; i < 200 && !probe.Viewable(splash.window); ++i) {
      SDL_PumpEvents();
      SDL_Delay(5);
    }
  }

  char previous[PATH_MAX];
  std::string folder;
  SplashDialog splash;
  XProbe probe;
  int screenWidth = 0, screenHeight = 0;
};

TEST_F(SplashTest, FileBitmapIsShownCentredAtItsSize) {
  // Three different components, so swapped colour channels would show in the pixel check.
  WriteBitmap(200, 100, 0xC0, 0x20, 0x40);
  splash.Show(0, true);
  ASSERT_NE(splash.window, 0u);
  WaitViewable();
  int x, y, width, height;
  ASSERT_TRUE(probe.Rect(splash.window, &x, &y, &width, &height));
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 100);
  EXPECT_EQ(x, (screenWidth - 200) / 2);
  EXPECT_EQ(y, (screenHeight - 100) / 2);
  // The middle of the 200 x 100 picture, in screen coordinates.
  EXPECT_EQ(probe.Pixel(x + 100, y + 50), 0xC02040u);

  // Close zeroes the field, so the handle is kept to ask whether the window itself is gone.
  uint32_t window = splash.window;
  splash.Close();
  EXPECT_EQ(splash.window, 0u);
  EXPECT_FALSE(PlatformWindowExists(window));
}

TEST_F(SplashTest, WithoutTheFileTheBuiltInPictureStaysWhereTheTemplateHasIt) {
  // The folder is empty here, so the built-in picture has to be used.
  splash.Show(0, true);
  ASSERT_NE(splash.window, 0u);
  WaitViewable();
  int x, y, width, height;
  ASSERT_TRUE(probe.Rect(splash.window, &x, &y, &width, &height));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(width, 280);
  EXPECT_EQ(height, 152);
  EXPECT_EQ(probe.Pixel(1, 1), 0x102060u);
}

TEST_F(SplashTest, NotShownWhenAskedNotTo) {
  // The file is present, so only the false argument can keep the window away.
  WriteBitmap(200, 100, 0xC0, 0x20, 0x40);
  splash.Show(0, false);
  EXPECT_EQ(splash.window, 0u);
  // Closing must also work when no window was ever made.
  splash.Close();
}

}  // namespace
