/*
 * Loads the test room and checks what the loader keeps, requests and gives back. Loading has two
 * stages: Load reads the records, requests materials and uploads textures, and InitWorld, once the
 * materials are built, binds shaders, scales vertex colours and sorts each model's faces. Before
 * InitWorld a face can be looked up by its number in the file; after it the order has changed, and
 * tests find a face through its surface pointer in a leaf. Fakes for files, output, materials and
 * textures record the calls, so the tests can compare exact text, request order and reference
 * counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Common/TraceResult.h"
#include "Engine/source/BSP.h"
#include "Engine/source/BezierPatch.h"
#include "tests/world/WorldFixture.h"

namespace {

using namespace Room;

class BSPLoadTest : public WorldTest {};

// Sizes that depend on how the room is built come from the writer, the rest are fixed numbers. The
// 10 faces are 7 planar, 1 mesh and 2 quilts, without the lamp. All 8 hulls belong to the bent
// curve; the flat one adds none. A change to the room must be followed here.
std::string ExpectedReport(const MapWriter& m) {
  auto line = [](const char* label, size_t n) { return std::string("--- ") + label + " = " + std::to_string(n) + "\n"; };
  return "--- BSP Report:\n" + line(" num lightmaps", 2) + line(" num shaders", NUM_SHADERS) +
         line(" num planes", m.planes.size()) + line(" num nodes", 3) + line(" num leafs", 4) +
         line(" num leaf faces", 14) + line(" num models", 3) + line(" num verts", m.vertices.size()) +
         line(" num elems", m.elements.size()) + line(" num areas", 1) + line(" num faces", 10) +
         line("   num planarfaces", 7) + line("   num meshes", 1) + line("   num quilts", 2) +
         line("     num patches", 2) + line("     num hulls", 8) + line("       num hull sides", 76) +
         line("       num hull planes", 76) + line("     num LOD groups", 3) + line(" num brushes", NUM_BRUSHES) +
         line(" num brush sides", 6 * NUM_BRUSHES) + line(" num leaf brushes", 21);
}

TEST_F(BSPLoadTest, TheRoomLoadsWithItsReport) {
  const MapWriter room = Build();
  ASSERT_TRUE(Load(room));
  EXPECT_TRUE(bsp.IsLoaded());
  // Load alone does not make the map ready: faces have no shader until InitWorld has run.
  EXPECT_FALSE(bsp.IsInitialised());
  EXPECT_EQ("--- Loading bsp room\n" + ExpectedReport(room), output.text);
  EXPECT_STREQ("maps/room.bsp", bsp.path);
  EXPECT_EQ(0, files.openFiles);
}

TEST_F(BSPLoadTest, RecordsComeFromTheFile) {
  ASSERT_TRUE(Load(Build()));
  // Planes: axial type and sign bits.
  const Plane& west = *bsp.brushes[BRUSH_WEST].sides[0].plane;
  // Side 0 of a brush faces -x. The wall's outer side lies at x = -144, so its distance is -1
  // times -144, or 144. The type names the axis whatever the direction, and a negative x normal
  // sets bit 0 of the sign bits.
  EXPECT_EQ(-1.0f, west.normal.x);
  EXPECT_EQ(144.0f, west.dist);
  EXPECT_EQ(0, west.type);
  EXPECT_EQ(1, west.signbits);
  EXPECT_EQ(2, bsp.brushes[BRUSH_FLOOR].sides[5].plane->type);
  // The tree and its parents.
  EXPECT_EQ(nullptr, bsp.nodes[0].parent);
  EXPECT_EQ(&bsp.nodes[0], bsp.nodes[1].parent);
  EXPECT_EQ(&bsp.nodes[1], bsp.nodes[2].parent);
  EXPECT_EQ(&bsp.nodes[1], bsp.leafs[0].parent);
  EXPECT_EQ(&bsp.nodes[2], bsp.leafs[2].parent);
  EXPECT_EQ(&bsp.nodes[0], bsp.leafs[3].parent);
  // Leaf faces hold the world's surfaces; the lamp, of a kind not loaded, is null.
  const Leaf& east = bsp.leafs[1];
  ASSERT_EQ(5, east.numFaces);
  // Leaf and model share one surface object, which is why a pointer from a leaf still identifies a
  // face after sorting.
  EXPECT_EQ(bsp.models[0].faces[FACE_FLOOR].surface, east.faces[0]);
  // The lamp keeps its place in the leaf as a null entry, so the count of 5 includes it.
  EXPECT_EQ(nullptr, east.faces[3]);
  EXPECT_EQ(nullptr, bsp.models[0].faces[FACE_LAMP].surface);
  EXPECT_EQ(7, east.numBrushes);
  EXPECT_EQ(BRUSH_FOG, east.brushes[6]);
}

TEST_F(BSPLoadTest, SurfacesTakeTheirFieldsFromTheirFaces) {
  ASSERT_TRUE(Load(Build()));
  const FaceRef* faces = bsp.models[0].faces;
  const Surface* floor = faces[FACE_FLOOR].surface;
  EXPECT_EQ(SURF_PLANAR, floor->type);
  EXPECT_EQ(SURF_STATIC, floor->storage);
  EXPECT_EQ(4, floor->numVerts);
  EXPECT_EQ(6, floor->numIndexes);
  // The surface points into the map's vertex vector and holds no copy, so anything that makes the
  // vector reallocate would leave the pointer dangling.
  EXPECT_EQ(&bsp.vertices[0], floor->verts);
  EXPECT_EQ(0, floor->lightmapNum);
  EXPECT_EQ(-1, floor->fogNum);
  EXPECT_EQ(0, floor->planeDist);
  const Surface* eastWall = faces[FACE_EAST_WALL].surface;
  EXPECT_EQ(-1.0f, eastWall->planeNormal.x);
  EXPECT_EQ(-128, eastWall->planeDist);  // dot((128, -128, 0), (-1, 0, 0))
  // Area numbers start at 0, so 0 is a real area here and -1 means none.
  EXPECT_EQ(0, faces[FACE_FOGGY_WALL].surface->fogNum);
  EXPECT_EQ(SHADER_WALL, faces[FACE_FOGGY_WALL].surface->shaderNum);

  const Surface* statue = faces[FACE_STATUE].surface;
  EXPECT_EQ(SURF_MESH, statue->type);
  EXPECT_EQ(SURF_STATIC, statue->storage);
  EXPECT_EQ(-104.0f, statue->bounds.min.x);
  EXPECT_EQ(88.0f, statue->bounds.min.y);
  EXPECT_EQ(0.0f, statue->bounds.min.z);
  EXPECT_EQ(32.0f, statue->bounds.max.z);

  // The cast is unchecked and holds only because a surface of type SURF_PATCH is a BezierPatch,
  // which the next expectation confirms.
  const BezierPatch* curve = static_cast<const BezierPatch*>(faces[FACE_CURVE].surface);
  EXPECT_EQ(SURF_PATCH, curve->type);
  EXPECT_EQ(SURF_DYNAMIC, curve->storage);
  EXPECT_EQ(3, curve->width);
  EXPECT_EQ(3, curve->height);
  EXPECT_EQ(16.0f, curve->bounds.max.z);
  EXPECT_EQ(-96.0f, curve->bounds.min.y);
  EXPECT_EQ(32.0f, curve->bounds.max.x);
  // Three points along each curve: a 3 x 3 grid whose four cells bend, two triangle hulls each.
  EXPECT_EQ(8, curve->numHulls);
  // Four cells of two triangles with three indexes each give 24.
  EXPECT_EQ(24, curve->numIndexes);

  // Inline models have their own faces.
  ASSERT_EQ(1, bsp.models[1].numFaces);
  EXPECT_EQ(SHADER_DOOR, bsp.models[1].faces[0].surface->shaderNum);
}

// A planar face's plane distance is that of its vertices, whatever its lightmap origin holds:
// files leave it at 0 on faces without a lightmap, and faces that share a lightmap often have
// the shared one's, off their plane.
TEST_F(BSPLoadTest, PlaneDistancesComeFromTheFacesVertices) {
  // The distance is the dot product of a vertex and the face's normal: -128 times 1 for the west
  // wall, 128 times -1 for the east wall and the sky. Taken from the lightmap origin, the east
  // wall would give 500 and the other two 0.
  const struct {
    int face;
    Vec3 lightmapOrigin;
    int32_t dist;
  } cases[] = {
      {FACE_WEST_WALL, {0, 0, 0}, -128},      // vertex lit, facing +x at x = -128
      {FACE_EAST_WALL, {-500, 20, 7}, -128},  // lightmapped, facing -x at x = 128
      {FACE_SKY, {0, 0, 0}, -128},            // no lightmap, facing down at z = 128
  };
  MapWriter room = Build();
  for (const auto& c : cases) {
    room.faces[static_cast<size_t>(c.face)].lightmapOrigin[0] = c.lightmapOrigin.x;
    room.faces[static_cast<size_t>(c.face)].lightmapOrigin[1] = c.lightmapOrigin.y;
    room.faces[static_cast<size_t>(c.face)].lightmapOrigin[2] = c.lightmapOrigin.z;
  }
  ASSERT_TRUE(Load(room));
  for (const auto& c : cases) EXPECT_EQ(c.dist, bsp.models[0].faces[c.face].surface->planeDist) << "face " << c.face;
}

TEST_F(BSPLoadTest, EveryMaterialIsRequestedWithTheKindOfItsLastFace) {
  MapWriter room = Build();
  // The floor's material is also used by a mesh after its planar face.
  room.AddMesh(SHADER_FLOOR, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
  // The new mesh comes after the faces of the inline models, so the world's range has to grow over
  // those to reach it. The other models are then emptied so that no face belongs to two models.
  room.models[0].numFaces = NUM_FACES + 1;
  room.models[1].firstFace = room.models[2].firstFace = 0;  // faces of the world, moved out of the way
  room.models[1].numFaces = room.models[2].numFaces = 0;
  ASSERT_TRUE(Load(room));
  // The planar face alone would give kind 1; the mesh comes later in the file and turns it into 3.
  // Both faces count as uses.
  EXPECT_EQ(3, bsp.shaderRefs[SHADER_FLOOR].type);
  EXPECT_EQ(2, bsp.shaderRefs[SHADER_FLOOR].useCount);
  EXPECT_EQ(1, bsp.shaderRefs[SHADER_WALL].type);
  EXPECT_EQ(2, bsp.shaderRefs[SHADER_CURVE].type);
  EXPECT_EQ(1, bsp.shaderRefs[SHADER_WATER].type);  // no face: the kind it starts with
  EXPECT_EQ(0, bsp.shaderRefs[SHADER_WATER].useCount);
  // Area materials first (kind 3), then every shader reference in order.
  ASSERT_EQ(1u + NUM_SHADERS, materials.log.size());
  EXPECT_EQ("load textures/fog/mist 0 3", materials.log[0]);
  EXPECT_EQ("load textures/room/floor 0 3", materials.log[1]);
  // The area's material takes entry 0 of the log, so the entry of a shader reference is its number
  // plus one.
  EXPECT_EQ("load textures/room/sky 4 1", materials.log[1 + SHADER_SKY]);
  EXPECT_EQ("load textures/room/metal 4096 1", materials.log[1 + SHADER_METAL]);
  // The handle kept in the reference is the index of the material's slot, and it is how InitWorld
  // finds the shader later.
  EXPECT_EQ(materials.Find("textures/room/floor"), &materials.slots[bsp.shaderRefs[SHADER_FLOOR].handle]);
}

TEST_F(BSPLoadTest, LightmapsAreBrightenedUploadedAndLetGo) {
  ASSERT_TRUE(Load(Build()));
  // Two lightmaps, then the ramp.
  ASSERT_EQ(3u, textures.uploads.size());
  const TextureRender::Upload& dim = textures.uploads[0];
  EXPECT_EQ(0x17, dim.flags);
  EXPECT_EQ(128, dim.width);
  EXPECT_EQ(3, dim.bytesPerPixel);
  EXPECT_EQ((std::vector<uint8_t>{200, 100, 50}), std::vector<uint8_t>(dim.pixels.begin(), dim.pixels.begin() + 3));
  // (400, 200, 100) is scaled as a whole: its brightest channel becomes 255.
  const TextureRender::Upload& bright = textures.uploads[1];
  // The factor is 255 / 400, so 200 becomes 127.5 and 100 becomes 63.75, rounded to 128 and 64.
  // Cutting each channel at 255 by itself would give (255, 200, 100) and change the hue.
  EXPECT_EQ((std::vector<uint8_t>{255, 128, 64}),
            std::vector<uint8_t>(bright.pixels.end() - 3, bright.pixels.end()));
  // The pixels are needed only for the upload. Afterwards the texture name is what remains, and
  // Free uses it to delete the texture.
  for (const TexDesc& lightmap : bsp.lightmaps) EXPECT_EQ(nullptr, lightmap.pixels);
  EXPECT_EQ(1, bsp.lightmaps[0].glName);

  const TextureRender::Upload& ramp = textures.uploads[2];
  EXPECT_EQ(7, ramp.flags);
  ASSERT_EQ(256u, ramp.pixels.size());
  EXPECT_EQ(0, ramp.pixels[0]);
  EXPECT_EQ(255, ramp.pixels[255]);
  // The area points to the ramp held by the map, so the ramp must live as long as the areas do.
  EXPECT_EQ(&bsp.ramp, bsp.areas[0].ramp);
  EXPECT_FALSE(bsp.noLightmaps);
  EXPECT_FALSE(bsp.noVis);
}

TEST_F(BSPLoadTest, AreaBoundsComeFromTheAxialSidesOfTheirBrush) {
  MapWriter room = Build();
  // A second area on the ceiling brush, whose +z side is tilted.
  room.planes.push_back({{0.0f, 0.6f, 0.8f}, 100.0f});
  // Six sides per brush, with the +z side last, give this index. The new normal still has length 1
  // but lies along no axis, so it cannot supply a bound.
  room.brushSides[6 * BRUSH_CEILING + 5].plane = static_cast<int32_t>(room.planes.size()) - 1;
  room.areas.push_back({"textures/fog/dark", BRUSH_CEILING, -1});
  // A third on a brush of five sides.
  room.brushes[BRUSH_PLATFORM].numSides = 5;
  room.areas.push_back({"textures/fog/odd", BRUSH_PLATFORM, -1});
  ASSERT_TRUE(Load(room));
  const Box3& fog = bsp.areas[0].bounds;
  EXPECT_EQ(64.0f, fog.min.x);
  EXPECT_EQ(64.0f, fog.min.y);
  EXPECT_EQ(0.0f, fog.min.z);
  EXPECT_EQ(128.0f, fog.max.x);
  EXPECT_EQ(64.0f, fog.max.z);
  const Box3& tilted = bsp.areas[1].bounds;
  // Side 4 faces -z with distance -128, and turning the sign round gives the lower bound 128. The
  // five axial sides still count although the sixth does not.
  EXPECT_EQ(128.0f, tilted.min.z);
  EXPECT_EQ(0.0f, tilted.max.z);  // the side that is not axial leaves its coordinate at 0
  EXPECT_EQ(144.0f, tilted.max.y);
  const Box3& odd = bsp.areas[2].bounds;
  // A brush without exactly six sides gives no bounds at all: the box stays at zero, the area is
  // kept, and a warning is printed once.
  EXPECT_EQ(0.0f, odd.min.x);
  EXPECT_EQ(0.0f, odd.max.z);
  EXPECT_EQ(1, output.Count("ignoring area without six sides"));
}

TEST_F(BSPLoadTest, InitWorldBindsSortsAndFindsTheSky) {
  LoadAndInit(Build());
  const BspModel& model = bsp.models[0];
  // Sorted ascending; faces without a surface first (key 0).
  for (int i = 1; i < model.numFaces; ++i) EXPECT_LE(model.faces[i - 1].sortKey, model.faces[i].sortKey);
  // The lamp has no surface and so gets key 0, which puts it in front of every face that can be
  // drawn. That is why the next loop starts at 1.
  EXPECT_EQ(nullptr, model.faces[0].surface);
  EXPECT_EQ(nullptr, model.faces[0].shader);
  for (int i = 1; i < model.numFaces; ++i) {
    const FaceRef& ref = model.faces[i];
    ASSERT_NE(nullptr, ref.shader);
    // The chain from face to shader: the surface's number picks the reference, its handle picks
    // the slot, and the slot holds the shader.
    EXPECT_EQ(&materials.slots[bsp.shaderRefs[ref.surface->shaderNum].handle].shader, ref.shader);
    EXPECT_EQ(ref.surface->fogNum == 0 ? &bsp.areas[0] : nullptr, ref.area);
  }
  EXPECT_EQ(SHADER_SKY, bsp.skyShaderRef);
  // No cluster has been visited yet, and -1 cannot be mistaken for cluster 0.
  EXPECT_EQ(-1, bsp.lastCluster);
}

TEST_F(BSPLoadTest, SortKeysOrderBySortThenLightmapThenShaderThenArea) {
  ASSERT_TRUE(Load(Build()));
  // InitWorld computes the sort keys from the shaders' sort values, so the values below have to be
  // set after Build and before InitWorld.
  materials.Build();
  // A sort far beyond 127 stays in order instead of overflowing into the sign.
  materials.Find("textures/room/curve")->shader.sort = 200;
  materials.Find("textures/room/wall")->shader.sort = 6;
  bsp.InitWorld();
  // Each face is written as shader * 100 + lightmap + 1, so a face without a lightmap ends in 00
  // and one with lightmap 1 ends in 02.
  std::vector<int> order;
  const BspModel& model = bsp.models[0];
  for (int i = 0; i < model.numFaces; ++i)
    if (const Surface* s = model.faces[i].surface) order.push_back(s->shaderNum * 100 + s->lightmapNum + 1);
  // The opaque sort (3) first: without a lightmap the sky, the statue and the flat curve by
  // shader, then the floor with lightmap 0; then the walls (sort 6) by lightmap: none for the
  // west wall, 1 for the east wall and the foggy wall (area 0 after no area); then the curve.
  EXPECT_EQ((std::vector<int>{SHADER_SKY * 100, SHADER_STATUE * 100, SHADER_NOHULL * 100, SHADER_FLOOR * 100 + 1,
                              SHADER_WALL * 100, SHADER_WALL * 100 + 2, SHADER_WALL * 100 + 2, SHADER_CURVE * 100 + 1}),
            order);
  // Sorting has moved the face, but the leaf still lists its surfaces in file order, so the
  // surface pointer finds it.
  const FaceRef* eastWall = nullptr;
  for (int i = 0; i < model.numFaces; ++i)
    if (model.faces[i].surface == bsp.leafs[1].faces[1]) eastWall = &model.faces[i];
  ASSERT_NE(nullptr, eastWall);
  // The sort value starts at bit 48, the lightmap number plus one at bit 32 and the shader at bit
  // 16. The east wall has lightmap 1, which is stored as 2 so that 0 can stand for none. It has no
  // area, so the lowest bits stay 0.
  EXPECT_EQ((uint64_t{6} << 48) | (uint64_t{2} << 32) | (uint64_t{SHADER_WALL} << 16), eastWall->sortKey);
}

TEST_F(BSPLoadTest, NegativeLightmapNumbersMeanNone) {
  ASSERT_TRUE(Load(Build()));
  EXPECT_EQ(-1, bsp.models[0].faces[FACE_WEST_WALL].surface->lightmapNum);  // -3 in the file
  EXPECT_EQ(-1, bsp.models[0].faces[FACE_SKY].surface->lightmapNum);
}

TEST_F(BSPLoadTest, WithoutLightmapsEveryFaceEndsWithout) {
  MapWriter room = Build();
  room.lightmaps.clear();
  LoadAndInit(room);
  EXPECT_TRUE(bsp.noLightmaps);
  EXPECT_TRUE(bsp.lightmaps.empty());
  // Goes over the faces of all models, not just the world's. The floor had lightmap 0 in the file
  // and must now have -1 too, or it would point into an empty list.
  for (const FaceRef& ref : bsp.faceRefs)
    if (ref.surface != nullptr) {
      EXPECT_EQ(-1, ref.surface->lightmapNum);
    }
  EXPECT_EQ(1u, textures.uploads.size());  // the ramp only
}

TEST_F(BSPLoadTest, WithoutVisibilityTheMapHasNoVis) {
  MapWriter room = Build();
  room.hasVisibility = false;
  // With visibility data a cluster of 3 is already refused in this room.
  room.leafs[1].cluster = 7;  // clusters are not rows then
  ASSERT_TRUE(Load(room));
  EXPECT_TRUE(bsp.noVis);
  EXPECT_TRUE(bsp.visibility.empty());
}

TEST_F(BSPLoadTest, VertexColoursDoubleOnceKeepingTheirHue) {
  LoadAndInit(Build());
  const uint8_t scaled[4] = {255, 128, 64, 255};  // (400, 200, 100) brought back to 255
  EXPECT_EQ(0, memcmp(scaled, bsp.vertices[0].rgba, 4));
  // A second InitWorld changes nothing.
  bsp.InitWorld();
  EXPECT_EQ(0, memcmp(scaled, bsp.vertices[0].rgba, 4));
  EXPECT_EQ(0, memcmp(scaled, bsp.vertices.back().rgba, 4));
}

TEST_F(BSPLoadTest, ColourScalingModes) {
  ASSERT_TRUE(Load(Build()));
  bsp.vertices.resize(1);
  Vertex& v = bsp.vertices[0];
  // Mode 1 doubles, mode 2 multiplies by four and mode 3 changes nothing. For (100, 50, 25) mode 2
  // gives (400, 200, 100), which is brought back to (255, 128, 64) as a whole; (10, 20, 30) stays
  // below 255 and is not scaled back. The fourth byte keeps its 7 throughout.
  const struct {
    int mode;
    uint8_t in[4];
    uint8_t out[4];
  } rows[] = {
      {1, {100, 50, 25, 7}, {200, 100, 50, 7}},
      {1, {200, 100, 50, 7}, {255, 128, 64, 7}},
      {2, {100, 50, 25, 7}, {255, 128, 64, 7}},
      {2, {10, 20, 30, 7}, {40, 80, 120, 7}},
      {3, {10, 20, 30, 7}, {10, 20, 30, 7}},
  };
  for (const auto& row : rows) {
    // Scaling works in place, so every row starts by writing its own colour again.
    memcpy(v.rgba, row.in, 4);
    bsp.ScaleVertexColors(row.mode);
    EXPECT_EQ(0, memcmp(row.out, v.rgba, 4)) << "mode " << row.mode << " from " << int(row.in[0]);
  }
}

TEST_F(BSPLoadTest, AreasTakeTheFogOfTheirMaterial) {
  ASSERT_TRUE(Load(Build()));
  materials.Build();
  Shader& mist = materials.Find("textures/fog/mist")->shader;
  // The material's fog is filled in before InitWorld, which copies colour and distance into the
  // area.
  mist.fogColor[0] = 10;
  mist.fogColor[1] = 20;
  mist.fogColor[2] = 30;
  mist.fogDistance = 512.0f;
  bsp.InitWorld();
  EXPECT_EQ(10, bsp.areas[0].color[0]);
  EXPECT_EQ(30, bsp.areas[0].color[2]);
  EXPECT_EQ(512.0f, bsp.areas[0].distance);
}

TEST_F(BSPLoadTest, FacesAndAreasWithoutAMaterialAreLeftWithoutOne) {
  MapWriter room = Build();
  room.shaders[SHADER_FLOOR].name = "noshader";
  room.areas[0].shader = "noshader";
  LoadAndInit(room);
  // The sorted list cannot be indexed by FACE_FLOOR any more; the first face of leaf 0 is the
  // floor.
  const Surface* floor = bsp.leafs[0].faces[0];
  for (int i = 0; i < bsp.models[0].numFaces; ++i) {
    const FaceRef& ref = bsp.models[0].faces[i];
    if (ref.surface == floor) {
      EXPECT_EQ(nullptr, ref.shader);
    }
  }
  // A name of noshader gives handle -1. It is no valid slot index, so users of the handle have to
  // test for it, as must Free.
  EXPECT_EQ(-1, bsp.shaderRefs[SHADER_FLOOR].handle);
  EXPECT_EQ(-1, bsp.areas[0].shader);
  // Without a material there is no fog to copy, so colour and distance stay at 0.
  EXPECT_EQ(0, bsp.areas[0].color[0]);
  EXPECT_EQ(0.0f, bsp.areas[0].distance);
  // Nothing is released for them.
  bsp.Free();
  for (const std::string& entry : materials.log) EXPECT_NE("release ?", entry);
  EXPECT_EQ(0, materials.References());
}

TEST_F(BSPLoadTest, FreeReleasesEverything) {
  LoadAndInit(Build());
  // One reference for the area's material and one for each shader reference, the same number as
  // the load requests.
  ASSERT_EQ(1 + NUM_SHADERS, materials.References());
  bsp.Free();
  EXPECT_EQ(0, materials.References());
  // The two lightmaps and the ramp.
  std::vector<int> deleted = textures.deleted;
  // The order in which the textures are deleted is not part of the check, so the names are sorted
  // first.
  std::sort(deleted.begin(), deleted.end());
  EXPECT_EQ((std::vector<int>{1, 2, 3}), deleted);
  EXPECT_FALSE(bsp.IsLoaded());
  EXPECT_FALSE(bsp.IsInitialised());
  EXPECT_EQ(0, bsp.GetEntities()->GetCount());
  EXPECT_EQ(0, bsp.GetModelCount());
  // The patches are counted outside the map, and the count must return to 0 when the map that made
  // them is freed.
  EXPECT_EQ(0, patchCount);
  // A second Free has nothing left to release.
  const size_t logged = materials.log.size();
  bsp.Free();
  // The logs must not grow on the second call: a repeated release would take references that
  // another owner may hold.
  EXPECT_EQ(logged, materials.log.size());
  EXPECT_EQ(3u, textures.deleted.size());
  TraceResult result;
  const Vec3 start = V(0, 0, 64), end = V(0, 0, -64);
  // This line would cross the floor of the room. Without a map it runs its full length, fraction
  // 1, and the point below has no contents.
  bsp.TracePoint(&result, &start, &end, TES_CONT_SOLID, 0);
  EXPECT_EQ(1.0f, result.fraction);
  EXPECT_EQ(0, bsp.PointContents(&end, 0));
}

TEST_F(BSPLoadTest, LoadingAnotherMapFreesTheFirst) {
  ASSERT_TRUE(Load(Build(), "first"));
  MapWriter other = Build();
  // Different names let the counts tell the maps apart: the first map's floor must drop to 0 while
  // the second's holds 1.
  for (MapWriter::Shader& shader : other.shaders) shader.name += "2";
  other.entities = "{ \"classname\" \"worldspawn\" }";
  ASSERT_TRUE(Load(other, "second"));
  EXPECT_EQ(0, materials.Find("textures/room/floor")->refCount);
  EXPECT_EQ(1, materials.Find("textures/room/floor2")->refCount);
  // Just the first map's two lightmaps and its ramp; the second map's textures are still in use.
  EXPECT_EQ(3u, textures.deleted.size());
  EXPECT_EQ(1, bsp.GetEntities()->GetCount());
  EXPECT_STREQ("maps/second.bsp", bsp.path);
}

TEST_F(BSPLoadTest, MissingOrUnnameableMapsAreRefused) {
  EXPECT_FALSE(bsp.Load("nowhere"));
  EXPECT_EQ("*** nowhere is not a valid map name\n", output.text);
  output.text.clear();
  const std::string tooLong(80, 'a');
  // The file exists under the long name, so the refusal must come from the name's length and not
  // from a failed open.
  files.files["maps/" + tooLong + ".bsp"] = "ZBSP";
  EXPECT_FALSE(bsp.Load(tooLong.c_str()));
  EXPECT_EQ("*** " + tooLong + " is not a valid map name\n", output.text);
  EXPECT_FALSE(bsp.IsLoaded());
  // Free after a failed load is harmless.
  bsp.Free();
  EXPECT_TRUE(materials.log.empty());
}

TEST_F(BSPLoadTest, ModelBoundsAndOrigins) {
  Box3 bounds;
  // An empty box is inside out, with its minimum above its maximum, so it cannot be taken for a
  // box of size zero at the origin.
  bsp.GetModelBounds(0, &bounds);  // no map
  EXPECT_EQ(BOX_EMPTY_EXTENT, bounds.min.x);
  EXPECT_EQ(-BOX_EMPTY_EXTENT, bounds.max.x);
  ASSERT_TRUE(Load(Build()));
  bsp.GetModelBounds(1, &bounds);
  EXPECT_EQ(-8.0f, bounds.min.x);
  EXPECT_EQ(-96.0f, bounds.max.y);
  EXPECT_EQ(96.0f, bounds.max.z);
  // The room has three models, so 3 is the first number past the end. The last one is large enough
  // for a byte offset worked out in 32 bits to overflow.
  for (int outside : {-1, 3, 1 << 30}) {
    bsp.GetModelBounds(outside, &bounds);
    EXPECT_EQ(BOX_EMPTY_EXTENT, bounds.min.z) << outside;
  }
  const Vec3 moved = V(1, 2, 3);
  // Only inline models can be moved. The world, model 0, keeps its origin at 0, and the numbers on
  // either side of the range are ignored without touching memory.
  for (int model : {-1, 0, 1, 2, 3}) bsp.SetBspModelOrigin(model, &moved);
  EXPECT_EQ(0.0f, bsp.models[0].origin.x);
  EXPECT_EQ(1.0f, bsp.models[1].origin.x);
  EXPECT_EQ(3.0f, bsp.models[2].origin.z);
}

TEST_F(BSPLoadTest, TheEntityTextIsParsed) {
  ASSERT_TRUE(Load(Build()));
  Entities* entities = bsp.GetEntities();
  EXPECT_EQ(5, entities->GetCount());
  EXPECT_STREQ("func_door", entities->ValueForKey(entities->First(), "classname"));
  Entity* start = entities->Find("classname", "info_player_deathmatch");
  ASSERT_NE(nullptr, start);
  EXPECT_EQ(32.0f, start->origin.x);
}

TEST_F(BSPLoadTest, NamesThatFillTheirFieldAndDistancesNoIntHoldsAreCut) {
  MapWriter room = Build();
  // A name of 64 characters fills the field and leaves no room for a terminator, so the loader
  // keeps 63 and ends the string itself.
  room.shaders[SHADER_WALL].name = std::string(64, 'w');
  room.areas[0].shader = std::string(64, 'f');
  // Along the floor's upward normal the distance is 1e30. Converting a float that no int can hold
  // is undefined in C++, so the value has to be limited before the conversion.
  room.vertices[static_cast<size_t>(room.faces[FACE_FLOOR].firstVert)].xyz[2] = 1e30f;
  room.vertices[static_cast<size_t>(room.faces[FACE_SKY].firstVert)].xyz[2] = -1e30f;
  ASSERT_TRUE(Load(room));
  EXPECT_EQ(std::string(63, 'w'), bsp.shaderRefs[SHADER_WALL].name);
  // The material is requested under the shortened name too, so the reference and the request
  // agree.
  EXPECT_NE(nullptr, materials.Find(std::string(63, 'w')));
  EXPECT_NE(nullptr, materials.Find(std::string(63, 'f')));
  EXPECT_EQ(INT32_MAX, bsp.models[0].faces[FACE_FLOOR].surface->planeDist);
  EXPECT_EQ(INT32_MAX, bsp.models[0].faces[FACE_SKY].surface->planeDist);  // -1e30 along the downward normal
}

TEST_F(BSPLoadTest, PointsFindTheirLeaves) {
  ASSERT_TRUE(Load(Build()));
  // Each point walks from node 0 to a leaf: (10, -10, 10) is in front at nodes 0 and 1 and behind
  // at node 2, which ends in leaf 2. A distance of exactly 0 counts as in front, so points on a
  // plane have one definite leaf.
  const struct {
    Vec3 point;
    int leaf;
  } rows[] = {
      {V(-10, 0, 10), 0}, {V(10, 10, 10), 1}, {V(10, -10, 10), 2}, {V(0, 0, -20), 3},
      {V(0, 0, 0), 1},  // on the planes x = 0 and y = 0: in front of both
      {V(0, 0, -16), 1},
  };
  for (const auto& row : rows) EXPECT_EQ(row.leaf, bsp.PointInLeaf(&row.point, 0));
}

}  // namespace
