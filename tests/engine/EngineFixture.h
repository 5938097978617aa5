#pragma once

#include <gtest/gtest.h>

#include "Engine/source/Engine.h"
#include "tests/engine/RecordingRender.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/ModuleHarness.h"

// An initialised engine over a recording renderer, an in-memory file system, a real variable
// system and a capturing output device, all in the program's module globals.
class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One frame: SetView with a 640 x 480 view from the origin along -z, DrawWorld,
  // DrawOverlays, EndFrame.
  void Frame();
  // The view the frames use: fov 90, aspect 4/3, the identity matrix.
  static ViewSetup StraightView();

  ModuleHarness harness;
  FakeFileSystem files;
  RecordingRender recorder;
  Engine* made = nullptr;
  TesIEngine* api = nullptr;
};
