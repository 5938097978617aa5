/*
 * Records what the world's drawing hands to the renderer and turns it back into face numbers of
 * the written map. A frame sets the view, empties the record, marks what is visible and draws;
 * each surface is then stored with copies of its triangles and the index of the latest material
 * change. Reading the record compares those triangles with the first triangle of each loaded face,
 * so the map member must still be the map that was loaded.
 */
#include "tests/world/DrawFixture.h"

#include <functional>

#include "Engine/source/BezierPatch.h"
#include "Engine/source/BezierPatch.h"
#include "Kernel/include/Kernel.h"

int DrawingRender::UploadTexture(TexDesc* tex, int) {
  // A texture uploaded again keeps its name; new ones count up from 100.
  if (tex->glName == 0) tex->glName = nextName++;
  return 1;
}

bool DrawingRender::SetView(ViewDesc* view, int mode) {
  if (mode != RENDER_VIEW_3D) return mode == RENDER_VIEW_2D;
  ++views3D;
  farDistAtView = view->camera->farDist;
  return true;
}

void DrawingRender::SetShader(Shader* shader, int lightmapTexture, int keepEmpty) {
  changes.push_back(Change{shader, lightmapTexture, keepEmpty});
  current = shader;
}

namespace {

Triangle CornersOf(const Surface& surface, int first) {
  Triangle corners;
  for (int k = 0; k < 3; ++k)
    for (int axis = 0; axis < 3; ++axis)
      corners[static_cast<size_t>(3 * k + axis)] = surface.verts[surface.indexes[first + k]].xyz[axis];
  return corners;
}

}  // namespace

void DrawingRender::DrawSurface(Surface* surface) {
  // With no change since Forget the index is 0 - 1 = -1, though current may still hold the shader
  // set before it.
  Drawn drawn{surface, current, static_cast<int>(changes.size()) - 1, {}};
  for (int i = 0; i + 2 < surface->numIndexes; i += 3) drawn.triangles.push_back(CornersOf(*surface, i));
  surfaces.push_back(drawn);
}

void DrawingRender::Forget() {
  changes.clear();
  surfaces.clear();
}

DrawTest::DrawTest() { render = &drawing; }

// The world lets go of its textures while the recording renderer still exists.
DrawTest::~DrawTest() { bsp.Free(); }

ViewSetup GameView(Vec3 eye, float yaw, float pitch) {
  ViewSetup view;
  view.x = 0.0f;
  view.y = 0.0f;
  view.width = 640.0f;
  view.height = 480.0f;
  view.fov = 90.0f;
  view.aspect = 640.0f / 480.0f;
  view.origin = eye;
  view.angles = {pitch, yaw, 0.0f};
  view.ComputeMatrix();
  return view;
}

void DrawTest::SetView(Vec3 eye, float yaw, float pitch) {
  const ViewSetup view = GameView(eye, yaw, pitch);
  stack.SetView(&view);
  stack.frustum.Build(&stack.cameras[0]);
}

void DrawTest::Frame(Vec3 eye, float yaw, float pitch) {
  SetView(eye, yaw, pitch);
  // Emptied after the view is set, so the record holds only what the visibility pass and the
  // drawing ask for.
  drawing.Forget();
  bsp.MarkVisible(&stack);
  bsp.DrawSurfaces();
}

int DrawTest::FaceOf(const Surface* surface) const {
  // A patch draws its own grid: its control points are where it lies among the map's vertices.
  const Vertex* first =
      surface->type == SURF_PATCH ? static_cast<const BezierPatch*>(surface)->controlPoints : surface->verts;
  // std::less orders pointers into different arrays too, which the plain operator does not
  // promise; a surface whose vertices lie outside the map's gives -1.
  const std::less<const Vertex*> before;
  if (before(first, bsp.vertices.data()) || !before(first, bsp.vertices.data() + bsp.vertices.size())) return -1;
  const int32_t firstVert = static_cast<int32_t>(first - bsp.vertices.data());
  for (size_t i = 0; i < map.faces.size(); ++i) {
    const MapWriter::Face& face = map.faces[i];
    if (face.type >= 1 && face.type <= 3 && face.firstVert == firstVert) return static_cast<int>(i);
  }
  return -1;
}

// Exact float equality works because both sides are copied coordinates, not computed ones. A face
// of 6 indexes records two triangles, and only the one equal to its first adds an entry.
std::vector<DrawTest::DrawnFace> DrawTest::Drawn() const {
  std::vector<std::pair<Triangle, int>> known;
  for (const FaceRef& ref : bsp.faceRefs)
    if (ref.surface != nullptr && ref.surface->numIndexes >= 3)
      known.emplace_back(CornersOf(*ref.surface, 0), FaceOf(ref.surface));
  std::vector<DrawnFace> faces;
  for (const DrawingRender::Drawn& drawn : drawing.surfaces)
    for (const Triangle& triangle : drawn.triangles)
      for (const auto& face : known)
        if (face.first == triangle) faces.push_back(DrawnFace{face.second, drawn.change});
  return faces;
}

std::vector<int> DrawTest::DrawnFaces() const {
  std::vector<int> faces;
  for (const DrawnFace& drawn : Drawn()) faces.push_back(drawn.face);
  return faces;
}

Shader* DrawTest::MaterialOf(int shaderNum) {
  MaterialEngine::Slot* slot = materials.Find(map.shaders[static_cast<size_t>(shaderNum)].name);
  return slot != nullptr ? &slot->shader : nullptr;
}

MapWriter RoomWithoutVisibility() {
  MapWriter room = Room::Build();
  room.hasVisibility = false;
  room.numClusters = room.bytesPerCluster = 0;
  room.visibilityRows.clear();
  return room;
}
