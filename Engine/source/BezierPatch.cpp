/*
 * Turns a map's curved faces into drawable triangle grids and collision hulls. A patch first
 * measures how finely its control curves should be cut, then takes the counts that matching edges
 * share, and Tessellate places the control vertices in a larger grid and subdivides them there,
 * down the columns first and then along the rows. Hulls are cut from the finished grid and
 * appended to the global patchHulls, where the patch remembers its records as an index range.
 * PrepareLevels must come before Tessellate, which repoints the surface at the new grid, and
 * ResetPatchHulls must wait until the patches are gone.
 */
#include "Engine/source/BezierPatch.h"

#include <algorithm>
#include <cmath>

#include "Common/Plane.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesIRender.h"
#include "Common/TesIVarSystem.h"
#include "Common/Variable.h"
#include "Engine/source/BSPFile.h"
#include "Kernel/include/Modules.h"

HullArray patchHulls(4096);
// These four grow as patches are constructed and hulls built; freeing hulls does not lower them,
// and ResetPatchHulls alone sets them back to zero.
int32_t patchCount = 0;
int32_t hullCount = 0;
int32_t hullSideCount = 0;
int32_t hullPlaneCount = 0;

Variable r_maxlevel("r_maxlevel", 4, 0, true);
Variable r_lodCurveError("r_lodCurveError", 150, 0, true);

namespace {

// Hull corners, and the cross products of the planarity test, that agree within this are equal.
const float kHullEpsilon = 0.02f;
// Boundary curves whose points agree within this coincide.
const float kCurveEpsilon = 0.0001f;
// The most sides a hull can need: 6 box planes, 2 face planes and one per edge, so 6 + 2 + 3 = 11
// here and 6 + 2 + 4 = 12 for a quad. Sides are allocated by these numbers, so another kind of
// plane must raise both.
const int kTriangleHullSides = 11;
const int kQuadHullSides = 12;

Vec3 PositionOf(const Vertex& v) { return Vec3{v.xyz[0], v.xyz[1], v.xyz[2]}; }

Vec3 Minus(const Vec3& a, const Vec3& b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec3 Midpoint(const Vec3& a, const Vec3& b) {
  return Vec3{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

Vec3 Negated(const Vec3& v) { return Vec3{-v.x, -v.y, -v.z}; }

// The negated comparison makes a NaN component count as a difference.
bool CornersAgree(const Vec3& a, const Vec3& b) {
  for (int k = 0; k < 3; ++k)
    if (!(std::fabs(a[k] - b[k]) < kHullEpsilon)) return false;
  return true;
}

bool IsShortEdge(const Vec3& e) {
  return std::fabs(e.x) < kHullEpsilon && std::fabs(e.y) < kHullEpsilon && std::fabs(e.z) < kHullEpsilon;
}

// The same curve in either point order: neighbouring patches often run along their common
// border in opposite directions, and would crack apart if such borders were drawn with
// different counts.
bool SameCurve(const Vec3 a[3], const Vec3 b[3]) {
  bool forward = true;
  bool backward = true;
  for (int k = 0; k < 3; ++k) {
    forward = forward && VectorCompare(&a[k], &b[k], kCurveEpsilon);
    backward = backward && VectorCompare(&a[k], &b[2 - k], kCurveEpsilon);
  }
  return forward || backward;
}

// All three points coincide, as where a patch is pinched to a tip.
bool IsDegenerateCurve(const Vec3 c[3]) {
  return VectorCompare(&c[0], &c[1], kCurveEpsilon) && VectorCompare(&c[1], &c[2], kCurveEpsilon) &&
         VectorCompare(&c[0], &c[2], kCurveEpsilon);
}

// Every field but the colour is averaged as it is; the normal is brought back to unit length
// (two opposite normals keep the first), the colour rounded to the nearer byte.
Vertex VertexAverage(const Vertex& a, const Vertex& b) {
  Vertex out;
  for (int k = 0; k < 3; ++k) out.xyz[k] = (a.xyz[k] + b.xyz[k]) * 0.5f;
  for (int k = 0; k < 2; ++k) {
    out.st[k] = (a.st[k] + b.st[k]) * 0.5f;
    out.lightmap[k] = (a.lightmap[k] + b.lightmap[k]) * 0.5f;
  }
  Vec3 normal = {(a.normal[0] + b.normal[0]) * 0.5f, (a.normal[1] + b.normal[1]) * 0.5f,
                 (a.normal[2] + b.normal[2]) * 0.5f};
  // Opposite normals average to nearly zero, which has no direction to scale to unit length.
  if (DotProduct(&normal, &normal) > 1e-12f) {
    VectorNormalizeFast(&normal);
  } else {
    normal = Vec3{a.normal[0], a.normal[1], a.normal[2]};
  }
  out.normal[0] = normal.x;
  out.normal[1] = normal.y;
  out.normal[2] = normal.z;
  // The bytes are summed as ints, so the sum cannot wrap; 10 and 13 give (10 + 13 + 1) / 2 = 12.
  for (int k = 0; k < 4; ++k) out.rgba[k] = static_cast<uint8_t>((a.rgba[k] + b.rgba[k] + 1) / 2);
  return out;
}

// In place on count = 2^k + 1 vertices, stride apart, whose first, middle and last hold the
// curve's start, control and end: the exact quadratic curve at the parameters m / 2^k.
void SubdivideCurve(Vertex* first, int count, int stride) {
  if (count <= 2) return;
  auto at = [first, stride](int i) -> Vertex& { return first[static_cast<ptrdiff_t>(i) * stride]; };
  // Each round puts the middle point on the curve and leaves a and b as the control points of the
  // two halves for the next round. With count 5 and values 0, 8, 0 at places 0, 2, 4, the first
  // round gives 0, 4, 4, 4, 0 and the second turns places 1 and 3 into 3, the curve's value at 1/4
  // and 3/4.
  for (int step = (count - 1) / 2; step > 0; step /= 2) {
    const int half = step / 2;
    for (int i = 0; i < count - 1; i += 2 * step) {
      const int j = i + step;
      // Both averages are taken before at(j) is overwritten, since each needs the old control
      // point.
      const Vertex a = VertexAverage(at(i), at(j));
      const Vertex b = VertexAverage(at(j), at(i + 2 * step));
      at(j) = VertexAverage(a, b);
      if (half > 0) {
        at(i + half) = a;
        at(j + half) = b;
      }
    }
  }
}

// Neighbouring sub-patches share a border line, so each adds its count less one. The product is
// taken in 64 bits so that large counts cannot overflow before FitGrid has lowered them.
int64_t GridVertices(const std::vector<int32_t*>& columns, const std::vector<int32_t*>& rows) {
  int64_t width = 1;
  int64_t height = 1;
  for (const int32_t* level : columns) width += *level - 1;
  for (const int32_t* level : rows) height += *level - 1;
  return width * height;
}

// Halves the finest of the counts until the grid they make fits MAX_TESS_VERTS. Counts of 2
// everywhere always fit: a grid of at most MAX_PATCH_SIZE control points a side.
void FitGrid(const std::vector<int32_t*>& columns, const std::vector<int32_t*>& rows) {
  // A count 2^n + 1 becomes 2^(n-1) + 1, as 17, 9, 5, 3, 2, which keeps the form SubdivideCurve
  // needs. On a tie the earliest count is lowered, columns before rows. A count pointed at from
  // several places drops in all of them at once.
  while (GridVertices(columns, rows) > BezierPatch::MAX_TESS_VERTS) {
    int32_t* finest = nullptr;
    for (const auto* levels : {&columns, &rows})
      for (int32_t* level : *levels)
        if (*level > 2 && (finest == nullptr || *level > *finest)) finest = level;
    if (finest == nullptr) return;
    *finest = (*finest - 1) / 2 + 1;
  }
}

// The pointers hold only while the vector is neither resized nor destroyed.
template <class T>
std::vector<int32_t*> PointersTo(std::vector<T>& values) {
  std::vector<int32_t*> pointers;
  for (T& value : values) pointers.push_back(&value);
  return pointers;
}

// Points along one side of the grid with shared borders counted once: counts 5 and 3 give 1 + 4 +
// 2 = 7.
int32_t TessSize(const std::vector<int32_t>& levels) {
  int32_t size = 1;
  for (int32_t level : levels) size += level - 1;
  return size;
}

}  // namespace

void RegisterPatchVariables() {
  static bool registered = false;
  // Without a variable system nothing is marked as done, so the next patch constructed tries
  // again.
  if (registered || vars == nullptr) return;
  vars->Register(&r_maxlevel);
  vars->Register(&r_lodCurveError);
  registered = true;
}

// If the array were emptied while patches still lived, FreeHulls would find their ranges past its
// end and skip them, and their sides and planes would never be deleted.
void ResetPatchHulls() {
  patchCount = hullCount = hullSideCount = hullPlaneCount = 0;
  patchHulls.Clear();
}

// A 5 x 3 grid gives 2 columns and 1 row of sub-patches. The count references start as null, and
// Tessellate uses the patch's own counts wherever they stay so.
BezierPatch::BezierPatch(const BspFace& face)
    : width(face.patchWidth),
      height(face.patchHeight),
      numColumns(std::max((face.patchWidth - 1) / 2, 0)),
      numRows(std::max((face.patchHeight - 1) / 2, 0)) {
  type = SURF_PATCH;
  storage = SURF_DYNAMIC;
  RegisterPatchVariables();
  patchCount += numColumns * numRows;
  columnLevelRefs.assign(static_cast<size_t>(numColumns), nullptr);
  rowLevelRefs.assign(static_cast<size_t>(numRows), nullptr);
}

BezierPatch::~BezierPatch() { FreeHulls(); }

void BezierPatch::PrepareLevels() {
  // Saved here because Tessellate later points verts at the drawn grid; calling this again after
  // that would take drawn vertices for control points.
  controlPoints = verts;
  ComputeBounds();
  ComputeLevels();
}

// A Bezier surface stays within the convex hull of its control points, so a box around those also
// holds the vertices Tessellate makes.
void BezierPatch::ComputeBounds() {
  bounds.Clear();
  for (int32_t i = 0; i < numVerts; ++i) bounds.AddPoint(PositionOf(verts[i]));
}

// Four times the offset from control point to curve middle is p0 - 2 p1 + p2, the second
// difference. Halving divides it by 4 and its square by 16, equally in both halves, so following
// the first half is enough. For (0,0,0), (32,32,0), (64,0,0) and a threshold of 150 the squares
// run 4096, 256, 16: two halvings, 5 points.
int BezierPatch::CurvePointCount(Vec3 p0, Vec3 p1, Vec3 p2) {
  const int maxLevel = std::clamp(r_maxlevel.intValue, 0, static_cast<int>(MAX_LEVEL));
  const float threshold = static_cast<float>(r_lodCurveError.intValue);
  int n = 0;
  while (n < maxLevel) {
    const Vec3 m01 = Midpoint(p0, p1);
    const Vec3 m12 = Midpoint(p1, p2);
    const Vec3 mid = Midpoint(m01, m12);
    const Vec3 offset = Minus(mid, p1);
    const Vec3 d = {4.0f * offset.x, 4.0f * offset.y, 4.0f * offset.z};
    if (DotProduct(&d, &d) < threshold) break;
    p1 = m01;
    p2 = mid;
    ++n;
  }
  return (1 << n) + 1;
}

// A sub-patch column takes the largest count that any control row asks for across it, and a
// sub-patch row likewise from the control columns, because the grid needs one count along its
// whole length.
void BezierPatch::ComputeLevels() {
  columnLevels.assign(static_cast<size_t>(numColumns), 0);
  rowLevels.assign(static_cast<size_t>(numRows), 0);
  for (int r = 0; r < height; ++r) {
    for (int i = 0; i < numColumns; ++i) {
      const int count =
          CurvePointCount(ControlPosition(r, 2 * i), ControlPosition(r, 2 * i + 1), ControlPosition(r, 2 * i + 2));
      columnLevels[static_cast<size_t>(i)] = std::max(columnLevels[static_cast<size_t>(i)], count);
    }
  }
  for (int c = 0; c < width; ++c) {
    for (int j = 0; j < numRows; ++j) {
      const int count =
          CurvePointCount(ControlPosition(2 * j, c), ControlPosition(2 * j + 1, c), ControlPosition(2 * j + 2, c));
      rowLevels[static_cast<size_t>(j)] = std::max(rowLevels[static_cast<size_t>(j)], count);
    }
  }
  FitGrid(PointersTo(columnLevels), PointersTo(rowLevels));
  tessWidth = TessSize(columnLevels);
  tessHeight = TessSize(rowLevels);
}

// Does nothing unless the patch has a shared count for each of its edges. It writes to counts
// other patches read, so it has to run before any of them is tessellated; one already built would
// keep the finer border and no longer meet its neighbours.
void BezierPatch::LimitSharedLevels() {
  for (int32_t* ref : columnLevelRefs)
    if (ref == nullptr) return;
  for (int32_t* ref : rowLevelRefs)
    if (ref == nullptr) return;
  FitGrid(columnLevelRefs, rowLevelRefs);
}

const Vec3& BezierPatch::ControlPosition(int row, int column) const {
  return *reinterpret_cast<const Vec3*>(controlPoints[row * width + column].xyz);
}

const Vec3& BezierPatch::TessPosition(int row, int column) const {
  return *reinterpret_cast<const Vec3*>(tessVerts[static_cast<size_t>(row * tessWidth + column)].xyz);
}

// A sub-patch column is bounded by curves on the grid's first and last rows, a sub-patch row by
// curves on its first and last columns. With width 5, dir false, index 1 and last true, this reads
// columns 2, 3 and 4 of the bottom row.
void BezierPatch::BoundaryCurve(bool dir, int index, bool last, Vec3 out[3]) const {
  for (int k = 0; k < 3; ++k) {
    out[k] = dir ? ControlPosition(2 * index + k, last ? width - 1 : 0)
                 : ControlPosition(last ? height - 1 : 0, 2 * index + k);
  }
}

bool BezierPatch::EdgesMatch(bool dirA, int indexA, const BezierPatch* other, bool dirB, int indexB) const {
  Vec3 firstA[3], lastA[3], firstB[3], lastB[3];
  BoundaryCurve(dirA, indexA, false, firstA);
  BoundaryCurve(dirA, indexA, true, lastA);
  other->BoundaryCurve(dirB, indexB, false, firstB);
  other->BoundaryCurve(dirB, indexB, true, lastB);
  // A curve collapsed to a point is no border to match, and when other's first curve is one the
  // answer is no before its last curve is looked at.
  if (IsDegenerateCurve(firstB)) return false;
  if (SameCurve(firstA, firstB) || SameCurve(lastA, firstB)) return true;
  if (IsDegenerateCurve(lastB)) return false;
  return SameCurve(firstA, lastB) || SameCurve(lastA, lastB);
}

void BezierPatch::Tessellate(bool buildHulls) {
  // A shared count below 2 is ignored, since a curve needs at least its two ends.
  for (size_t i = 0; i < columnLevelRefs.size(); ++i)
    if (columnLevelRefs[i] != nullptr && *columnLevelRefs[i] >= 2) columnLevels[i] = *columnLevelRefs[i];
  for (size_t j = 0; j < rowLevelRefs.size(); ++j)
    if (rowLevelRefs[j] != nullptr && *rowLevelRefs[j] >= 2) rowLevels[j] = *rowLevelRefs[j];
  tessWidth = TessSize(columnLevels);
  tessHeight = TessSize(rowLevels);
  BuildVertices();
  BuildIndexes();
  // The old hulls must go before BuildHulls overwrites firstHull and numHulls, the only record of
  // which ones belong to this patch.
  FreeHulls();
  if (buildHulls) {
    BuildHulls();
  } else {
    firstHull = numHulls = 0;
  }
  // These point into the patch's own vectors, so they must be set after the vectors have been
  // sized and again whenever those are reassigned.
  indexes = tessIndexes.data();
  verts = tessVerts.data();
  numIndexes = numTessIndexes;
  numVerts = numTessVerts;
}

void BezierPatch::BuildVertices() {
  numTessVerts = tessWidth * tessHeight;
  numTessIndexes = (tessWidth - 1) * (tessHeight - 1) * 6;
  tessVerts.assign(static_cast<size_t>(numTessVerts), Vertex{});
  tessIndexes.assign(static_cast<size_t>(numTessIndexes), 0);
  // Control rows are spread out so that each sub-patch row has its start, middle and end where
  // SubdivideCurve expects them. Row counts 5 and 3 put control rows 0 to 4 at grid rows 0, 2, 4,
  // 5 and 6.
  PlaceControlRow(0, 0);
  int row = 0;
  for (int j = 0; j < numRows; ++j) {
    const int count = rowLevels[static_cast<size_t>(j)];
    if (count != 2) PlaceControlRow(2 * j + 1, row + count / 2);
    PlaceControlRow(2 * j + 2, row + count - 1);
    row += count - 1;
  }
  // Columns come first: they fill the rows between the control rows at the control columns, and
  // only then does every row hold the points SubdivideRows starts from.
  SubdivideColumns();
  SubdivideRows();
}

// A middle control vertex is dropped where its sub-patch column is drawn with 2 points.
void BezierPatch::PlaceControlRow(int controlRow, int tessRow) {
  const Vertex* control = controlPoints + controlRow * width;
  TessVertex(tessRow, 0) = control[0];
  int column = 0;
  for (int i = 0; i < numColumns; ++i) {
    const int count = columnLevels[static_cast<size_t>(i)];
    if (count != 2) TessVertex(tessRow, column + count / 2) = control[2 * i + 1];
    TessVertex(tessRow, column + count - 1) = control[2 * i + 2];
    column += count - 1;
  }
}

// Down every column that holds control vertices, through each sub-patch row.
void BezierPatch::SubdivideColumns() {
  auto down = [this](int column) {
    int row = 0;
    for (int j = 0; j < numRows; ++j) {
      const int count = rowLevels[static_cast<size_t>(j)];
      SubdivideCurve(&TessVertex(row, column), count, tessWidth);
      row += count - 1;
    }
  };
  down(0);
  int column = 0;
  for (int i = 0; i < numColumns; ++i) {
    const int count = columnLevels[static_cast<size_t>(i)];
    // With 2 points the middle place is also the last one. Running down it twice would take
    // finished curve points for control points and bend the column again.
    if (count != 2) down(column + count / 2);
    down(column + count - 1);
    column += count - 1;
  }
}

void BezierPatch::SubdivideRows() {
  for (int row = 0; row < tessHeight; ++row) {
    int column = 0;
    for (int i = 0; i < numColumns; ++i) {
      const int count = columnLevels[static_cast<size_t>(i)];
      SubdivideCurve(&TessVertex(row, column), count, 1);
      column += count - 1;
    }
  }
}

// Writes into storage that BuildVertices has sized, 6 indexes per cell. With tessWidth 3 the first
// cell gives 0, 3, 1 and 1, 3, 4.
void BezierPatch::BuildIndexes() {
  int32_t* out = tessIndexes.data();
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

// Needs an earlier Tessellate: ComputeLevels already sets the grid size, while tessIndexes is
// still empty.
void BezierPatch::Draw() {
  BuildIndexes();
  if (render != nullptr) render->DrawSurface(this);
}

void BezierPatch::UpdateForView(const Frustum*, int) {}

// Compares the cross products at p1 and p3, whose lengths are twice the areas of the triangles on
// either side of the diagonal p0-p2. Both direction and length must agree, so a flat quad that the
// diagonal cuts into unequal parts also returns false and is covered by two triangles instead.
bool BezierPatch::QuadIsPlanar(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3) {
  const Vec3 e1 = Minus(p0, p1);
  const Vec3 e2 = Minus(p1, p2);
  const Vec3 e3 = Minus(p2, p3);
  const Vec3 e4 = Minus(p3, p0);
  // A cell with a collapsed edge goes to the triangle path, where AddHullForQuad drops the
  // triangle that has no area.
  if (IsShortEdge(e1) || IsShortEdge(e2) || IsShortEdge(e3) || IsShortEdge(e4)) return false;
  Vec3 c1, c2;
  CrossProduct(&e1, &e2, &c1);
  CrossProduct(&e3, &e4, &c2);
  return CornersAgree(c1, c2);
}

// The coarse grid of each sub-patch: at most 2 x 2 cells, however finely it is drawn.
void BezierPatch::BuildHulls() {
  // The patch's hulls must form one unbroken run from here, because FreeHulls finds them by first
  // index and count.
  firstHull = patchHulls.GetCount();
  numHulls = 0;
  int r0 = 0;
  for (int j = 0; j < numRows; ++j) {
    const int countV = rowLevels[static_cast<size_t>(j)];
    // Half the count, rounded down, is the cell size: 17 points step by 8 and give cells at 0 and
    // 8, 3 points step by 1 and give two cells, 2 points give one.
    const int sv = countV / 2;
    int c0 = 0;
    for (int i = 0; i < numColumns; ++i) {
      const int countU = columnLevels[static_cast<size_t>(i)];
      const int su = countU / 2;
      for (int v = 0; v < countV - 1; v += sv) {
        for (int u = 0; u < countU - 1; u += su) {
          // The corners go round the cell rather than row by row, so that successive ones form its
          // edges and 0-2 is the diagonal.
          const Vec3 p[4] = {TessPosition(r0 + v, c0 + u), TessPosition(r0 + v, c0 + u + su),
                             TessPosition(r0 + v + sv, c0 + u + su), TessPosition(r0 + v + sv, c0 + u)};
          if (QuadIsPlanar(p[0], p[1], p[2], p[3])) {
            AddHullForQuad(p, 4);
          } else {
            const Vec3 first[3] = {p[0], p[1], p[2]};
            const Vec3 second[3] = {p[0], p[2], p[3]};
            AddHullForQuad(first, 3);
            AddHullForQuad(second, 3);
          }
        }
      }
      c0 += countU - 1;
    }
    r0 += countV - 1;
  }
}

// A triangle (3 corners) or planar quad (4): its box, its face and back planes and a plane
// through each edge. Corners that define no plane give no hull: its sides would have no
// meaningful direction.
void BezierPatch::AddHullForQuad(const Vec3* corners, int numCorners) {
  if (numCorners == 3) {
    for (int k = 0; k < 3; ++k)
      if (CornersAgree(corners[k], corners[(k + 1) % 3])) return;
  }
  Vec3 normal;
  float dist = 0.0f;
  if (!PlaneFromPoints(&normal, &dist, &corners[0], &corners[1], &corners[2])) {
    if (out != nullptr) out->Print("%s", "*** Error in AddHullForQuad: bad points\n");
    return;
  }
  // The record is added only once the corners have passed, so no hull without sides enters the
  // array. The reference stays good because nothing below adds another record.
  PatchHull& hull = *patchHulls.Get(patchHulls.Add());
  hull.checkCount = 0;
  hull.sides = new HullSide[numCorners == 3 ? kTriangleHullSides : kQuadHullSides];
  hull.numSides = 0;
  hull.shaderNum = shaderNum;
  // Planes satisfy normal · point = dist, so the low side is stored with a negated distance: x
  // from -8 to 24 gives (1,0,0) at 24 and (-1,0,0) at 8.
  for (int axis = 0; axis < 3; ++axis) {
    float low = corners[0][axis];
    float high = corners[0][axis];
    for (int k = 1; k < numCorners; ++k) {
      low = std::min(low, corners[k][axis]);
      high = std::max(high, corners[k][axis]);
    }
    Vec3 unit = {0.0f, 0.0f, 0.0f};
    unit[axis] = 1.0f;
    AddHullPlane(hull, unit, high);
    unit[axis] = -1.0f;
    AddHullPlane(hull, unit, -low);
  }
  // The two face planes coincide and face opposite ways, which makes the hull a sheet without
  // thickness.
  AddHullPlane(hull, normal, dist);
  AddHullPlane(hull, Negated(normal), -dist);
  for (int k = 0; k < numCorners; ++k) {
    const Vec3& start = corners[k];
    const Vec3 edge = Minus(corners[(k + 1) % numCorners], start);
    Vec3 edgeNormal;
    // Lies in the face at right angles to the edge. Which way it points depends on the corner
    // order, on PlaneFromPoints and on the operand order here, so these have to change together.
    CrossProduct(&normal, &edge, &edgeNormal);
    // An edge along the face normal (a quad's last corner far off its plane) bounds nothing.
    if (DotProduct(&edgeNormal, &edgeNormal) == 0.0f) continue;
    VectorNormalizeFast(&edgeNormal);
    AddHullPlane(hull, edgeNormal, DotProduct(&start, &edgeNormal));
  }
  ++numHulls;
  ++hullCount;
}

// A plane the hull already has is skipped. For a triangle lying flat on an axis the face planes
// repeat two box planes, so numSides often ends below the allocated size. Each side owns a plane
// of its own, which FreeHulls deletes.
void BezierPatch::AddHullPlane(PatchHull& hull, const Vec3& normal, float dist) {
  for (int32_t i = 0; i < hull.numSides; ++i) {
    const Plane* plane = hull.sides[i].plane;
    if (PlaneCompare(&plane->normal, plane->dist, &normal, dist)) return;
  }
  Plane* plane = new Plane;
  plane->normal = normal;
  plane->dist = dist;
  plane->type = static_cast<uint8_t>(PlaneTypeForNormal(&normal));
  // Bit k is set for a negative component k: (-0.6, 0, -0.8) gives 1 + 4 = 5.
  plane->signbits = 0;
  for (int k = 0; k < 3; ++k)
    if (normal[k] < 0.0f) plane->signbits |= static_cast<uint8_t>(1 << k);
  hull.sides[hull.numSides++] = HullSide{plane, shaderNum};
  ++hullSideCount;
  ++hullPlaneCount;
}

// At exit the store may be released before a world that still holds a map; its records,
// and what they point at, go with the process then.
void BezierPatch::FreeHulls() {
  if (firstHull + numHulls > patchHulls.GetCount()) numHulls = 0;
  for (int32_t h = firstHull; h < firstHull + numHulls; ++h) {
    PatchHull* hull = patchHulls.Get(h);
    for (int32_t i = 0; i < hull->numSides; ++i) delete hull->sides[i].plane;
    delete[] hull->sides;
    // The emptied record stays in the array, since removing it would shift the indexes other
    // patches hold in firstHull.
    hull->sides = nullptr;
    hull->numSides = 0;
  }
  numHulls = 0;
}
