#include "Engine/source/SkyBox.h"

#include <algorithm>
#include <cmath>

#include "Common/MathUtil.h"
#include "Common/Shader.h"
#include "Common/TesIEngine.h"
#include "Common/TesIRender.h"
#include "Common/Vec2.h"
#include "Kernel/include/Modules.h"

namespace {

const int kNumClipStages = 6;

// The clip planes through the origin, in stage order: they part the six directions of the cube.
const Vec3 SKY_CLIP_NORMALS[kNumClipStages] = {{1, 1, 0},  {1, -1, 0}, {0, -1, 1},
                                               {0, 1, 1},  {1, 0, 1},  {-1, 0, 1}};

// A vertex this close to a clip plane lies on it.
const float kOnPlaneEpsilon = 0.0001f;
// A vertex this close to the plane of the viewer parallel to a side has no place on the side.
const float kDepthEpsilon = 0.0001f;

enum ClipSide { SIDE_FRONT, SIDE_BACK, SIDE_ON };

// A side's corners: per corner, whether x, y and z are the box's max (else min), and its
// texture coordinates.
struct SideCorner {
  bool maxX, maxY, maxZ;
  float s, t;
};

const SideCorner kSideCorners[SkyBox::NUM_SIDES][4] = {
    {{false, false, false, 1, 1}, {false, true, false, 0, 1}, {false, true, true, 0, 0}, {false, false, true, 1, 0}},
    {{true, true, false, 1, 1}, {true, false, false, 0, 1}, {true, false, true, 0, 0}, {true, true, true, 1, 0}},
    {{true, false, false, 1, 1}, {false, false, false, 0, 1}, {false, false, true, 0, 0}, {true, false, true, 1, 0}},
    {{false, true, false, 1, 1}, {true, true, false, 0, 1}, {true, true, true, 0, 0}, {false, true, true, 1, 0}},
    {{true, false, true, 0, 0}, {false, false, true, 1, 0}, {false, true, true, 1, 1}, {true, true, true, 0, 1}},
    {{true, true, false, 0, 0}, {false, true, false, 1, 0}, {false, false, false, 1, 1}, {true, false, false, 0, 1}},
};

// A side's coordinates of a direction d: depth = depthSign d[depthAxis], and with
// f = -1 / depth, s = sSign d[sAxis] f and t = tSign d[tAxis] f.
struct SideProjection {
  int depthAxis;
  float depthSign;
  int sAxis;
  float sSign;
  int tAxis;
  float tSign;
};

const SideProjection kSideProjections[SkyBox::NUM_SIDES] = {
    {0, 1, 1, 1, 2, 1},  {0, -1, 1, -1, 2, 1}, {1, 1, 0, -1, 2, 1},
    {1, -1, 0, 1, 2, 1}, {2, -1, 0, -1, 1, 1}, {2, 1, 0, -1, 1, -1},
};

// The cell of the 8 x 8 cloud grid under side coordinate x: x - 0.5 to the nearest, ties to even.
int SkyCellIndex(float x) { return FloatToInt(x - 0.5f); }

int CellOf(float coordinate) { return SkyCellIndex((coordinate + 1.0f) * SkyBox::CLOUD_CELLS / 2.0f); }

void SetPosition(Vertex& v, const Vec3& p) {
  v.xyz[0] = p.x;
  v.xyz[1] = p.y;
  v.xyz[2] = p.z;
}

Vec3 PositionOf(const Vertex& v) { return Vec3{v.xyz[0], v.xyz[1], v.xyz[2]}; }

}  // namespace

SkyBox::SkyBox()
    : box(), origin(), sideVisible(), sideRect(), shader(nullptr), visible(false), sides(), cloud(),
      cloudIndexes(), cloudVerts(), sideIndexes{1, 0, 2, 2, 0, 3}, sideVerts() {
  Reset();
  box.min = Vec3{-2000.0f, -2000.0f, -2000.0f};
  box.max = Vec3{2000.0f, 2000.0f, 2000.0f};
  box.GetCenter(origin);
  BuildSides();
  box.Clear();
  InitSideSurfaces();
}

void SkyBox::Reset() {
  visible = false;
  for (int side = 0; side < NUM_SIDES; ++side) {
    sideVisible[side] = false;
    sideRect[side].Clear();
  }
}

void SkyBox::SetShader(Shader* skyShader) {
  shader = skyShader;
  BuildCloudDome();
}

void SkyBox::SetOrigin(const Vec3* viewOrigin) {
  origin = *viewOrigin;
  Reset();
}

void SkyBox::BuildSides() {
  for (int side = 0; side < NUM_SIDES; ++side) {
    for (int k = 0; k < 4; ++k) {
      const SideCorner& corner = kSideCorners[side][k];
      Vertex& v = sideVerts[side][k];
      SetPosition(v, Vec3{corner.maxX ? box.max.x : box.min.x, corner.maxY ? box.max.y : box.min.y,
                          corner.maxZ ? box.max.z : box.min.z});
      v.st[0] = corner.s;
      v.st[1] = corner.t;
      for (uint8_t& c : v.rgba) c = 255;
    }
  }
}

void SkyBox::InitSideSurfaces() {
  for (int side = 0; side < NUM_SIDES; ++side) {
    sides[side].verts = sideVerts[side];
    sides[side].numVerts = 4;
    sides[side].indexes = sideIndexes;
    sides[side].numIndexes = 6;
  }
  cloud.verts = cloudVerts;
  cloud.numVerts = NUM_CLOUD_VERTS;
  cloud.indexes = cloudIndexes;
  cloud.numIndexes = 0;
}

Vec3 SkyBox::CloudGridPoint(int side, int s, int t) const {
  const Vec3 p0 = PositionOf(sideVerts[side][0]);
  const Vec3 p1 = PositionOf(sideVerts[side][1]);
  const Vec3 p3 = PositionOf(sideVerts[side][3]);
  Vec3 p;
  for (int k = 0; k < 3; ++k) p[k] = p0[k] + s * (p1[k] - p0[k]) / CLOUD_CELLS + t * (p3[k] - p0[k]) / CLOUD_CELLS;
  return p;
}

// The clouds lie on a sphere of radius 10 whose centre is 9 below the viewer: a grid point's
// texture coordinates follow its direction out to that sphere.
void SkyBox::BuildCloudDome() {
  for (int side = 0; side < NUM_CLOUD_SIDES; ++side) {
    for (int t = 0; t < CLOUD_GRID; ++t) {
      for (int s = 0; s < CLOUD_GRID; ++s) {
        Vertex& v = cloudVerts[side * CLOUD_GRID * CLOUD_GRID + t * CLOUD_GRID + s];
        const Vec3 p = CloudGridPoint(side, s, t);
        SetPosition(v, p);
        Vec3 d = {p.x - origin.x, p.y - origin.y, p.z - origin.z};
        VectorNormalize(&d);
        const float k = (std::sqrt(81.0f * (d.z * d.z - 1.0f) + 100.0f) - 9.0f * d.z) / 8.0f;
        v.st[0] = d.x * k;
        v.st[1] = d.y * k;
        v.lightmap[0] = s * 0.125f;
        v.lightmap[1] = t * 0.125f;
        for (uint8_t& c : v.rgba) c = 255;
      }
    }
  }
}

void SkyBox::UpdateCloudPositions() {
  for (int side = 0; side < NUM_CLOUD_SIDES; ++side)
    for (int t = 0; t < CLOUD_GRID; ++t)
      for (int s = 0; s < CLOUD_GRID; ++s)
        SetPosition(cloudVerts[side * CLOUD_GRID * CLOUD_GRID + t * CLOUD_GRID + s], CloudGridPoint(side, s, t));
}

void SkyBox::BuildCloudIndexes() {
  for (Surface& side : sides) side.indexes = sideIndexes;
  int32_t* out = cloudIndexes;
  for (int side = 0; side < NUM_CLOUD_SIDES; ++side) {
    const Rect2& rect = sideRect[side];
    const int s0 = std::max(CellOf(rect.minX), 0);
    const int s1 = std::min(CellOf(rect.maxX) + 1, static_cast<int>(CLOUD_CELLS));
    const int t0 = std::max(CellOf(rect.minY), 0);
    const int t1 = std::min(CellOf(rect.maxY) + 1, static_cast<int>(CLOUD_CELLS));
    const int32_t base = side * CLOUD_GRID * CLOUD_GRID;
    for (int t = t0; t < t1; ++t) {
      for (int s = s0; s < s1; ++s) {
        const int32_t here = base + CLOUD_GRID * t + s;
        const int32_t above = here + CLOUD_GRID;
        *out++ = here;
        *out++ = above;
        *out++ = here + 1;
        *out++ = here + 1;
        *out++ = above;
        *out++ = above + 1;
      }
    }
  }
  cloud.verts = cloudVerts;
  cloud.numVerts = NUM_CLOUD_VERTS;
  cloud.indexes = cloudIndexes;
  cloud.numIndexes = static_cast<int32_t>(out - cloudIndexes);
}

void SkyBox::AddSurface(const Surface* surface) {
  visible = true;
  for (int32_t i = 0; i + 2 < surface->numIndexes; i += 3) {
    Vec3 triangle[3];
    for (int k = 0; k < 3; ++k) {
      const Vec3 p = PositionOf(surface->verts[surface->indexes[i + k]]);
      triangle[k] = Vec3{p.x - origin.x, p.y - origin.y, p.z - origin.z};
    }
    ClipSkyPolygon(3, triangle, 0);
  }
}

// A polygon is split by the stage's plane when it has vertices on both sides; a vertex on the
// plane goes to both halves. A convex piece gains at most one vertex a stage; anything larger
// than MAX_SKY_CLIPVERTS is dropped.
void SkyBox::ClipSkyPolygon(int numVerts, const Vec3* verts, int stage) {
  if (numVerts < 3 || numVerts > MAX_SKY_CLIPVERTS) return;
  if (stage == kNumClipStages) {
    AddSkyPolygon(numVerts, verts);
    return;
  }
  const Vec3& normal = SKY_CLIP_NORMALS[stage];
  float dists[MAX_SKY_CLIPVERTS + 1];
  ClipSide sidesOf[MAX_SKY_CLIPVERTS + 1];
  bool front = false;
  bool back = false;
  for (int i = 0; i < numVerts; ++i) {
    const float d = DotProduct(&verts[i], &normal);
    dists[i] = d;
    if (d > kOnPlaneEpsilon) {
      front = true;
      sidesOf[i] = SIDE_FRONT;
    } else if (d < -kOnPlaneEpsilon) {
      back = true;
      sidesOf[i] = SIDE_BACK;
    } else {
      sidesOf[i] = SIDE_ON;
    }
  }
  if (!front || !back) {
    ClipSkyPolygon(numVerts, verts, stage + 1);
    return;
  }
  dists[numVerts] = dists[0];
  sidesOf[numVerts] = sidesOf[0];
  // Each vertex adds at most itself and one crossing to a half.
  Vec3 frontVerts[2 * MAX_SKY_CLIPVERTS];
  Vec3 backVerts[2 * MAX_SKY_CLIPVERTS];
  int numFront = 0;
  int numBack = 0;
  for (int i = 0; i < numVerts; ++i) {
    const Vec3& v = verts[i];
    switch (sidesOf[i]) {
      case SIDE_FRONT:
        frontVerts[numFront++] = v;
        break;
      case SIDE_BACK:
        backVerts[numBack++] = v;
        break;
      case SIDE_ON:
        frontVerts[numFront++] = v;
        backVerts[numBack++] = v;
        break;
    }
    if (sidesOf[i] == SIDE_ON || sidesOf[i + 1] == SIDE_ON || sidesOf[i + 1] == sidesOf[i]) continue;
    const Vec3& next = verts[(i + 1) % numVerts];
    const float f = dists[i] / (dists[i] - dists[i + 1]);
    const Vec3 crossing = {v.x + (next.x - v.x) * f, v.y + (next.y - v.y) * f, v.z + (next.z - v.z) * f};
    frontVerts[numFront++] = crossing;
    backVerts[numBack++] = crossing;
  }
  ClipSkyPolygon(numFront, frontVerts, stage + 1);
  ClipSkyPolygon(numBack, backVerts, stage + 1);
}

void SkyBox::AddSkyPolygon(int numVerts, const Vec3* verts) {
  Vec3 sum = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < numVerts; ++i) {
    sum.x += verts[i].x;
    sum.y += verts[i].y;
    sum.z += verts[i].z;
  }
  const Vec3 a = {std::fabs(sum.x), std::fabs(sum.y), std::fabs(sum.z)};
  int side;
  if (a.x > a.y && a.x > a.z) {
    side = sum.x < 0.0f ? 0 : 1;
  } else if (a.y > a.z && a.y > a.x) {
    side = sum.y < 0.0f ? 2 : 3;
  } else {
    side = sum.z >= 0.0f ? 4 : 5;
  }
  sideVisible[side] = true;
  const SideProjection& projection = kSideProjections[side];
  for (int i = 0; i < numVerts; ++i) {
    const Vec3& d = verts[i];
    const float depth = projection.depthSign * d[projection.depthAxis];
    // Only a point ahead of the viewer, off the viewer's own plane, lands on the side.
    if (!(depth < -kDepthEpsilon)) continue;
    const float f = -1.0f / depth;
    sideRect[side].AddPoint(
        Vec2{projection.sSign * d[projection.sAxis] * f, projection.tSign * d[projection.tAxis] * f});
  }
}

void SkyBox::Draw() {
  if (!visible || shader == nullptr || render == nullptr) return;
  BuildSides();
  UpdateCloudPositions();
  BuildCloudIndexes();
  for (int side = 0; side < NUM_SIDES; ++side) {
    // -1 is the far box's "no image": slot 0 is a material like any other.
    const int handle = shader->farBox[side];
    if (handle < 0 || !sideVisible[side] || engine == nullptr) continue;
    Shader* image = engine->GetShader(handle);
    if (image == nullptr) continue;
    render->SetShader(image, 0, 0);
    render->DrawSurface(&sides[side]);
  }
  // A sky material without stages has no clouds.
  if (shader->numLayers <= 0) return;
  render->SetShader(shader, 0, 0);
  render->DrawSurface(&cloud);
}
