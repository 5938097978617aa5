/*
 * Finds where patches meet and checks that their drawn vertices agree there. BorderRuns cuts a
 * patch's outline into one run per sub-patch edge, pairing the three control points with the
 * tessellated vertices along them. FindSharedBorders matches runs by control points alone, and
 * CompareSides then compares the vertices of a matched pair. Results refer to their sources by
 * pointer, so the world must stay loaded and the vector of runs unchanged until the comparison is
 * done.
 */
#include "tests/patches/SharedBorders.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Engine/source/BSP.h"
#include "Engine/source/BezierPatch.h"

namespace {

// Control points closer than this are the same point.
const float kSamePoint = 0.0001f;
// Tessellated vertices of both sides closer than this meet.
const float kMeet = 0.001f;

Vec3 ToVec3(const float* xyz) { return Vec3{xyz[0], xyz[1], xyz[2]}; }

// The tolerance holds for each axis by itself and includes the limit; a NaN coordinate is near
// nothing.
bool Near(const Vec3& a, const Vec3& b, float tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Reversed, a[0] is held against b[2] and a[2] against b[0], while the middle points face each
// other either way.
bool SameCurve(const Vec3 a[3], const Vec3 b[3], bool reversed) {
  for (int k = 0; k < 3; ++k)
    if (!Near(a[k], b[reversed ? 2 - k : k], kSamePoint)) return false;
  return true;
}

// True for a border collapsed to a single point, as at the tip of a cone.
bool IsPoint(const Vec3 c[3]) { return Near(c[0], c[1], kSamePoint) && Near(c[1], c[2], kSamePoint); }

Vec3 Control(const BezierPatch& p, int row, int column) { return ToVec3(p.controlPoints[row * p.width + column].xyz); }

Vec3 Tess(const BezierPatch& p, int row, int column) {
  return ToVec3(p.tessVerts[static_cast<size_t>(row * p.tessWidth + column)].xyz);
}

}  // namespace

// Yields two runs for each sub-patch column, on the first and last row, then two for each
// sub-patch row, on the first and last column. Edges between sub-patches inside the patch are left
// out.
std::vector<BorderRun> BorderRuns(const BezierPatch& patch, const std::string& name) {
  std::vector<BorderRun> runs;
  int first = 0;
  for (int i = 0; i < patch.numColumns; ++i) {
    const int count = patch.columnLevels[static_cast<size_t>(i)];
    for (bool last : {false, true}) {
      BorderRun run{&patch, {}, {}, name + (last ? " last row, column " : " first row, column ") + std::to_string(i)};
      const int controlRow = last ? patch.height - 1 : 0;
      const int tessRow = last ? patch.tessHeight - 1 : 0;
      // Sub-patch i spans control columns 2 * i to 2 * i + 2, so sub-patch 1 uses columns 2, 3 and
      // 4.
      for (int k = 0; k < 3; ++k) run.curve[k] = Control(patch, controlRow, 2 * i + k);
      for (int k = 0; k < count; ++k) run.points.push_back(Tess(patch, tessRow, first + k));
      runs.push_back(run);
    }
    // The last vertex of a sub-patch is also the first of the next: with levels 3 and 5 the runs
    // cover vertices 0 to 2 and 2 to 6.
    first += count - 1;
  }
  // Rows count their vertices from the start again, independently of the columns.
  first = 0;
  for (int j = 0; j < patch.numRows; ++j) {
    const int count = patch.rowLevels[static_cast<size_t>(j)];
    for (bool last : {false, true}) {
      BorderRun run{&patch, {}, {}, name + (last ? " last column, row " : " first column, row ") + std::to_string(j)};
      const int controlColumn = last ? patch.width - 1 : 0;
      const int tessColumn = last ? patch.tessWidth - 1 : 0;
      for (int k = 0; k < 3; ++k) run.curve[k] = Control(patch, 2 * j + k, controlColumn);
      for (int k = 0; k < count; ++k) run.points.push_back(Tess(patch, first + k, tessColumn));
      runs.push_back(run);
    }
    first += count - 1;
  }
  return runs;
}

std::vector<BorderRun> BorderRunsOfWorld(const BSP& world) {
  std::vector<BorderRun> runs;
  for (size_t m = 0; m < world.models.size(); ++m) {
    const BspModel& model = world.models[m];
    for (int32_t j = 0; j < model.numFaces; ++j) {
      const Surface* surface = model.faces[j].surface;
      // The type check is what makes the cast to BezierPatch below valid.
      if (surface == nullptr || surface->type != SURF_PATCH) continue;
      const std::string name = "model " + std::to_string(m) + " face " + std::to_string(j);
      const std::vector<BorderRun> more = BorderRuns(*static_cast<const BezierPatch*>(surface), name);
      runs.insert(runs.end(), more.begin(), more.end());
    }
  }
  return runs;
}

// The middle control point is the same in either order: runs sorted by it are compared only
// with their neighbours within the tolerance.
std::vector<SharedBorder> FindSharedBorders(const std::vector<BorderRun>& runs) {
  std::vector<const BorderRun*> sorted;
  // Collapsed borders are dropped: they have no length to crack along, and would match in both
  // orders.
  for (const BorderRun& run : runs)
    if (!IsPoint(run.curve)) sorted.push_back(&run);
  std::sort(sorted.begin(), sorted.end(),
            [](const BorderRun* a, const BorderRun* b) { return a->curve[1].x < b->curve[1].x; });
  std::vector<SharedBorder> shared;
  for (size_t i = 0; i < sorted.size(); ++i) {
    // The sort by x lets the inner loop stop at the first run too far away. Starting at i + 1
    // reports a pair once, not again with its sides swapped; three runs over one curve give three
    // pairs.
    for (size_t j = i + 1; j < sorted.size() && sorted[j]->curve[1].x - sorted[i]->curve[1].x <= kSamePoint; ++j) {
      // A curve whose two ends coincide matches in both orders and is listed twice, once for each.
      for (bool reversed : {false, true})
        if (SameCurve(sorted[i]->curve, sorted[j]->curve, reversed)) shared.push_back({sorted[i], sorted[j], reversed});
    }
  }
  return shared;
}

// Describes only the first difference found. Differing counts end the comparison early, since the
// loop below indexes both sides with one n.
std::string CompareSides(const SharedBorder& border) {
  const BorderRun& a = *border.a;
  const BorderRun& b = *border.b;
  std::ostringstream why;
  if (a.points.size() != b.points.size()) {
    why << a.name << " has " << a.points.size() << " vertices along the border, " << b.name << " " << b.points.size();
    return why.str();
  }
  const size_t n = a.points.size();
  for (size_t k = 0; k < n; ++k) {
    const Vec3& p = a.points[k];
    // With 9 vertices in opposite order, vertex 0 is compared with 8 and vertex 4 with itself.
    const Vec3& q = b.points[border.reversed ? n - 1 - k : k];
    if (!Near(p, q, kMeet)) {
      why << a.name << " and " << b.name << " part at vertex " << k << ": (" << p.x << ", " << p.y << ", " << p.z
          << ") and (" << q.x << ", " << q.y << ", " << q.z << ")";
      return why.str();
    }
  }
  return "";
}
