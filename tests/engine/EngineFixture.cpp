/*
 * Sets up and takes down an engine for the tests that derive from it. SetUp points the file system
 * and renderer globals at the fixture's own objects before the engine is created, and TearDown
 * clears them after the engine is deleted.
 */
#include "tests/engine/EngineFixture.h"

#include "Common/ViewSetup.h"
#include "Kernel/include/Kernel.h"

void EngineFixture::SetUp() {
  fsys = &files;
  render = &recorder;
  made = static_cast<Engine*>(CreateEngine());
  ASSERT_NE(made, nullptr);
  api = made;
  ASSERT_TRUE(api->Init());
}

void EngineFixture::TearDown() {
  // A test may leave the engine shut down.
  if (made != nullptr && made->IsInitialised()) api->Shutdown();
  DeleteEngine(api);
  render = nullptr;
  fsys = nullptr;
}

ViewSetup EngineFixture::StraightView() {
  ViewSetup view;
  view.x = 0.0f;
  view.y = 0.0f;
  view.width = 640.0f;
  view.height = 480.0f;
  view.fov = 90.0f;
  view.aspect = 640.0f / 480.0f;
  view.origin = {0.0f, 0.0f, 0.0f};
  view.angles = {0.0f, 0.0f, 0.0f};
  view.axis.SetIdentity();
  return view;
}

void EngineFixture::Frame() {
  const ViewSetup view = StraightView();
  // Comes first, as it begins the renderer's frame.
  api->SetView(&view);
  api->DrawWorld();
  api->DrawOverlays();
  api->EndFrame();
}
