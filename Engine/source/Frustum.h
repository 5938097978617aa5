#pragma once

#include <cstdint>

#include "Common/Plane.h"

class Box3;
struct Camera;

// The four side planes of the current 3-D view, through the eye, normals pointing into the
// view; there is no near and no far plane. A box is outside when the corner that lies
// farthest along a plane's normal is on or behind that plane.
class Frustum {
 public:
  enum { NUM_PLANES = 4 };

  Frustum();

  // Planes 0 and 1 are the left and right edges, 2 and 3 the lower and upper edges.
  void Build(const Camera* camera);
  void SetPlaneTypes();

  // Boxes are min x, y, z then max x, y, z. Bit i of clipFlags tests plane i; false when a
  // tested plane has the box outside.
  bool CullIntBox(const int32_t box[6], int clipFlags) const;
  bool CullBoxFlags(const Box3* box, int clipFlags) const;
  bool CullBox(const Box3* box) const;

  // False when the sphere lies wholly behind one of the planes (touching from behind counts
  // as outside); false for a point on or behind one of the planes tested by clipFlags.
  bool CullSphere(const Vec3* center, float radius) const;
  bool CullPoint(const Vec3* point, int clipFlags) const;

  Plane planes[NUM_PLANES];
  // Per plane: the indexes into a six-number box of the corner farthest along the normal,
  // then of the corner least far.
  int32_t corners[NUM_PLANES][6];
  int32_t numPlanes;

 private:
  bool Outside(const float box[6], int plane) const;
};
