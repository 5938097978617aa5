#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Common/Shader.h"
#include "Common/Variable.h"
#include "tests/world/DrawFixture.h"

namespace {

using namespace Room;

constexpr float kAlongMinusX = 90.0f;
constexpr float kAlongPlusX = 270.0f;
constexpr float kAlongPlusY = 0.0f;

std::vector<int> Sorted(std::vector<int> faces) {
  std::sort(faces.begin(), faces.end());
  return faces;
}

// r_showsky set for a while.
class ShowSky {
 public:
  explicit ShowSky(int value) : saved(r_showsky.intValue) { r_showsky.SetInt(value); }
  ~ShowSky() { r_showsky.SetInt(saved); }

 private:
  int saved;
};

class VisibilityTest : public DrawTest {
 protected:
  void SetUp() override { LoadAndInit(Room::Build()); }
};

// Leaves: 0 is x < 0 (cluster 0, sees 0 and 1), 1 is x, y >= 0 (cluster 1, sees all), 2 is
// x >= 0, y < 0 (cluster 2, sees 1 and 2). The sky face goes to the sky box; every other face
// is culled by its leaf and by its own box.
TEST_F(VisibilityTest, TheEyesClusterAndTheViewDecideWhatIsDrawnOnce) {
  const struct {
    const char* what;
    Vec3 eye;
    float yaw;
    std::vector<int> faces;
  } cases[] = {
      {"from cluster 2 leaf 0 is hidden, though the view looks into it; the foggy wall is aside", V(96, -32, 64),
       kAlongMinusX, {FACE_FLOOR, FACE_EAST_WALL, FACE_CURVE}},
      {"from cluster 1 every leaf is seen; the foggy wall is aside", V(112, 32, 64), kAlongMinusX,
       {FACE_FLOOR, FACE_EAST_WALL, FACE_WEST_WALL, FACE_STATUE, FACE_CURVE, FACE_NOHULL_CURVE}},
      {"from cluster 0 leaf 2 is hidden; the statue behind and the curve aside are outside the view; the west "
       "wall behind reaches past both sides of the view, so its box is not outside either",
       V(-64, 16, 64), kAlongPlusX, {FACE_FLOOR, FACE_EAST_WALL, FACE_WEST_WALL, FACE_FOGGY_WALL}},
      {"close to the east wall the floor is below the view and the foggy wall aside", V(112, 32, 64), kAlongPlusX,
       {FACE_EAST_WALL}},
  };
  for (const auto& c : cases) {
    Frame(c.eye, c.yaw);
    EXPECT_EQ(Sorted(c.faces), Sorted(DrawnFaces())) << c.what;
  }
}

TEST_F(VisibilityTest, WithoutVisibilityRowsEveryLeafIsSeenAndNeverMarkedAgain) {
  LoadAndInit(RoomWithoutVisibility());
  EXPECT_TRUE(bsp.noVis);
  const int marked = bsp.visCount;
  Frame(V(96, -32, 64), kAlongMinusX);
  const std::vector<int> faces = DrawnFaces();
  EXPECT_NE(faces.end(), std::find(faces.begin(), faces.end(), FACE_WEST_WALL));
  Frame(V(-64, 16, 64), kAlongPlusX);
  Frame(V(112, 32, 64), kAlongMinusX);
  EXPECT_EQ(marked, bsp.visCount);
  for (const Leaf& leaf : bsp.leafs) EXPECT_EQ(bsp.visCount, leaf.visFrame);
}

TEST_F(VisibilityTest, OnlyCrossingIntoAnotherClusterMarksTheLeavesAgain) {
  Frame(V(112, 32, 64), kAlongMinusX);
  const int first = bsp.visCount;
  EXPECT_EQ(1, bsp.lastCluster);
  Frame(V(40, 100, 20), 0.0f);  // still cluster 1
  EXPECT_EQ(first, bsp.visCount);
  Frame(V(96, -32, 64), kAlongMinusX);  // cluster 2
  EXPECT_EQ(first + 1, bsp.visCount);
  EXPECT_EQ(2, bsp.lastCluster);
  EXPECT_NE(bsp.visCount, bsp.leafs[0].visFrame);
  EXPECT_EQ(bsp.visCount, bsp.leafs[1].visFrame);
  EXPECT_EQ(bsp.visCount, bsp.leafs[2].visFrame);
}

TEST_F(VisibilityTest, AnEyeInsideSolidSeesEveryLeaf) {
  Frame(V(96, -32, 64), kAlongMinusX);
  Frame(V(0, 0, -24), 0.0f, 90.0f);  // leaf 3, below the floor: no cluster
  EXPECT_EQ(-1, bsp.lastCluster);
  for (const Leaf& leaf : bsp.leafs) EXPECT_EQ(bsp.visCount, leaf.visFrame);
  for (const Node& node : bsp.nodes) EXPECT_EQ(bsp.visCount, node.visFrame);
}

TEST_F(VisibilityTest, TheSkyFacesAreLeftToTheSkyBoxOnlyWhileItIsShown) {
  ASSERT_EQ(SHADER_SKY, bsp.skyShaderRef);
  for (int value : {1, 0}) {
    const ShowSky shown(value);
    Frame(V(112, 32, 64), kAlongMinusX, 30.0f);
    const std::vector<int> faces = DrawnFaces();
    EXPECT_EQ(value == 0 ? 1 : 0, std::count(faces.begin(), faces.end(), FACE_SKY)) << "r_showsky " << value;
  }
}

// A map may have more than one sky material, each over a part of it: the west wall is one here,
// the ceiling another that sorts after it. Every sky face goes to the sky box, which takes the
// first of the sky materials the frame sees: from cluster 2 that is the ceiling's (leaf 0, with
// the west wall, is hidden), from cluster 1 the west wall's.
TEST_F(VisibilityTest, EverySkyMaterialGoesToTheSkyBoxWhichTakesTheFirstOneSeen) {
  const int kStorm = NUM_SHADERS;
  MapWriter twoSkies = Room::Build();
  twoSkies.shaders.push_back(twoSkies.shaders[SHADER_SKY]);
  twoSkies.shaders.back().name = "textures/test/storm";
  twoSkies.faces[FACE_SKY].shaderNum = kStorm;
  twoSkies.faces[FACE_WEST_WALL].shaderNum = SHADER_SKY;
  Layer cloud;  // the stage whose selection shows which sky is drawn
  LoadAndInit(twoSkies, [&] {
    for (const int sky : {static_cast<int>(SHADER_SKY), kStorm}) {
      MaterialOf(sky)->numLayers = 1;
      MaterialOf(sky)->layers[0] = &cloud;
    }
  });
  ASSERT_EQ(SHADER_SKY, bsp.skyShaderRef);

  const struct {
    const char* what;
    Vec3 eye;
    int sky;
  } cases[] = {
      {"cluster 2 sees the ceiling only", V(96, -32, 64), kStorm},
      {"cluster 1 sees both", V(112, 32, 64), SHADER_SKY},
      {"cluster 2 again", V(96, -32, 64), kStorm},
  };
  for (const auto& c : cases) {
    Frame(c.eye, kAlongMinusX, 30.0f);
    const std::vector<int> faces = DrawnFaces();
    EXPECT_EQ(0, std::count(faces.begin(), faces.end(), FACE_SKY)) << c.what;
    EXPECT_EQ(0, std::count(faces.begin(), faces.end(), FACE_WEST_WALL)) << c.what;
    EXPECT_TRUE(bsp.skyBox.IsVisible()) << c.what;
    EXPECT_EQ(MaterialOf(c.sky), bsp.skyBox.GetShader()) << c.what;
    const int other = c.sky == kStorm ? SHADER_SKY : kStorm;
    const auto selected = [&](int shaderNum) {
      return std::count_if(drawing.changes.begin(), drawing.changes.end(),
                           [&](const DrawingRender::Change& change) { return change.shader == MaterialOf(shaderNum); });
    };
    EXPECT_EQ(1, selected(c.sky)) << c.what;
    EXPECT_EQ(0, selected(other)) << c.what;
  }
}

// The sky box lies behind the whole map. It is drawn after the runs whose material hides what is
// behind it and before the first one that could let it show through, so that the frame is that
// of the sky drawn first. The room's materials have no stages (they draw nothing) unless a case
// gives them one; the sky material has a cloud stage, whose selection shows where the sky is drawn.
// Seen from here the runs are, in sort order: the west wall (no lightmap), the statue (a material
// without stages, shown as ?), the floor, the east wall and the wall in the fog.
TEST_F(DrawTest, TheSkyBoxIsDrawnBeforeTheFirstRunThatCouldShowIt) {
  const int32_t kGlEqual = 0x0202;
  const int32_t kGlGequal = 0x0206;
  const int32_t kGlSrcAlpha = 0x0302;
  const int32_t kGlOneMinusSrcAlpha = 0x0303;
  Layer opaque;
  Layer blended;
  blended.blendSrc = kGlSrcAlpha;
  blended.blendDst = kGlOneMinusSrcAlpha;
  blended.depthWrite = 0;
  Layer holes;  // an alpha test that leaves holes in an opaque stage
  holes.alphaFunc = kGlGequal;
  Layer onKept;  // a later stage drawn only where the first kept its fragments
  onKept.blendSrc = 0x0306;  // GL_DST_COLOR
  onKept.depthFunc = kGlEqual;
  Layer onAll = onKept;
  onAll.depthFunc = 0x0203;  // GL_LEQUAL
  Layer cloud;

  const struct {
    const char* what;
    std::vector<Layer*> floor;
    std::vector<Layer*> wall;
    int wallSort;
    const char* order;  // the materials selected: f floor, w wall, s sky, ? statue
  } cases[] = {
      {"everything hides what is behind", {&opaque}, {}, SORT_OPAQUE, "w?fwws"},
      {"the walls blend, after the floor", {&opaque}, {&blended}, SORT_BLEND, "?fswww"},
      {"the walls blend, the west wall first of all", {&opaque}, {&blended}, SORT_OPAQUE, "sw?fww"},
      {"holes, later stages only where kept", {&holes, &onKept}, {}, SORT_OPAQUE, "w?fwws"},
      {"holes, a later stage everywhere", {&holes, &onAll}, {}, SORT_OPAQUE, "w?sfww"},
  };
  for (const auto& c : cases) {
    LoadAndInit(Room::Build(), [&] {
      const auto give = [](Shader* shader, const std::vector<Layer*>& layers) {
        shader->numLayers = static_cast<int32_t>(layers.size());
        for (size_t i = 0; i < layers.size(); ++i) shader->layers[i] = layers[i];
      };
      give(MaterialOf(SHADER_FLOOR), c.floor);
      give(MaterialOf(SHADER_WALL), c.wall);
      MaterialOf(SHADER_WALL)->sort = c.wallSort;
      Shader* sky = MaterialOf(SHADER_SKY);
      give(sky, {&cloud});
      for (int32_t& side : sky->farBox) side = -1;
    });
    Frame(V(-32, -100, 64), kAlongPlusY);
    std::string order;
    for (const DrawingRender::Change& change : drawing.changes) {
      order += change.shader == MaterialOf(SHADER_FLOOR) ? 'f'
               : change.shader == MaterialOf(SHADER_WALL) ? 'w'
               : change.shader == MaterialOf(SHADER_SKY)  ? 's'
                                                          : '?';
    }
    EXPECT_EQ(c.order, order) << c.what;
  }
}

// The floor's plane is z = 0 facing up: the eye is in front of it above, behind it below.
TEST_F(VisibilityTest, PlanarFacesAreCulledByTheSideOfTheirPlaneTheEyeIsOn) {
  const struct {
    int cull;
    float z;
    bool drawn;
  } cases[] = {
      {CULL_BACK, 8, true},   {CULL_BACK, 0, true},  {CULL_BACK, -8, false},
      {CULL_FRONT, 8, false}, {CULL_FRONT, 0, true}, {CULL_FRONT, -8, true},
      {CULL_NONE, 8, true},   {CULL_NONE, 0, true},  {CULL_NONE, -8, true},
  };
  for (const auto& c : cases) {
    MaterialOf(SHADER_FLOOR)->cull = c.cull;
    Frame(V(112, 32, c.z), 0.0f, -60.0f);
    const std::vector<int> faces = DrawnFaces();
    EXPECT_EQ(c.drawn ? 1 : 0, std::count(faces.begin(), faces.end(), FACE_FLOOR))
        << "cull " << c.cull << " eye at z " << c.z;
  }
}

// Without the sky box every material change is the world's.
TEST_F(VisibilityTest, MaterialChangesCarryTheLightmapTextureAndWhetherTheFaceIsInAnArea) {
  const ShowSky noSkyBox(0);
  Frame(V(112, 32, 64), kAlongMinusX);
  ASSERT_FALSE(drawing.changes.empty());
  EXPECT_EQ(static_cast<int>(drawing.changes.size()), bsp.GetShaderChanges());
  for (const DrawnFace& drawn : Drawn()) {
    ASSERT_GE(drawn.change, 0);
    const DrawingRender::Change& change = drawing.changes[static_cast<size_t>(drawn.change)];
    const MapWriter::Face& face = map.faces[static_cast<size_t>(drawn.face)];
    const int texture = face.lightmapNum >= 0 ? bsp.lightmaps[static_cast<size_t>(face.lightmapNum)].glName : 0;
    EXPECT_EQ(texture, change.lightmapTexture) << "face " << drawn.face;
    EXPECT_EQ(drawn.face == FACE_FOGGY_WALL ? 1 : 0, change.keepEmpty) << "face " << drawn.face;
    EXPECT_EQ(MaterialOf(face.shaderNum), change.shader) << "face " << drawn.face;
  }
}

TEST_F(VisibilityTest, AnAreaWithoutAMaterialIsStillAnAreaAndHasNoColour) {
  MapWriter room = Room::Build();
  room.areas[0].shader = "noshader";
  LoadAndInit(room);
  EXPECT_EQ(-1, bsp.areas[0].shader);
  for (uint8_t c : bsp.areas[0].color) EXPECT_EQ(0, c);
  Frame(V(96, 32, 32), kAlongPlusY);
  int drawn = 0;
  for (const DrawnFace& face : Drawn()) {
    if (face.face != FACE_FOGGY_WALL) continue;
    ++drawn;
    EXPECT_EQ(1, drawing.changes[static_cast<size_t>(face.change)].keepEmpty);
  }
  EXPECT_EQ(1, drawn);
}

TEST_F(VisibilityTest, TheFarDistanceReachesTheCornerOfTheMapAhead) {
  // The leaves span [-144, 144] x [-144, 144] x [-32, 144].
  const struct {
    Vec3 eye;
    float yaw;
    float farDist;
  } cases[] = {
      {V(0, 0, 56), kAlongPlusX, 144 + 100},
      {V(0, 0, 56), 315.0f, 144 * 1.41421356f + 100},
      {V(64, -64, 64), kAlongPlusX, (64 + 208) - 64 + 100},
      {V(64, -64, 64), 0.0f, (-64 + 208) + 64 + 100},
  };
  for (const auto& c : cases) {
    Frame(c.eye, c.yaw);
    EXPECT_NEAR(c.farDist, stack.cameras[0].farDist, 1e-3) << c.eye.x << " " << c.eye.y << " yaw " << c.yaw;
  }
}

// The example of a map whose leaves span 1000 units on every axis, seen from its centre.
TEST_F(DrawTest, TheFarDistanceOfTheCentreOfAThousandUnitCubeIs600) {
  MapWriter cube;
  cube.AddShader("textures/cube/stone", 0, 1);
  const int plane = cube.AddPlane(0, 0, 1, 0);
  cube.AddLeaf(-1, {-500, -500, -500}, {500, 500, 0}, {}, {});
  cube.AddLeaf(-1, {-500, -500, 0}, {500, 500, 500}, {}, {});
  cube.AddNode(plane, MapWriter::LeafChild(1), MapWriter::LeafChild(0), {-500, -500, -500}, {500, 500, 500});
  cube.AddModel({-500, -500, -500}, {500, 500, 500}, 0, 0, 0, 0);
  LoadAndInit(cube);
  Frame(V(0, 0, 0), kAlongPlusX);
  EXPECT_NEAR(600.0f, stack.cameras[0].farDist, 1e-3);
}

TEST_F(VisibilityTest, BoxesAreVisibleInsideTheLeavesAndTheView) {
  const auto box = [](Vec3 centre, float half) {
    Box3 b;
    b.SetAround(centre, half);
    return b;
  };
  const Box3 ahead = box(V(0, 32, 64), 8);
  EXPECT_FALSE(bsp.IsBoxVisible(&ahead)) << "before the first frame";
  Frame(V(112, 32, 64), kAlongMinusX);
  EXPECT_TRUE(bsp.IsBoxVisible(&ahead));
  const Box3 beyondTheLeaves = box(V(-1000, 32, 64), 8);
  const Box3 behind = box(V(136, 32, 64), 4);
  EXPECT_FALSE(bsp.IsBoxVisible(&beyondTheLeaves)) << "ahead, but outside every leaf";
  EXPECT_FALSE(bsp.IsBoxVisible(&behind));
  EXPECT_FALSE(bsp.IsBoxVisible(nullptr));
  bsp.Free();
  EXPECT_FALSE(bsp.IsBoxVisible(&ahead)) << "without a map";
}

// The stamps are int32: when one reaches the end of its range the marks start again, instead
// of the count overflowing.
TEST_F(VisibilityTest, StampsAtTheEndOfTheirRangeStartAgain) {
  Frame(V(112, 32, 64), kAlongMinusX);
  bsp.visCount = INT_MAX;
  bsp.frameCount = INT_MAX;
  for (Leaf& leaf : bsp.leafs) leaf.visFrame = INT_MAX;
  Frame(V(96, -32, 64), kAlongMinusX);
  EXPECT_EQ(1, bsp.visCount);
  EXPECT_EQ(1, bsp.frameCount);
  EXPECT_EQ(Sorted({FACE_FLOOR, FACE_EAST_WALL, FACE_CURVE}), Sorted(DrawnFaces()));
  EXPECT_NE(bsp.visCount, bsp.leafs[0].visFrame);
  Frame(V(96, -32, 64), kAlongMinusX);
  EXPECT_EQ(2, bsp.frameCount);
  EXPECT_EQ(3u, DrawnFaces().size());
}

// A map of one leaf with many faces of a few materials, seen from above.
class SortTest : public DrawTest {
 protected:
  enum { GLASS, STONE };

  static MapWriter Tiles(int stones, int glasses) {
    MapWriter m;
    m.AddShader("textures/tiles/glass", 0, 1);
    m.AddShader("textures/tiles/stone", 0, 1);
    m.AddLightmap(100, 100, 100);
    m.AddLightmap(50, 50, 50);
    std::vector<int> faces;
    for (int i = 0; i < stones + glasses; ++i) {
      const float x = static_cast<float>(i % 10) * 10.0f;
      const float y = static_cast<float>(i / 10) * 10.0f;
      const bool glass = i % 10 == 9 && glasses > 0;
      faces.push_back(m.AddQuad(glass ? GLASS : STONE, {{x, y, 0}, {x + 8, y, 0}, {x + 8, y + 8, 0}, {x, y + 8, 0}},
                                {0, 0, 1}, glass ? 0 : i % 2));
    }
    const int plane = m.AddPlane(0, 0, 1, -64);
    m.leafs.push_back({-1, 0, {-16, -16, -64}, {128, 128, 64}, 0, static_cast<int32_t>(faces.size()), 0, 0});
    for (int f : faces) m.leafFaces.push_back(f);
    m.AddLeaf(-1, {-16, -16, -128}, {128, 128, -64}, {}, {});
    m.AddNode(plane, MapWriter::LeafChild(0), MapWriter::LeafChild(1), {-16, -16, -128}, {128, 128, 64});
    m.AddModel({-16, -16, -128}, {128, 128, 64}, 0, static_cast<int32_t>(faces.size()), 0, 0);
    return m;
  }

  void FrameFromAbove() { Frame(V(48, 48, 60), 0.0f, -89.0f); }
  // High enough to see 60 rows of tiles, which reach far past the leaf.
  void FrameFromHighAbove() { Frame(V(48, 300, 450), 0.0f, -89.0f); }
};

TEST_F(SortTest, FacesOfOneMaterialLightmapAndAreaShareOneMaterialChange) {
  MapWriter tiles = Tiles(100, 0);
  for (MapWriter::Face& face : tiles.faces) face.lightmapNum = 0;
  LoadAndInit(tiles);
  FrameFromAbove();
  EXPECT_EQ(100u, Drawn().size());
  EXPECT_EQ(1u, drawing.changes.size());
  EXPECT_EQ(1, bsp.GetShaderChanges());
}

// Ninety stone tiles alternate between two lightmaps (50 and 40), ten glass tiles come between
// them; the glass blends over what is behind it (sort 7), so it comes after the stone although
// its material is named first.
TEST_F(SortTest, FacesAreDrawnByMaterialSortThenLightmapThenMaterial) {
  LoadAndInit(Tiles(90, 10), [this] { MaterialOf(GLASS)->sort = SORT_BLEND; });
  FrameFromAbove();
  ASSERT_EQ(3u, drawing.changes.size());
  EXPECT_EQ(3, bsp.GetShaderChanges());
  const struct {
    int shader;
    int lightmap;
    int faces;
  } runs[] = {{STONE, 0, 50}, {STONE, 1, 40}, {GLASS, 0, 10}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(MaterialOf(runs[i].shader), drawing.changes[i].shader) << "run " << i;
    EXPECT_EQ(bsp.lightmaps[static_cast<size_t>(runs[i].lightmap)].glName, drawing.changes[i].lightmapTexture)
        << "run " << i;
  }
  std::vector<int> perRun(3, 0);
  int lastChange = 0;
  for (const DrawnFace& drawn : Drawn()) {
    const MapWriter::Face& face = map.faces[static_cast<size_t>(drawn.face)];
    ASSERT_GE(drawn.change, lastChange) << "runs are drawn one after the other";
    lastChange = drawn.change;
    ++perRun[static_cast<size_t>(drawn.change)];
    EXPECT_EQ(runs[drawn.change].shader, face.shaderNum) << "face " << drawn.face;
    EXPECT_EQ(runs[drawn.change].lightmap, face.lightmapNum) << "face " << drawn.face;
  }
  EXPECT_EQ((std::vector<int>{50, 40, 10}), perRun);
}

// A run's faces reach the renderer as few static surfaces, the same ones every frame (which
// the renderer stores once), each small enough for its batches.
TEST_F(SortTest, ARunIsHandedOverInStaticChunksThatFitTheRenderersBatches) {
  MapWriter tiles = Tiles(600, 0);
  for (MapWriter::Face& face : tiles.faces) face.lightmapNum = 0;
  LoadAndInit(tiles);
  FrameFromHighAbove();
  const std::vector<DrawingRender::Drawn> first = drawing.surfaces;
  EXPECT_EQ(600u, Drawn().size());
  ASSERT_EQ(2u, first.size()) << "2,400 vertices";
  for (const DrawingRender::Drawn& drawn : first) {
    EXPECT_EQ(SURF_STATIC, drawn.surface->storage);
    EXPECT_LE(drawn.surface->numVerts, 2040);
    EXPECT_LE(drawn.triangles.size() * 3, 12288u);
  }
  FrameFromHighAbove();
  EXPECT_EQ(600u, Drawn().size());
  ASSERT_EQ(2u, drawing.surfaces.size());
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(first[i].surface, drawing.surfaces[i].surface);
}

TEST_F(VisibilityTest, InlineModelsDrawAllTheirFacesWithoutVisibilityOrCulling) {
  const struct {
    int model;
    std::vector<int> faces;
  } cases[] = {
      {1, {FACE_DOOR}}, {2, {FACE_PLATFORM}}, {-1, {}}, {INT_MIN, {}}, {3, {}}, {0, {}},
  };
  // No frame marked yet: the world draws nothing, its models draw from any side.
  SetView(V(0, -120, 48), 0.0f);
  for (const auto& c : cases) {
    drawing.Forget();
    bsp.DrawModelSurfaces(c.model);
    EXPECT_EQ(c.faces, DrawnFaces()) << "model " << c.model;
  }
  bsp.Free();
  drawing.Forget();
  bsp.DrawModelSurfaces(1);
  EXPECT_TRUE(drawing.surfaces.empty()) << "without a map";
}

}  // namespace
