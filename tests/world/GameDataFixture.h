#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "Engine/source/BSP.h"
#include "Kernel/source/Win32FileSystem.h"
#include "tests/support/GameData.h"
#include "tests/world/WorldFixture.h"

// A suite on the free game data, converted once (tests/support/GameData.h): each test runs the
// engine's file system in its folder, with the world's doubles in place of the engine's other
// parts. Skipped when the packages are not installed.
class GameDataFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { data.Convert(); }
  static void TearDownTestSuite() { data.Remove(); }

  void SetUp() override;
  void TearDown() override;

  static GameData data;
  std::filesystem::path previous;
  CaptureOutput output;
  Win32FileSystem files;
  MaterialEngine materials;
  TextureRender textures;
  FakeVarSystem variables;
  BSP bsp;
};
