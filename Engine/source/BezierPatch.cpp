#include "Engine/source/BezierPatch.h"

#include "Engine/source/BSPFile.h"

HullArray patchHulls(4096);
int32_t patchCount = 0;
int32_t hullCount = 0;
int32_t hullSideCount = 0;
int32_t hullPlaneCount = 0;

void ResetPatchHulls() {
  patchCount = hullCount = hullSideCount = hullPlaneCount = 0;
  patchHulls.Clear();
}

BezierPatch::BezierPatch(const BspFace& face)
    : width(face.patchWidth),
      height(face.patchHeight),
      numColumns((face.patchWidth - 1) / 2),
      numRows((face.patchHeight - 1) / 2) {
  type = SURF_PATCH;
  storage = SURF_DYNAMIC;
  patchCount += numColumns * numRows;
}

BezierPatch::~BezierPatch() { delete[] tessIndexes; }

void BezierPatch::PrepareLevels() {
  controlPoints = verts;
  ComputeBounds();
}

void BezierPatch::ComputeBounds() {
  bounds.Clear();
  for (int32_t i = 0; i < numVerts; ++i) bounds.AddPoint(*reinterpret_cast<const Vec3*>(verts[i].xyz));
}

void BezierPatch::Tessellate(bool) {
  tessWidth = width;
  tessHeight = height;
  firstHull = numHulls = 0;
  numTessIndexes = (tessWidth - 1) * (tessHeight - 1) * 6;
  delete[] tessIndexes;
  tessIndexes = new int32_t[static_cast<size_t>(numTessIndexes > 0 ? numTessIndexes : 1)];
  BuildIndexes();
  verts = controlPoints;
  numVerts = tessWidth * tessHeight;
  indexes = tessIndexes;
  numIndexes = numTessIndexes;
}

void BezierPatch::BuildIndexes() {
  int32_t* out = tessIndexes;
  const int32_t w = tessWidth;
  for (int32_t r = 0; r + 1 < tessHeight; ++r) {
    for (int32_t c = 0; c + 1 < tessWidth; ++c) {
      *out++ = r * w + c;
      *out++ = (r + 1) * w + c;
      *out++ = r * w + c + 1;
      *out++ = r * w + c + 1;
      *out++ = (r + 1) * w + c;
      *out++ = (r + 1) * w + c + 1;
    }
  }
}
