// The fixture room drawn by the engine on the renderer library, with the pixels read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Common/Shader.h"
#include "Engine/source/BSP.h"
#include "tests/support/FakeFileSystem.h"
#include "tools/MapWriter.h"
#include "tests/world/DrawFixture.h"
#include "tests/world/EngineOnWindow.h"

namespace {

using Rgb = EngineOnWindow::Rgb;

// An uncompressed 24-bit TGA of 4 x 4 pixels of one colour.
std::string SolidTga(Rgb c) {
  std::string file(18, '\0');
  file[2] = 2;
  file[12] = 4;
  file[14] = 4;
  file[16] = 24;
  for (int i = 0; i < 16; ++i) {
    file += static_cast<char>(c.b);
    file += static_cast<char>(c.g);
    file += static_cast<char>(c.r);
  }
  return file;
}

::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance = 12) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << got.r << ", " << got.g << ", " << got.b << ") instead of ("
                                       << want.r << ", " << want.g << ", " << want.b << ")";
}

// The room's materials are the default ones: the lightmap times the image. Lightmap 0 is
// (200, 100, 50) once brightened, lightmap 1 (255, 127, 63). The room's faces are not all
// wound alike, so the materials drawn here cull nothing.
class WorldDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.files["textures/room/floor.tga"] = SolidTga({0, 255, 0});
    files.files["textures/room/curve.tga"] = SolidTga({0, 0, 255});
    files.files["textures/room/wall.tga"] = SolidTga({255, 0, 0});
    std::string error;
    if (!window.Start(&files, error)) GTEST_SKIP() << error;
  }

  void TearDown() override {
    EXPECT_FALSE(window.device.Printed("ReportGLErrors")) << window.device.text;
    window.Stop();
  }

  void LoadRoom(const MapWriter& room) {
    const std::vector<uint8_t> bytes = room.Write();
    files.files["maps/room.bsp"] = std::string(bytes.begin(), bytes.end());
    ASSERT_TRUE(window.LoadMap("room")) << window.device.text;
    for (const char* name : {"textures/room/floor", "textures/room/curve", "textures/room/wall"}) {
      const int handle = window.api->LoadShader(name, 0, 1);
      window.api->GetShader(handle)->cull = CULL_NONE;
      window.api->ReleaseShader(handle);
    }
  }

  Rgb Centre(Vec3 eye, float yaw, float pitch = 0.0f) {
    window.Frame(GameView(eye, yaw, pitch), &pixels);
    return EngineOnWindow::At(pixels, EngineOnWindow::WIDTH / 2, EngineOnWindow::HEIGHT / 2);
  }

  FakeFileSystem files;
  EngineOnWindow window;
  std::vector<uint8_t> pixels;
};

// From cluster 0 the visibility rows hide the leaf of the curved patch: the floor below it
// shows. Without the rows the patch is drawn. The view looks down at the patch's raised middle.
TEST_F(WorldDisplayTest, ALeafTheVisibilityRowsHideIsNotDrawn) {
  const Vec3 eye = V(-32, -80, 64);  // cluster 0
  LoadRoom(Room::Build());
  EXPECT_TRUE(Near(Centre(eye, 270.0f, -45.0f), {0, 100, 0})) << "the floor";
  window.api->UnloadMap();
  LoadRoom(RoomWithoutVisibility());
  EXPECT_TRUE(Near(Centre(eye, 270.0f, -45.0f), {0, 0, 50})) << "the patch";
}

// The camera follows the view: along +y the wall at y = 128 is ahead, along -y the room has no
// face, and the screen keeps its clear colour.
TEST_F(WorldDisplayTest, TheViewTurnsTheCamera) {
  LoadRoom(Room::Build());
  EXPECT_TRUE(Near(Centre(V(96, 0, 32), 0.0f), {255, 0, 0}));
  EXPECT_TRUE(Near(Centre(V(96, 0, 32), 180.0f), {0, 0, 0}));
  EXPECT_TRUE(Near(Centre(V(96, 0, 32), 270.0f), {255, 0, 0}));
}

// A floor whose material found the table full is drawn as one whose image is missing: the
// lightmap times the default image.
TEST_F(WorldDisplayTest, AMaterialPastAFullTableIsDrawnWithTheDefault) {
  const Vec3 eye = V(96, 0, 64);
  const auto floorWith = [&](const std::string& name, int others) {
    MapWriter room = Room::Build();
    for (int i = 0; i < others; ++i) room.AddShader("textures/many/m" + std::to_string(i), 0, 1);
    const int floorNum = room.AddShader(name, 0, 1);
    room.faces[Room::FACE_FLOOR].shaderNum = floorNum;
    LoadRoom(room);
    const BspModel* model = world.GetModel(0);
    for (int i = 0; i < model->numFaces; ++i) {
      if (model->faces[i].surface != nullptr && model->faces[i].surface->shaderNum == floorNum) {
        model->faces[i].shader->cull = CULL_NONE;
      }
    }
    const Rgb floor = Centre(eye, 0.0f, -60.0f);
    window.api->UnloadMap();
    return floor;
  };
  const Rgb missing = floorWith("textures/room/missing", 0);
  EXPECT_FALSE(Near(missing, {0, 0, 0}));
  EXPECT_TRUE(Near(floorWith("textures/many/last", 520), missing));
  EXPECT_TRUE(window.device.Printed("### warning: no room for shader 'textures/many/last', using the default shader\n"));
}

// A map lists a material's name more than once when it keeps a curved surface twice: as the
// faces that draw it and as a no-draw patch. The listings share one material, which keeps the
// flags of the first request of the name (in this map or an earlier one); each face is still
// drawn, or left out, by the flags of its own listing. The view looks at the patch's raised
// middle, over the floor, which shows (0, 100, 0) in green.
TEST_F(WorldDisplayTest, EachFaceIsDrawnByTheFlagsOfItsOwnListing) {
  struct Case {
    const char* what;
    void (*change)(MapWriter&);
    const char* newMaterial;  // a material the map adds, drawn without culling
  };
  const Case cases[] = {
      {"a no-draw patch listed after the floor's material, in an unlit lightmap",
       [](MapWriter& m) {
         m.faces[Room::FACE_CURVE].shaderNum = m.AddShader("textures/room/floor", 0x80, 0x1);
         m.faces[Room::FACE_CURVE].lightmapNum = m.AddLightmap(0, 0, 0);
       },
       nullptr},
      {"the floor in a material whose no-draw listing, the patch's, comes first",
       [](MapWriter& m) {
         m.faces[Room::FACE_CURVE].shaderNum = m.AddShader("textures/room/moss", 0x80, 0x1);
         m.faces[Room::FACE_FLOOR].shaderNum = m.AddShader("textures/room/moss", 0, 0x1);
       },
       "textures/room/moss"},
  };
  files.files["textures/room/moss.tga"] = SolidTga({0, 255, 0});
  for (const Case& c : cases) {
    MapWriter room = RoomWithoutVisibility();
    c.change(room);
    LoadRoom(room);
    if (c.newMaterial != nullptr) {
      const int handle = window.api->LoadShader(c.newMaterial, 0, 1);
      window.api->GetShader(handle)->cull = CULL_NONE;
      window.api->ReleaseShader(handle);
    }
    EXPECT_TRUE(Near(Centre(V(-32, -80, 64), 270.0f, -45.0f), {0, 100, 0})) << c.what;
    window.api->UnloadMap();
  }
}

}  // namespace
