#pragma once

#include <cstdint>

#include "Common/Surface.h"
#include "Engine/include/DynArray.h"
#include "Engine/source/BSP.h"

struct BspFace;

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

// Empties patchHulls and zeroes the counters, once the patches of a map are destroyed.
void ResetPatchHulls();

// A curved face of a map: a control grid of width x height vertices (odd sizes) inside the
// map's vertex array, drawn as a surface of kind SURF_PATCH.
//
// The curve tessellation and the collision hulls are not built yet: Tessellate draws the
// patch as its control grid, and a patch has no hulls.
class BezierPatch : public Surface {
 public:
  // The head fields (verts, indexes, material, lightmap, area) are the map loader's to fill.
  explicit BezierPatch(const BspFace& face);
  ~BezierPatch();

  // Takes the control grid from verts and the bounds from its vertices.
  void PrepareLevels();
  void ComputeBounds();
  // Builds what is drawn; hulls only when buildHulls is set.
  void Tessellate(bool buildHulls);
  // The triangles of the grid: two per cell.
  void BuildIndexes();

  BezierPatch(const BezierPatch&) = delete;
  BezierPatch& operator=(const BezierPatch&) = delete;

  Vertex* controlPoints = nullptr;
  int32_t width;
  int32_t height;
  int32_t numColumns;  // sub-patches along a row: (width - 1) / 2
  int32_t numRows;     // sub-patches along a column: (height - 1) / 2
  int32_t tessWidth = 0;
  int32_t tessHeight = 0;
  int32_t numTessIndexes = 0;
  int32_t* tessIndexes = nullptr;
  int32_t firstHull = 0;
  int32_t numHulls = 0;
};
