#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Common/Surface.h"
#include "Common/Vec3.h"
#include "Engine/source/BezierPatch.h"

// A control grid made in code and the patch built from it as the map loader builds one:
// control vertex (row, column) at position(row, column), texture and lightmap coordinates
// running from 0 to 1 across the grid, normal +z and the colour given.
class PatchGrid {
 public:
  using Position = std::function<Vec3(int row, int column)>;

  PatchGrid(int width, int height, const Position& position, const uint8_t rgba[4] = nullptr);

  BezierPatch* operator->() { return patch.get(); }
  BezierPatch& operator*() { return *patch; }

  std::vector<Vertex> control;
  std::unique_ptr<BezierPatch> patch;
};

// The value of the bi-quadratic surface of the grid at tessellated vertex (row, column) of
// the patch's current counts, computed from the Bernstein weights: position, texture and
// lightmap coordinates.
Vertex SurfacePoint(const BezierPatch& patch, int row, int column);

// Sets r_maxlevel and r_lodCurveError for a scope.
class CurveSettings {
 public:
  CurveSettings(int maxLevel, int curveError);
  ~CurveSettings();

  CurveSettings(const CurveSettings&) = delete;
  CurveSettings& operator=(const CurveSettings&) = delete;

 private:
  int savedLevel;
  int savedError;
};
