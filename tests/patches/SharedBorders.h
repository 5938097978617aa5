#pragma once

#include <string>
#include <vector>

#include "Common/Vec3.h"

class BSP;
class BezierPatch;

// The outer border of a patch along one sub-patch column or row: its three control points
// and the tessellated vertices drawn along it.
struct BorderRun {
  const BezierPatch* patch;
  Vec3 curve[3];
  std::vector<Vec3> points;
  std::string name;  // which patch and which border, for messages
};

// Two borders of patches (two patches, or one patch twice) over the same curve, stored in the
// same or in the opposite point order.
struct SharedBorder {
  const BorderRun* a;
  const BorderRun* b;
  bool reversed;
};

// Found from the control points and the tessellated grids alone, without the engine's own
// matching, so that the engine's LOD groups are checked rather than restated.
std::vector<BorderRun> BorderRuns(const BezierPatch& patch, const std::string& name);
std::vector<BorderRun> BorderRunsOfWorld(const BSP& world);
std::vector<SharedBorder> FindSharedBorders(const std::vector<BorderRun>& runs);

// Empty when both sides have the same vertices along the border; else what differs.
std::string CompareSides(const SharedBorder& border);
