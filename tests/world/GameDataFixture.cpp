/*
 * Points the module globals at the fixture's own objects and enters the data folder for each test,
 * then undoes both.
 */
#include "tests/world/GameDataFixture.h"

#include "Kernel/include/Kernel.h"

GameData GameDataFixture::data;

void GameDataFixture::SetUp() {
  if (!GameData::Available()) GTEST_SKIP() << "the openarena-data packages are not installed";
  ASSERT_TRUE(data.converted) << data.error;
  previous = std::filesystem::current_path();
  std::filesystem::current_path(data.folder);
  out = &output;
  fsys = &files;
  engine = &materials;
  render = &textures;
  vars = &variables;
  files.Init();
  files.ReadPacks();
}

void GameDataFixture::TearDown() {
  // TearDown runs after a skipped or failed SetUp too; a null fsys means nothing was set up.
  if (fsys == nullptr) return;
  bsp.Free();
  files.Shutdown();
  std::filesystem::current_path(previous);
  out = nullptr;
  fsys = nullptr;
  engine = nullptr;
  render = nullptr;
  vars = nullptr;
}
