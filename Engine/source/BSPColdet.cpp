#include <algorithm>

#include "Common/Box3.h"
#include "Common/Plane.h"
#include "Common/Report.h"
#include "Common/TraceResult.h"
#include "Engine/source/BSP.h"
#include "Engine/source/BezierPatch.h"

namespace {

// A stopped box keeps this distance in front of the plane it hit.
const float TRACE_EPSILON = 0.001f;

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
  return Vec3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Signed distance from the plane of the corner of the box at point that lies farthest behind
// it: negative as soon as any part of the box is behind the plane.
float BoxPlaneDistance(const Plane& plane, const Vec3& point, const Box3& box) {
  float d = DotProduct(&plane.normal, &point) - plane.dist;
  for (int i = 0; i < 3; ++i) d += plane.normal[i] * (plane.normal[i] > 0.0f ? box.min[i] : box.max[i]);
  return d;
}

// Whether the swept box and the bounds overlap; touching counts.
bool Overlaps(const Box3& a, const Box3& b) {
  for (int i = 0; i < 3; ++i)
    if (a.min[i] > b.max[i] || a.max[i] < b.min[i]) return false;
  return true;
}

// The same plane facing the other way.
Plane Flipped(const Plane& plane) {
  Plane flipped = plane;
  flipped.signbits = 0;
  for (int i = 0; i < 3; ++i) {
    flipped.normal[i] = 0.0f - plane.normal[i];
    if (flipped.normal[i] < 0.0f) flipped.signbits = static_cast<uint8_t>(flipped.signbits | (1 << i));
  }
  flipped.dist = 0.0f - plane.dist;
  return flipped;
}

Plane AxialPlane(int axis, float sign, float dist) {
  Plane plane = {};
  plane.normal[axis] = sign;
  plane.dist = dist;
  plane.type = static_cast<uint8_t>(axis);
  plane.signbits = sign < 0.0f ? static_cast<uint8_t>(1 << axis) : 0;
  return plane;
}

// The part of the move from d0 to d1 (box distances of its ends) that ends TRACE_EPSILON in
// front of the plane when it enters (d0 >= 0), TRACE_EPSILON behind it when it leaves.
float ClipFraction(float d0, float d1) {
  const float t = d0 >= 0.0f ? (d0 - TRACE_EPSILON) / (d0 - d1) : (d0 + TRACE_EPSILON) / (d0 - d1);
  return std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

// What one trace carries down the tree.
//
// A brush can reach a little way past the leaves that list it. A box at the start can then lie
// in such a brush although no leaf it reaches lists the brush, so that a test of the box where
// it stands finds it clear; only the move takes the trace to a leaf that lists the brush. To
// agree with that test, a move reports a start in solid only for what the box at the start
// reaches: its leaves, and of a patch only the hulls whose patch bounds it meets. Beyond
// those, the fence is a plane that the box at the start lies in front of and the tested part
// lies behind (the first tree plane that parts them, or a face of the patch bounds); a brush
// that holds the start there stops the move where it passes the fence.
struct BSP::TraceWork {
  Box3 box;
  Box3 startBox;  // the box at the start
  Box3 swept;     // the box over the part of the move still open
  Vec3 start;
  int mask;
  uint32_t stamp;
  TraceResult* out;
  bool fenced;  // the part under test lies beyond the fence
  Plane fence;
  bool startedInside;  // the last brush tested holds the box at the start

  // Fences off the patch bounds when the box at the start misses them.
  void FenceOffBounds(const Box3& bounds);
  // The move into a brush that holds the start, from the start to p1 (fraction f1), stopped
  // where it passes the fence; the surface flags are those of the side the start lies least
  // far behind.
  bool EnterFence(int32_t contents, int32_t surfaceFlags, const Vec3& p1, float f1);
};

void BSP::TraceWork::FenceOffBounds(const Box3& bounds) {
  for (int i = 0; i < 3; ++i) {
    if (startBox.min[i] > bounds.max[i]) {
      fenced = true;
      fence = AxialPlane(i, 1.0f, bounds.max[i]);
      return;
    }
    if (startBox.max[i] < bounds.min[i]) {
      fenced = true;
      fence = AxialPlane(i, -1.0f, -bounds.min[i]);
      return;
    }
  }
}

bool BSP::TraceWork::EnterFence(int32_t contents, int32_t surfaceFlags, const Vec3& p1, float f1) {
  // The start lies in front of the fence; rounding may put it a hair behind.
  const float d0 = std::max(BoxPlaneDistance(fence, start, box), 0.0f);
  const float d1 = BoxPlaneDistance(fence, p1, box);
  if (d1 >= 0.0f) return false;
  const float t = ClipFraction(d0, d1);
  out->endpos = Lerp(start, p1, t);
  out->fraction = f1 * t;
  out->plane = fence;
  out->contents = contents;
  out->surfaceFlags = surfaceFlags;
  return true;
}

uint32_t BSP::NextCheck() {
  if (++checkCount == 0) {
    // After the stamps wrap, a brush could carry the new stamp from long ago.
    for (Brush& brush : brushes) brush.checkCount = 0;
    checkCount = 1;
  }
  return checkCount;
}

void BSP::Trace(TraceResult* out, const Vec3* start, const Vec3* end, const Box3* box, int mask, int model) {
  *out = TraceResult{};
  out->fraction = 1.0f;
  out->endpos = *end;
  if (!initialised || model < 0 || model >= GetModelCount()) return;
  TraceWork work;
  work.box.Copy(*box);
  work.startBox.SetSwept(*box, *start, *start);
  work.swept.SetSwept(*box, *start, *end);
  work.start = *start;
  work.mask = mask;
  work.stamp = NextCheck();
  work.out = out;
  work.fenced = false;
  work.fence = Plane{};
  work.startedInside = false;
  if (model == 0) {
    TraceNode(work, 0);
    return;
  }
  const BspModel& inline_model = models[static_cast<size_t>(model)];
  for (int32_t i = 0; i < inline_model.numBrushes; ++i) {
    Brush& brush = brushes[static_cast<size_t>(inline_model.firstBrush + i)];
    if (brush.checkCount == work.stamp) continue;
    brush.checkCount = work.stamp;
    TraceBrush(work, brush);
  }
}

void BSP::TracePoint(TraceResult* out, const Vec3* start, const Vec3* end, int mask, int model) {
  Box3 point;
  point.min = Vec3{0.0f, 0.0f, 0.0f};
  point.max = Vec3{0.0f, 0.0f, 0.0f};
  Trace(out, start, end, &point, mask, model);
}

void BSP::TraceNode(TraceWork& work, int index) {
  if (index < 0) {
    TraceLeaf(work, leafs[static_cast<size_t>(-1 - index)]);
    return;
  }
  const Node& node = nodes[static_cast<size_t>(index)];
  const int side = BoxOnPlaneSide(&work.swept.min, &work.swept.max, node.plane);
  // The box at the start lies within the swept box: it can only differ when that crosses.
  const bool fenced = work.fenced;
  const int startSide = fenced || side != 3 ? side : BoxOnPlaneSide(&work.startBox.min, &work.startBox.max, node.plane);
  if (side & 1) {
    if ((startSide & 1) == 0) {
      work.fenced = true;
      work.fence = Flipped(*node.plane);
    }
    TraceNode(work, node.children[0]);
    work.fenced = fenced;
  }
  if (side & 2) {
    if ((startSide & 2) == 0) {
      work.fenced = true;
      work.fence = *node.plane;
    }
    TraceNode(work, node.children[1]);
    work.fenced = fenced;
  }
}

void BSP::TraceLeaf(TraceWork& work, const Leaf& leaf) {
  for (int32_t i = 0; i < leaf.numBrushes; ++i) {
    Brush& brush = brushes[static_cast<size_t>(leaf.brushes[i])];
    if (brush.checkCount == work.stamp) continue;
    brush.checkCount = work.stamp;
    TraceBrush(work, brush);
    // A leaf that the box at the start reaches may list it as well: it is tested again there.
    if (work.fenced && work.startedInside) brush.checkCount = 0;
  }
  for (int32_t i = 0; i < leaf.numFaces; ++i) {
    const Surface* surface = leaf.faces[i];
    if (surface == nullptr || surface->type != SURF_PATCH) continue;
    const BezierPatch* patch = static_cast<const BezierPatch*>(surface);
    if ((shaderRefs[static_cast<size_t>(patch->shaderNum)].contents & work.mask) == 0) continue;
    if (!Overlaps(work.swept, patch->bounds)) continue;
    const bool fenced = work.fenced;
    if (!fenced) work.FenceOffBounds(patch->bounds);
    for (int32_t h = 0; h < patch->numHulls; ++h) TraceBrush(work, *patchHulls.Get(patch->firstHull + h));
    work.fenced = fenced;
  }
  // Leaves visited later are tested against the shortened move only.
  work.swept.SetSwept(work.box, work.start, work.out->endpos);
}

bool BSP::TraceBrush(TraceWork& work, const Brush& brush) {
  work.startedInside = false;
  const int32_t contents = shaderRefs[static_cast<size_t>(brush.shaderNum)].contents;
  if ((contents & work.mask) == 0) return false;
  TraceResult* out = work.out;
  Vec3 p0 = work.start;
  Vec3 p1 = out->endpos;
  float f0 = 0.0f;
  float f1 = out->fraction;
  bool inside = true;
  const BrushSide* entered = nullptr;
  const BrushSide* nearest = nullptr;  // while inside, the side the start lies least far behind
  float nearestDistance = 0.0f;
  for (int32_t i = 0; i < brush.numSides; ++i) {
    const BrushSide& side = brush.sides[i];
    const float d0 = BoxPlaneDistance(*side.plane, p0, work.box);
    const float d1 = BoxPlaneDistance(*side.plane, p1, work.box);
    if (d0 >= 0.0f && d1 >= 0.0f) return false;
    if (inside && (nearest == nullptr || d0 > nearestDistance)) {
      nearest = &side;
      nearestDistance = d0;
    }
    if (d0 < 0.0f && d1 < 0.0f) continue;
    const float t = ClipFraction(d0, d1);
    const Vec3 pm = Lerp(p0, p1, t);
    const float fm = f0 + (f1 - f0) * t;
    if (d0 >= 0.0f) {
      p0 = pm;
      f0 = fm;
      entered = &side;
      inside = false;
    } else {
      p1 = pm;
      f1 = fm;
    }
  }
  if (inside) {
    work.startedInside = true;
    if (work.fenced) {
      const int32_t flags = nearest ? shaderRefs[static_cast<size_t>(nearest->shaderNum)].surfaceFlags : 0;
      return work.EnterFence(contents, flags, p1, f1);
    }
    out->endpos = work.start;
    out->fraction = 0.0f;
    out->startsolid = true;
    return true;
  }
  out->endpos = p0;
  out->fraction = f0;
  out->plane = *entered->plane;
  out->contents = contents;
  out->surfaceFlags = shaderRefs[static_cast<size_t>(entered->shaderNum)].surfaceFlags;
  return true;
}

int BSP::PointInLeaf(const Vec3* point, int node) const {
  while (node >= 0) {
    const Node& n = nodes[static_cast<size_t>(node)];
    const Plane& plane = *n.plane;
    const float d = plane.type < 3 ? (*point)[plane.type] - plane.dist : DotProduct(point, &plane.normal) - plane.dist;
    node = n.children[d < 0.0f ? 1 : 0];
  }
  return -1 - node;
}

int BSP::PointContents(const Vec3* point, int node) {
  if (!initialised || node >= static_cast<int>(nodes.size()) || node < -static_cast<int>(leafs.size())) return 0;
  const Leaf& leaf = leafs[static_cast<size_t>(PointInLeaf(point, node))];
  const uint32_t stamp = NextCheck();
  for (int32_t i = 0; i < leaf.numBrushes; ++i) {
    Brush& brush = brushes[static_cast<size_t>(leaf.brushes[i])];
    if (brush.checkCount == stamp) continue;
    brush.checkCount = stamp;
    if (PointInBrush(point, brush)) return shaderRefs[static_cast<size_t>(brush.shaderNum)].contents;
  }
  return 0;
}

bool BSP::PointInBrush(const Vec3* point, const Brush& brush) const {
  for (int32_t i = 0; i < brush.numSides; ++i) {
    const Plane& plane = *brush.sides[i].plane;
    if (DotProduct(&plane.normal, point) - plane.dist > 0.0f) return false;
  }
  return true;
}

bool BSP::TraceBoxAgainstBox(const Box3* target, const Box3* box, const Vec3* start, TraceResult* out) {
  const Vec3 end = out->endpos;
  const Vec3 delta{end.x - start->x, end.y - start->y, end.z - start->z};
  for (int axis = 0; axis < 3; ++axis) {
    if (delta[axis] == 0.0f) continue;
    // Distances to the face the motion approaches, positive in front of it.
    float d0, d1;
    if (delta[axis] > 0.0f) {
      const float face = target->min[axis] - box->max[axis];
      d0 = face - (*start)[axis];
      d1 = face - end[axis];
    } else {
      const float face = target->max[axis] - box->min[axis];
      d0 = (*start)[axis] - face;
      d1 = end[axis] - face;
    }
    if (!(d0 >= 0.0f && d1 < 0.0f)) continue;
    const float t = d0 / (d0 - d1);
    const Vec3 hit = Lerp(*start, end, t);
    bool within = true;
    for (int other = 0; other < 3 && within; ++other) {
      if (other == axis) continue;
      within = target->min[other] - box->max[other] < hit[other] && hit[other] < target->max[other] - box->min[other];
    }
    if (!within) continue;
    out->fraction *= t;
    out->endpos = hit;
    out->plane.normal = Vec3{0.0f, 0.0f, 0.0f};
    out->plane.normal[axis] = delta[axis] > 0.0f ? -1.0f : 1.0f;
    return true;
  }
  return false;
}

void BSP::MarkLeaves(int cluster) {
  leafBounds.Clear();
  const bool everything = cluster < 0 || cluster >= numClusters || visibility.empty();
  const uint8_t* row = everything ? nullptr : visibility.data() + 8 + static_cast<size_t>(cluster) * bytesPerCluster;
  for (Leaf& leaf : leafs) {
    leafBounds.AddIntBox(leaf.box);
    if (!everything) {
      if (leaf.cluster < 0 || (row[leaf.cluster >> 3] & (1 << (leaf.cluster & 7))) == 0) continue;
    }
    leaf.visFrame = visCount;
    for (Node* node = leaf.parent; node != nullptr && node->visFrame != visCount; node = node->parent)
      node->visFrame = visCount;
  }
  if (everything)
    for (Node& node : nodes) node.visFrame = visCount;
}

void BSP::AreaBoundsFromBrush(const Brush& brush, Box3* out) const {
  out->min = Vec3{0.0f, 0.0f, 0.0f};
  out->max = Vec3{0.0f, 0.0f, 0.0f};
  if (brush.numSides != 6) {
    TES_WARNING("ignoring area without six sides");
    return;
  }
  for (int32_t i = 0; i < brush.numSides; ++i) {
    const Plane& plane = *brush.sides[i].plane;
    for (int axis = 0; axis < 3; ++axis) {
      if (plane.normal[axis] == -1.0f) {
        out->min[axis] = -plane.dist;
        break;
      }
      if (plane.normal[axis] == 1.0f) {
        out->max[axis] = plane.dist;
        break;
      }
    }
  }
}
