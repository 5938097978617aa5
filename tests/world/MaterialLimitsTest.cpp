#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Common/Shader.h"
#include "Common/ViewSetup.h"
#include "Engine/include/Shader.h"
#include "Engine/source/BSP.h"
#include "Engine/source/Engine.h"
#include "Kernel/include/Kernel.h"
#include "Kernel/source/Win32FileSystem.h"
#include "tools/MapWriter.h"
#include "tests/support/ModuleHarness.h"
#include "tests/world/DrawFixture.h"

namespace {

// Maps that ask for more materials or images than the engine's tables hold: the names past
// the limit are drawn with the default material or image, and the program goes on. The map
// and its scripts lie in a game folder of their own, read through the real file system.
class MaterialLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    previousDirectory = buffer;
    char pattern[] = "/tmp/tes-limits-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = std::string(pattern) + "/";
    std::filesystem::create_directories(root + "base/scripts");
    std::filesystem::create_directories(root + "base/maps");
    std::filesystem::create_directories(root + "baseq3");
    ASSERT_EQ(chdir(root.c_str()), 0);
    ASSERT_TRUE(fs.Init());
    fsys = &fs;
    render = &drawing;
    made = static_cast<Engine*>(CreateEngine());
    ASSERT_NE(nullptr, made);
    api = made;
    engine = api;
    ASSERT_TRUE(api->Init());
    held = Shaders().GetCount();
  }

  void TearDown() override {
    if (made != nullptr) {
      api->Shutdown();
      DeleteEngine(api);
    }
    engine = nullptr;
    EXPECT_FALSE(harness.output.Printed("decreasing zero reference counter"));
    render = nullptr;
    fsys = nullptr;
    fs.Shutdown();
    EXPECT_EQ(chdir(previousDirectory.c_str()), 0);
    std::filesystem::remove_all(root);
  }

  void Put(const std::string& relative, const std::string& bytes) {
    std::ofstream(root + relative, std::ios::binary) << bytes;
  }

  // Loads the map as the game does: the map, its materials and images, then the world.
  void LoadAndInit(const MapWriter& map) {
    const std::vector<uint8_t> bytes = map.Write();
    Put("base/maps/limits.bsp", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(api->LoadMap("limits")) << harness.output.text;
    api->LoadShadersAndTextures();
    api->InitWorld();
    ASSERT_TRUE(world.IsInitialised());
  }

  // One frame from inside the room, seeing the whole of it; the materials it was drawn with.
  std::set<const Shader*> Frame() {
    const ViewSetup view = GameView(V(112, 32, 64), 90.0f);
    drawing.Forget();
    api->SetView(&view);
    api->DrawWorld();
    api->DrawOverlays();
    api->EndFrame();
    std::set<const Shader*> drawn;
    for (const DrawingRender::Drawn& surface : drawing.surfaces) drawn.insert(surface.shader);
    return drawn;
  }

  ShaderMng& Shaders() { return made->GetShaderMng(); }
  // The material the world bound to the faces of a map material; null when no face has it.
  const Shader* MaterialOf(int shaderNum) {
    const BspModel* model = world.GetModel(0);
    for (int i = 0; i < model->numFaces; ++i) {
      const FaceRef& face = model->faces[i];
      if (face.surface != nullptr && face.surface->shaderNum == shaderNum) return face.shader;
    }
    return nullptr;
  }
  int Count(const std::string& part) const { return harness.output.Count(part); }

  ModuleHarness harness;
  Win32FileSystem fs;
  DrawingRender drawing;
  Engine* made = nullptr;
  TesIEngine* api = nullptr;
  int held = 0;  // the engine's own materials
  std::string root;
  std::string previousDirectory;
};

TEST_F(MaterialLimitsTest, MaterialsPastTheTableGetTheDefaultOfTheirKindAtLoadAndInPlay) {
  MapWriter map = Room::Build();
  for (int i = 0; i < 520; ++i) map.AddShader("textures/many/m" + std::to_string(i), 0, 1);
  const int last = static_cast<int>(map.shaders.size()) - 1;
  map.faces[Room::FACE_FLOOR].shaderNum = last;
  map.faces[Room::FACE_STATUE].shaderNum = last - 1;  // a mesh: vertex-coloured
  LoadAndInit(map);

  // Three slots stay for the defaults of the three kinds; two kinds were asked for.
  const int refused = held + static_cast<int>(map.shaders.size()) - (ShaderMng::MAX_SLOTS - 3);
  EXPECT_EQ(Count("### warning: no room for shader '"), refused);
  EXPECT_TRUE(harness.output.Printed("### warning: no room for shader 'textures/many/m519', using the default shader\n"));
  EXPECT_EQ(Shaders().GetCount(), ShaderMng::MAX_SLOTS - 1);

  TexDesc* defaultImage = Shaders().GetDefaultImage();
  const Shader* floor = MaterialOf(last);
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->flags, static_cast<uint32_t>(SHADER_LIGHTMAP | SHADER_DEFAULT));
  ASSERT_EQ(floor->numLayers, 2);
  EXPECT_EQ(floor->layers[1]->textures[0], defaultImage);
  EXPECT_EQ(floor->surfaceFlags, 0);
  const Shader* statue = MaterialOf(last - 1);
  ASSERT_NE(statue, nullptr);
  EXPECT_EQ(statue->flags, static_cast<uint32_t>(SHADER_VERTEXCOLOR | SHADER_DEFAULT));
  ASSERT_EQ(statue->numLayers, 1);
  EXPECT_EQ(statue->layers[0]->textures[0], defaultImage);
  const std::set<const Shader*> drawn = Frame();
  EXPECT_EQ(drawn.count(floor), 1u);
  EXPECT_EQ(drawn.count(statue), 1u);

  // In play: a model's or the overlay's new material, and a sky side, built at once.
  const int picture = api->LoadShader("gfx/2d/late", 0, 3);
  EXPECT_EQ(api->GetShader(picture), statue);
  EXPECT_EQ(Shaders().GetSlot(picture).refCount, 2);
  const int side = api->LoadShader("env/late_ft", 7, 5);
  ASSERT_NE(api->GetShader(side), nullptr);
  EXPECT_EQ(api->GetShader(side)->flags, static_cast<uint32_t>(SHADER_DEFAULT));
  EXPECT_EQ(api->GetShader(side)->surfaceFlags, 7);
  EXPECT_EQ(api->GetShader(side)->layers[0]->textures[0], defaultImage);
  EXPECT_EQ(Shaders().GetCount(), ShaderMng::MAX_SLOTS);
  const int face = api->LoadShader("textures/late/wall", 0x80, 1);
  EXPECT_EQ(api->GetShader(face), floor);
  api->ReleaseShader(picture);
  api->ReleaseShader(side);
  api->ReleaseShader(face);
  EXPECT_EQ(Shaders().GetSlot(picture).refCount, 1);

  // Giving the map back frees its materials and the defaults with them, once.
  api->UnloadMap();
  api->LoadShadersAndTextures();
  EXPECT_EQ(Shaders().GetCount(), held);
  LoadAndInit(map);
  EXPECT_EQ(Shaders().GetCount(), ShaderMng::MAX_SLOTS - 1);
  const Shader* again = MaterialOf(last);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->layers[1]->textures[0], defaultImage);
  EXPECT_EQ(Frame().count(again), 1u);
}

TEST_F(MaterialLimitsTest, ImagesPastTheTableGetTheDefaultImage) {
  // 140 materials of eight images each, and the room's materials with an image each.
  MapWriter map = Room::Build();
  std::string script;
  for (int i = 0; i < 140; ++i) {
    const std::string name = "textures/anim/a" + std::to_string(i);
    script += name + "\n{\n{\nanimMap 1";
    for (int frame = 0; frame < 8; ++frame) script += " " + name + "_" + std::to_string(frame);
    script += "\n}\n}\n";
    map.AddShader(name, 0, 1);
  }
  Put("base/scripts/limits.shader", script);
  const int last = static_cast<int>(map.shaders.size()) - 1;
  map.faces[Room::FACE_EAST_WALL].shaderNum = last;
  LoadAndInit(map);

  EXPECT_EQ(Shaders().TexMng::GetCount(), TexMng::MAX_SLOTS);
  EXPECT_TRUE(harness.output.Printed("*** Warning: no room for the image textures/anim/a139_7, using the default image\n"));
  EXPECT_GE(Count("*** Warning: no room for the image "), 140 * 8 - TexMng::MAX_SLOTS);
  EXPECT_TRUE(harness.output.Printed("TexMng: 1024 textures in memory\n"));

  TexDesc* defaultImage = Shaders().GetDefaultImage();
  const Shader* wall = MaterialOf(last);
  ASSERT_NE(wall, nullptr);
  ASSERT_EQ(wall->layers[0]->numTextures, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(wall->layers[0]->textures[i], defaultImage) << i;
  // The room's own materials are defaults, built after the scripts.
  const Shader* floor = MaterialOf(Room::SHADER_FLOOR);
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->layers[1]->textures[0], defaultImage);
  EXPECT_EQ(defaultImage->glName, 0);
  const std::set<const Shader*> drawn = Frame();
  EXPECT_EQ(drawn.count(wall), 1u);
  EXPECT_EQ(drawn.count(floor), 1u);

  api->UnloadMap();
  api->LoadShadersAndTextures();
  EXPECT_LT(Shaders().TexMng::GetCount(), 100);
}

}  // namespace
