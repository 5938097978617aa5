#include "Engine/source/CoronaList.h"

#include <cmath>
#include <cstring>

#include "Common/Matrix44.h"
#include "Common/Shader.h"
#include "Common/TesIEngine.h"
#include "Common/TesIRender.h"
#include "Kernel/include/Modules.h"

namespace {

constexpr float kProjectNear = 2.0f;
constexpr float kProjectFar = 2000.0f;
// The renderer's 3-D projection: near plane 4, far plane the camera's farDist, with 3000 for a
// farDist below 4 or not a number.
constexpr float kViewNear = 4.0f;
constexpr float kViewDefaultFar = 3000.0f;
constexpr float kBehindEye = 2.0f;  // a projected depth past the far plane: not drawn

// Distance along the view of a point whose projected depth (near 2, far 2000) is z.
float EyeDistance(float z) {
  return 2.0f * kProjectFar * kProjectNear / ((kProjectFar + kProjectNear) - z * (kProjectFar - kProjectNear));
}

// The window depth, 0 to 1, that the renderer's 3-D view gives a point at that distance.
float ViewDepth(float distance, float farDist) {
  const float f = farDist >= kViewNear ? farDist : kViewDefaultFar;
  const float depth = f * (distance - kViewNear) / ((f - kViewNear) * distance);
  return depth < 0.0f ? 0.0f : depth > 1.0f ? 1.0f : depth;
}

}  // namespace

int CompareCoronaDepth(const CoronaItem* a, const CoronaItem* b) {
  if (a->z < b->z) return -1;
  if (a->z > b->z) return 1;
  return 0;
}

CoronaList::CoronaList(TesIEngine& engine) : count(0), shader(-1), engine(engine) {
  memset(vertices, 0, sizeof(vertices));
  static const int32_t kCorners[6] = {0, 1, 2, 2, 1, 3};
  static const float kSt[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
  for (int q = 0; q < MAX_QUADS; ++q) {
    for (int i = 0; i < 6; ++i) indexes[6 * q + i] = 4 * q + kCorners[i];
    for (int k = 0; k < 4; ++k) {
      vertices[4 * q + k].st[0] = kSt[k][0];
      vertices[4 * q + k].st[1] = kSt[k][1];
    }
  }
  surface.verts = vertices;
  surface.indexes = indexes;
}

void CoronaList::Init() { shader = engine.LoadShader("gfx/misc/corona", 0, 3); }

void CoronaList::Shutdown() {
  engine.ReleaseShader(shader);
  shader = -1;
}

void CoronaList::Add(const Vec3* position, float size, const uint8_t rgba[4]) {
  CoronaItem* item = items.Get(items.Add());
  item->x = position->x;
  item->y = position->y;
  item->z = position->z;
  item->size = size;
  memcpy(item->rgba, rgba, 4);
  ++count;
}

void CoronaList::Project(const Camera* camera) {
  Matrix44 projection;
  projection.SetPerspective(camera->fov, camera->aspect, kProjectNear, kProjectFar);
  Matrix44 m;
  m.Multiply(projection, camera->view);
  for (int i = 0; i < items.GetCount(); ++i) {
    CoronaItem* item = items.Get(i);
    const Vec3 position = {item->x, item->y, item->z};
    Vec3 eye;
    camera->view.TransformPoint(position, eye);
    // A point in the eye's plane or behind it has no place on the screen.
    if (!(-eye.z > 0.0f)) {
      item->z = kBehindEye;
      continue;
    }
    Vec3 projected;
    m.TransformPointProjective(position, projected);
    item->x = (projected.x + 1.0f) * 320.0f;
    item->y = (1.0f - projected.y) * 240.0f;
    item->z = projected.z;
  }
}

void CoronaList::Draw(const Camera* camera) {
  if (count == 0) return;
  Project(camera);
  items.Sort(CompareCoronaDepth);
  int n = 0;
  for (int i = 0; i < items.GetCount() && n < MAX_QUADS; ++i) {
    const CoronaItem* item = items.Get(i);
    const float x = item->x;
    const float y = item->y;
    const float size = item->size;
    if (!(item->z <= 1.0f) || x + size < 0.0f || y + size < 0.0f || x - size > 640.0f || y - size > 480.0f) {
      continue;
    }
    // The 2-D view maps z to the window depth -z.
    const float z = -ViewDepth(EyeDistance(item->z), camera->farDist);
    const float corners[4][2] = {{x - size, y - size}, {x + size, y - size}, {x - size, y + size}, {x + size, y + size}};
    for (int k = 0; k < 4; ++k) {
      Vertex& v = vertices[4 * n + k];
      v.xyz[0] = corners[k][0];
      v.xyz[1] = corners[k][1];
      v.xyz[2] = z;
      memcpy(v.rgba, item->rgba, 4);
    }
    ++n;
  }
  surface.numVerts = 4 * n;
  surface.numIndexes = 6 * n;
  render->SetShader(engine.GetShader(shader), 0, 0);
  render->DrawSurface(&surface);
  items.Clear();
  count = 0;
}
