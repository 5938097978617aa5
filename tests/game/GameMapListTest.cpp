// The list of maps the game builds from the file system at start-up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Kernel/source/Win32FileSystem.h"
#include "tests/game/GameFixture.h"

namespace {

using testing::ElementsAre;

// The game over a real file system in a fresh temporary folder.
class MapListTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    // Kept so that `TearDown` can leave the temporary folder before deleting it.
    previous = buffer;
    // A writable array, since `mkdtemp` replaces the X's in place and `pattern` then holds the
    // real folder name.
    char pattern[] = "/tmp/tes-game-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = std::string(pattern) + "/";
    std::filesystem::create_directories(root + "base/maps");
    std::filesystem::create_directories(root + "baseq3/maps");
    ASSERT_EQ(chdir(root.c_str()), 0);
    ASSERT_TRUE(fileSystem.Init());
    fsys = &fileSystem;
  }
  void TearDown() override {
    // The game goes first, while the file system that `fsys` points to is still up.
    GameTest::TearDown();
    fileSystem.Shutdown();
    EXPECT_EQ(chdir(previous.c_str()), 0);
    std::filesystem::remove_all(root);
  }
  void Put(const std::string& relative) { std::ofstream(root + relative) << "x"; }
  // Copies the names into strings, so a list taken before `Shutdown` can still be compared after
  // the game has dropped its own.
  std::vector<std::string> Maps() {
    const char* const* names = nullptr;
    int count = 0;
    made->GetMapList(&names, &count);
    return std::vector<std::string>(names, names + count);
  }

  Win32FileSystem fileSystem;
  std::string root;
  std::string previous;
};

TEST_F(MapListTest, NamesEachMapWithoutFolderOrExtension) {
  Put("base/maps/room.bsp");
  Put("base/maps/hall.v2.bsp");
  Put("base/maps/notes.txt");
  Put("baseq3/maps/arena.bsp");
  Start();
  // Both folders merge into one list in name order, "notes.txt" is left out, and "hall.v2.bsp" is
  // cut at its first dot.
  EXPECT_THAT(Maps(), ElementsAre("arena", "hall", "room"));
}

TEST_F(MapListTest, KeepsTheFirst1024Maps) {
  // Starting at 10000 gives all numbers five digits, so name order is number order: the 1024th is
  // 10000 + 1023 = 11023, and m11024 to m11029 are dropped.
  for (int i = 0; i < 1030; ++i) Put("base/maps/m" + std::to_string(10000 + i) + ".bsp");
  made->Init();
  started = true;
  std::vector<std::string> maps = Maps();
  ASSERT_EQ(maps.size(), 1024u);
  EXPECT_EQ(maps.front(), "m10000");
  EXPECT_EQ(maps.back(), "m11023");
  EXPECT_TRUE(Has("*** More than 1024 maps: the list keeps the first 1024\n"));
}

TEST_F(MapListTest, VideoRestartBuildsTheSameList) {
  Put("base/maps/b.bsp");
  Put("base/maps/a.bsp");
  Start();
  std::vector<std::string> before = Maps();
  made->Shutdown();
  // Shutdown empties the list, so the next `Init` has to build it anew instead of adding to it.
  EXPECT_TRUE(Maps().empty());
  made->Init();
  EXPECT_EQ(Maps(), before);
  EXPECT_THAT(before, ElementsAre("a", "b"));
}

}  // namespace
