#pragma once

#include <cstdint>
#include <vector>

#include "Common/Surface.h"
#include "Common/Vec3.h"
#include "Engine/include/DynArray.h"
#include "Engine/source/BSP.h"

class Frustum;
class Variable;
struct BspFace;
struct Plane;

// Collision hulls of patches have the layout of the map's brushes and are traced as brushes;
// their stamp stays 0.
using HullSide = BrushSide;
using PatchHull = Brush;
using HullArray = DynArray<PatchHull>;

// Every patch hull of the loaded map.
extern HullArray patchHulls;

// Counters of the loaded map's patches, for the map report.
extern int32_t patchCount;      // sub-patches built
extern int32_t hullCount;       // hulls built: the records of patchHulls
extern int32_t hullSideCount;   // sides of those hulls
extern int32_t hullPlaneCount;  // planes of those sides

// How finely curves are cut, read while a map loads: at most r_maxlevel halvings of a curve
// (read within 0 to BezierPatch::MAX_LEVEL), and no further halving once the squared second
// difference of the piece is below r_lodCurveError.
extern Variable r_maxlevel;
extern Variable r_lodCurveError;

// Registers the two variables with the variable system, once per run.
void RegisterPatchVariables();

// Empties patchHulls and zeroes the counters, once the patches of a map are destroyed.
void ResetPatchHulls();

// A curved face of a map: a control grid of width x height vertices (odd sizes, checked with
// the file) inside the map's vertex array. Each 3 x 3 block of the grid that shares its border
// rows and columns with the next is a sub-patch, a bi-quadratic piece; a sub-patch column or
// row is an edge. The patch is drawn as a SURF_PATCH surface of its tessellated grid.
//
// Life: constructed -> PrepareLevels (bounds, the counts the patch wants) -> filed with the
// map's LOD groups, which point columnLevelRefs and rowLevelRefs at shared counts ->
// Tessellate (vertices, triangles and collision hulls from the shared counts) -> drawn ->
// destroyed (its hulls' sides and planes freed; the records stay until ResetPatchHulls).
class BezierPatch : public Surface {
 public:
  enum {
    MAX_LEVEL = 8,  // the most halvings of a curve, whatever r_maxlevel says
    // The most tessellated vertices of one patch: the largest grid at the default level.
    MAX_TESS_VERTS = 513 * 513,
  };

  // The head fields (verts, indexes, material, lightmap, area) are the map loader's to fill.
  explicit BezierPatch(const BspFace& face);
  ~BezierPatch();

  // Takes the control grid from verts, the bounds from its vertices and the counts it wants.
  void PrepareLevels();
  void ComputeBounds();
  void ComputeLevels();
  // Whether a boundary curve of edge (dirA, indexA) coincides, in either point order, with one
  // of edge (dirB, indexB) of other; dir false names a sub-patch column, true a row.
  bool EdgesMatch(bool dirA, int indexA, const BezierPatch* other, bool dirB, int indexB) const;
  // Lowers the finest of the shared counts the patch points at until its grid holds at most
  // MAX_TESS_VERTS vertices; the edges that share those counts become coarser with it.
  void LimitSharedLevels();
  // Builds the drawn grid from the shared counts (its own where it points at none), and the
  // collision hulls when buildHulls is set; the head then describes the grid.
  void Tessellate(bool buildHulls);
  // The triangles of the grid: two per cell.
  void BuildIndexes();
  void Draw();
  // Called for a patch in the view; the grid does not change with the view.
  void UpdateForView(const Frustum* frustum, int planeMask);

  // The count of points along a quadratic curve: 2^n + 1 for n halvings.
  static int CurvePointCount(Vec3 p0, Vec3 p1, Vec3 p2);
  static bool QuadIsPlanar(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3);

  BezierPatch(const BezierPatch&) = delete;
  BezierPatch& operator=(const BezierPatch&) = delete;

  Vertex* controlPoints = nullptr;  // the map's, not owned
  int32_t width;
  int32_t height;
  std::vector<int32_t*> columnLevelRefs;  // per sub-patch column, the group's shared count
  std::vector<int32_t*> rowLevelRefs;     // per sub-patch row
  int32_t numColumns;  // sub-patches along a row: (width - 1) / 2
  int32_t numRows;     // sub-patches along a column: (height - 1) / 2
  std::vector<int32_t> columnLevels;  // points along u in each sub-patch column: 2^n + 1
  std::vector<int32_t> rowLevels;     // points along v in each sub-patch row
  int32_t tessWidth = 0;
  int32_t tessHeight = 0;
  int32_t numTessIndexes = 0;
  std::vector<int32_t> tessIndexes;
  int32_t numTessVerts = 0;
  std::vector<Vertex> tessVerts;  // row-major, tessWidth x tessHeight
  int32_t firstHull = 0;
  int32_t numHulls = 0;

 private:
  const Vec3& ControlPosition(int row, int column) const;
  // The three control positions of a boundary curve of an edge: the first or last one.
  void BoundaryCurve(bool dir, int index, bool last, Vec3 out[3]) const;
  void BuildVertices();
  void PlaceControlRow(int controlRow, int tessRow);
  void SubdivideColumns();
  void SubdivideRows();
  void BuildHulls();
  void AddHullForQuad(const Vec3* corners, int numCorners);
  void AddHullPlane(PatchHull& hull, const Vec3& normal, float dist);
  void FreeHulls();
  Vertex& TessVertex(int row, int column) { return tessVerts[static_cast<size_t>(row * tessWidth + column)]; }
  const Vec3& TessPosition(int row, int column) const;
};
