/*
 * Builds a curved patch from a position function and offers a second way to work out its surface.
 * The constructor fills a row-major control grid, describes it in a face record and has the patch
 * prepare its levels over that grid. SurfacePoint reads those levels back to turn a tessellated
 * index into a sub-patch and a parameter, then weighs the control points there.
 */
#include "tests/patches/PatchGrid.h"

#include <cstring>

#include "Common/Variable.h"
#include "Engine/source/BSPFile.h"

PatchGrid::PatchGrid(int width, int height, const Position& position, const uint8_t rgba[4]) {
  const uint8_t white[4] = {255, 255, 255, 255};
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      Vertex v = {};
      const Vec3 p = position(r, c);
      v.xyz[0] = p.x;
      v.xyz[1] = p.y;
      v.xyz[2] = p.z;
      // The guard avoids a division by zero in a grid of one column or row. With width 5, column 1
      // gets 1 / 4 = 0.25.
      v.st[0] = v.lightmap[0] = width > 1 ? static_cast<float>(c) / (width - 1) : 0.0f;
      v.st[1] = v.lightmap[1] = height > 1 ? static_cast<float>(r) / (height - 1) : 0.0f;
      v.normal[2] = 1.0f;
      memcpy(v.rgba, rgba != nullptr ? rgba : white, sizeof v.rgba);
      control.push_back(v);
    }
  }
  BspFace face = {};
  face.type = BSP_FACE_PATCH;
  face.numVerts = width * height;
  face.patchWidth = width;
  face.patchHeight = height;
  patch = std::make_unique<BezierPatch>(face);
  // The patch borrows the storage of control, so control must not grow or be reassigned while the
  // patch is in use.
  patch->verts = control.data();
  patch->numVerts = face.numVerts;
  patch->PrepareLevels();
}

namespace {

// Which sub-patch a tessellated index lies in along one direction, and where in it (0 to 1).
void Locate(const std::vector<int32_t>& levels, int index, int* piece, float* t) {
  int first = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    // Neighbouring pieces share a vertex, hence the - 1: levels {3, 5} cover indexes 0 to 2 and 2
    // to 6. Index 2 goes to the first piece with t = 1, index 4 to the second with t = 2 / 4 =
    // 0.5.
    const int last = first + levels[i] - 1;
    if (index <= last || i + 1 == levels.size()) {
      *piece = static_cast<int>(i);
      *t = static_cast<float>(index - first) / static_cast<float>(levels[i] - 1);
      return;
    }
    first = last;
  }
  *piece = 0;
  *t = 0.0f;
}

// The weights add up to 1: t = 0.5 gives 0.25, 0.5 and 0.25.
void Weights(float t, double w[3]) {
  w[0] = (1.0 - t) * (1.0 - t);
  w[1] = 2.0 * t * (1.0 - t);
  w[2] = static_cast<double>(t) * t;
}

}  // namespace

Vertex SurfacePoint(const BezierPatch& patch, int row, int column) {
  int i = 0, j = 0;
  float u = 0.0f, v = 0.0f;
  Locate(patch.columnLevels, column, &i, &u);
  Locate(patch.rowLevels, row, &j, &v);
  double wu[3], wv[3];
  Weights(u, wu);
  Weights(v, wv);
  double sum[7] = {};
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      // Sub-patch j starts at control row 2 * j, as neighbours share a row. In a direction without
      // sub-patches every pass reads index 0, and the weight below counts it only once.
      const int r = patch.numRows > 0 ? 2 * j + a : 0;
      const int c = patch.numColumns > 0 ? 2 * i + b : 0;
      const Vertex& p = patch.controlPoints[r * patch.width + c];
      const double w = (patch.numRows > 0 ? wv[a] : (a == 0)) * (patch.numColumns > 0 ? wu[b] : (b == 0));
      const float values[7] = {p.xyz[0], p.xyz[1], p.xyz[2], p.st[0], p.st[1], p.lightmap[0], p.lightmap[1]};
      for (int k = 0; k < 7; ++k) sum[k] += w * values[k];
    }
  }
  // The normal and the colour stay zero: only the seven summed values can be compared with a drawn
  // vertex.
  Vertex out = {};
  for (int k = 0; k < 3; ++k) out.xyz[k] = static_cast<float>(sum[k]);
  for (int k = 0; k < 2; ++k) {
    out.st[k] = static_cast<float>(sum[3 + k]);
    out.lightmap[k] = static_cast<float>(sum[5 + k]);
  }
  return out;
}

// The initializers read the old values before the body overwrites them.
CurveSettings::CurveSettings(int maxLevel, int curveError)
    : savedLevel(r_maxlevel.intValue), savedError(r_lodCurveError.intValue) {
  r_maxlevel.SetInt(maxLevel);
  r_lodCurveError.SetInt(curveError);
}

CurveSettings::~CurveSettings() {
  r_maxlevel.SetInt(savedLevel);
  r_lodCurveError.SetInt(savedError);
}
