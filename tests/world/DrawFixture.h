#pragma once

#include <array>
#include <vector>

#include "Common/Surface.h"
#include "Common/TesIRender.h"
#include "Common/ViewSetup.h"
#include "Engine/source/ViewStack.h"
#include "tests/world/WorldFixture.h"

// The corners of a triangle, x, y, z each.
using Triangle = std::array<float, 9>;

// A renderer that keeps what the world's drawing asked of it: every material change with its
// lightmap texture and flag, and every surface handed over with its triangles.
class DrawingRender final : public TesIRender {
 public:
  struct Change {
    Shader* shader;
    int lightmapTexture;
    int keepEmpty;
  };
  struct Drawn {
    Surface* surface;
    Shader* shader;
    int change;  // the index in changes of the material change it was drawn after, -1 for none
    std::vector<Triangle> triangles;
  };

  int GetVersion() override { return 3; }
  bool Init(int) override { return true; }
  void Shutdown() override {}
  int UploadTexture(TexDesc* tex, int) override;
  void DeleteTexture(TexDesc*) override {}
  void BeginFrame() override {}
  RenderStats* EndFrame() override { return nullptr; }
  bool SetView(ViewDesc* view, int mode) override;
  void SetOrigin(const Vec3*) override {}
  void SetShader(Shader* shader, int lightmapTexture, int keepEmpty) override;
  void AddStaticSurface(Surface*, int) override {}
  void DrawSurface(Surface* surface) override;
  void ClearStaticSurfaces() override {}
  void ReadPixels(void*, int, int, int, int) override {}
  void MakeCurrent() override {}
  void Reserved() override {}

  void Forget();

  std::vector<Change> changes;
  std::vector<Drawn> surfaces;
  int views3D = 0;
  float farDistAtView = 0.0f;  // the camera's far distance when the last 3-D view was set

 private:
  Shader* current = nullptr;
  int nextName = 100;
};

// The fixture room, loaded and initialised, drawn through the world's own visibility pass from
// views of a view stack, on a renderer that records.
class DrawTest : public WorldTest {
 protected:
  DrawTest();
  ~DrawTest() override;

  // Loads the map, builds its materials, lets the test change them, and initialises it.
  template <class Change>
  void LoadAndInit(const MapWriter& written, Change change) {
    map = written;
    ASSERT_TRUE(Load(map)) << output.text;
    materials.Build();
    change();
    bsp.InitWorld();
    ASSERT_TRUE(bsp.IsInitialised());
  }
  void LoadAndInit(const MapWriter& written) {
    LoadAndInit(written, [] {});
  }

  // The view of GameView; the frustum is built from it as the engine's SetView builds it.
  void SetView(Vec3 eye, float yaw, float pitch = 0.0f);
  // SetView, then the visibility pass and the world's drawing, on a fresh record.
  void Frame(Vec3 eye, float yaw, float pitch = 0.0f);

  struct DrawnFace {
    int face;    // the map's face number
    int change;  // in drawing.changes
  };

  // The number of the map's face a surface was built from; -1 for none.
  int FaceOf(const Surface* surface) const;
  // The faces drawn, in drawing order, known by their first triangle: however the world hands
  // them over, each face drawn shows once.
  std::vector<DrawnFace> Drawn() const;
  std::vector<int> DrawnFaces() const;
  Shader* MaterialOf(int shaderNum);

  MapWriter map;
  ViewStack stack;
  DrawingRender drawing;
};

// The game's view from the eye with yaw and pitch in degrees, 640 x 480, fov 90. Yaw 0 looks
// along +y, 90 along -x, 180 along -y, 270 along +x; positive pitch looks up.
ViewSetup GameView(Vec3 eye, float yaw, float pitch = 0.0f);

// The room's world without visibility rows.
MapWriter RoomWithoutVisibility();
