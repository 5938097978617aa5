/*
 * Checks how inline models queued through AddBspModel reach the renderer, running the engine over
 * a room held in a fake file system. SetUp loads the map, builds the shaders and initialises the
 * world in that order, then notes one surface of model 1 and one of model 2. Frame plays the calls
 * of one frame, and the tests find the models by looking for those two surfaces in the list the
 * renderer recorded.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "Common/ViewSetup.h"
#include "Engine/source/BSP.h"
#include "Engine/source/Engine.h"
#include "Kernel/include/Kernel.h"
#include "tests/support/FakeFileSystem.h"
#include "tools/MapWriter.h"
#include "tests/support/ModuleHarness.h"
#include "tests/world/DrawFixture.h"

namespace {

// The engine with the fixture room loaded, drawing on a recording renderer.
class WorldObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fsys = &files;
    render = &drawing;
    const std::vector<uint8_t> bytes = Room::Build().Write();
    files.files["maps/room.bsp"] = std::string(bytes.begin(), bytes.end());
    made = static_cast<Engine*>(CreateEngine());
    ASSERT_NE(nullptr, made);
    api = made;
    ASSERT_TRUE(api->Init());
    ASSERT_TRUE(api->LoadMap("room")) << harness.output.text;
    api->LoadShadersAndTextures();
    api->InitWorld();
    ASSERT_TRUE(world.IsInitialised());
    // Only the first face of each model is remembered, so a model counts once each time it is
    // drawn.
    door = world.GetModel(1)->faces[0].surface;
    platform = world.GetModel(2)->faces[0].surface;
  }

  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, so the engine may not exist yet.
    if (made != nullptr) {
      api->Shutdown();
      DeleteEngine(api);
    }
    render = nullptr;
    fsys = nullptr;
  }

  // One frame from inside the room, seeing the whole of it.
  void Frame() {
    const ViewSetup view = GameView(V(112, 32, 64), 90.0f);
    drawing.Forget();
    api->SetView(&view);
    api->DrawWorld();
    api->DrawOverlays();
    api->EndFrame();
  }

  // The inline models' faces among the surfaces drawn, in order: 1 the door, 2 the platform.
  std::vector<int> ModelsDrawn() const {
    std::vector<int> models;
    for (const DrawingRender::Drawn& drawn : drawing.surfaces) {
      if (drawn.surface == door) models.push_back(1);
      if (drawn.surface == platform) models.push_back(2);
    }
    return models;
  }

  // Whether every inline model was drawn after every world face.
  bool ModelsComeLast() const {
    bool seenModel = false;
    for (const DrawingRender::Drawn& drawn : drawing.surfaces) {
      const bool model = drawn.surface == door || drawn.surface == platform;
      // A world face after a model breaks the order. A frame without models passes, so the test
      // checks ModelsDrawn as well.
      if (seenModel && !model) return false;
      seenModel = seenModel || model;
    }
    return true;
  }

  ModuleHarness harness;
  FakeFileSystem files;
  DrawingRender drawing;
  Engine* made = nullptr;
  TesIEngine* api = nullptr;
  Surface* door = nullptr;
  Surface* platform = nullptr;
  // AddBspModel takes the number by address, so the tests need variables rather than literals.
  int32_t one = 1;
  int32_t two = 2;
};

TEST_F(WorldObjectsTest, QueuedInlineModelsAreDrawnAfterTheWorldInQueueOrderOncePerQueueing) {
  api->AddBspModel(&one);
  api->AddBspModel(&two);
  api->AddBspModel(&one);
  Frame();
  EXPECT_EQ((std::vector<int>{1, 2, 1}), ModelsDrawn());
  EXPECT_TRUE(ModelsComeLast());
  Frame();
  EXPECT_TRUE(ModelsDrawn().empty()) << "the queue is emptied by the frame that draws it";
}

TEST_F(WorldObjectsTest, AnObjectQueuedAfterTheWorldIsDrawnIsDrawnInTheNextFrame) {
  const ViewSetup view = GameView(V(112, 32, 64), 90.0f);
  api->SetView(&view);
  api->DrawWorld();
  // DrawWorld has already run, so the object waits past DrawOverlays and EndFrame for the next
  // frame.
  api->AddBspModel(&two);
  api->DrawOverlays();
  api->EndFrame();
  EXPECT_TRUE(ModelsDrawn().empty());
  Frame();
  EXPECT_EQ(std::vector<int>{2}, ModelsDrawn());
}

TEST_F(WorldObjectsTest, MoreObjectsThanTheQueueStartsWithAreAllDrawn) {
  // Queues the run 1, 1, 2 a hundred times, so a dropped or reordered entry shows up at its index.
  for (int i = 0; i < 300; ++i) api->AddBspModel(i % 3 == 2 ? &two : &one);
  Frame();
  const std::vector<int> models = ModelsDrawn();
  ASSERT_EQ(300u, models.size());
  for (size_t i = 0; i < models.size(); ++i) EXPECT_EQ(i % 3 == 2 ? 2 : 1, models[i]) << i;
}

TEST_F(WorldObjectsTest, NumbersOfNoInlineModelDrawNothing) {
  // The number 3 is the first past the platform's 2. The platform queued after these shows that
  // bad numbers do not stop the queue.
  int32_t numbers[] = {-1, INT_MIN, 3, INT_MAX};
  for (int32_t& number : numbers) api->AddBspModel(&number);
  api->AddBspModel(&two);
  Frame();
  EXPECT_EQ(std::vector<int>{2}, ModelsDrawn());
  api->UnloadMap();
  api->AddBspModel(&one);
  Frame();
  EXPECT_TRUE(drawing.surfaces.empty()) << "without a map";
}

// The frame's view stack: the world sets the camera's far distance before the renderer's 3-D
// view reads it, and answers box queries in that view.
TEST_F(WorldObjectsTest, TheWorldSetsTheCamerasFarDistanceBeforeThe3DView) {
  Frame();
  ASSERT_EQ(1, drawing.views3D);
  // The leaves span [-144, 144] on x; looking along -x from x = 112.
  EXPECT_NEAR(144 + 112 + 100, drawing.farDistAtView, 1e-3);
  // The far distance works out as 144 + 112 + 100 = 356, and the camera must still hold the value
  // the renderer was given.
  EXPECT_FLOAT_EQ(drawing.farDistAtView, made->GetViewStack().cameras[0].farDist);
  Box3 ahead;
  ahead.SetAround(V(0, 32, 64), 8);
  Box3 behind;
  behind.SetAround(V(136, 32, 64), 4);
  // The eye is at x = 112 facing -x, so x = 0 lies ahead of it and x = 136 behind.
  EXPECT_TRUE(api->IsBoxVisible(&ahead));
  EXPECT_FALSE(api->IsBoxVisible(&behind));
  FrameStats stats;
  api->GetStats(&stats);
  EXPECT_EQ(static_cast<int>(drawing.changes.size()), stats.shaderChanges);
}

}  // namespace
