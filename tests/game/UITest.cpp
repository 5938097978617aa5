// ui.so, the ui library the program runs with: it never takes the keys, and ends a run by
// itself after ui_quitAfterFrames frames.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/GameFixture.h"

namespace {

class UITest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Only the ui is replaced; the server stays the test library, whose log lines the last test
    // reads.
    made->libraries.ui = "ui";
  }
  // Runs frames at times 10, 20 and so on, starting from 10 at each call. A result of 1 means go
  // on, 0 means quit.
  std::vector<int> Frames(int count) {
    std::vector<int> results;
    for (int i = 1; i <= count; ++i) results.push_back(FrameAt(10 * i));
    return results;
  }
};

TEST_F(UITest, AnswersTheGame) {
  made->Init();
  started = true;
  EXPECT_TRUE(Has("Loading UI API v1.0\n"));
}

TEST_F(UITest, QuitsAfterTheFramesAsked) {
  varSystem.CreateInt("ui_quitAfterFrames", 3, 0);
  Start();
  EXPECT_EQ(Frames(3), (std::vector<int>{1, 1, 0}));
  EXPECT_TRUE(Has("--- ui: 3 frames run, quitting\n"));
  // The quit is given once, at the third frame; later frames answer 1 again.
  EXPECT_EQ(Frames(2), (std::vector<int>{1, 1}));
}

TEST_F(UITest, RunsOnWithoutTheVariable) {
  Start();
  EXPECT_EQ(Frames(5), (std::vector<int>(5, 1)));
  // A limit of 0 acts like a missing variable: no quit.
  varSystem.CreateInt("ui_quitAfterFrames", 0, 0);
  EXPECT_EQ(Frames(5), (std::vector<int>(5, 1)));
}

TEST_F(UITest, CountsFromEachStart) {
  varSystem.CreateInt("ui_quitAfterFrames", 2, 0);
  Start();
  Frames(1);
  made->Shutdown();
  made->Init();
  // Had the frame before the restart still counted, the first of these two would already give 0.
  EXPECT_EQ(Frames(2), (std::vector<int>{1, 0}));
}

TEST_F(UITest, LeavesTheKeysToThePlayer) {
  Start();
  StartMap();
  // The held key must show up in the server's command as move -1, which shows that the ui left it
  // alone.
  keys.keys[0xC8] = 1;
  FrameAt(10);
  EXPECT_TRUE(Has("[server] ClientThink 0: time 10 buttons 0 angles 0 0 moves -1 0 0"));
}

}  // namespace
