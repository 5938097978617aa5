/*
 * Derives the side planes of a view from its camera and tests boxes, spheres and points against
 * them. Build must run after a camera change, since it also picks the box corners that the box
 * tests read. In spite of their names, the Cull methods return true for what is to be kept.
 */
#include "Engine/source/Frustum.h"

#include <cmath>

#include "Common/Box3.h"
#include "Common/TesIRender.h"

Frustum::Frustum() : planes(), corners(), numPlanes(NUM_PLANES) {}

void Frustum::Build(const Camera* camera) {
  numPlanes = NUM_PLANES;
  const float h = camera->fov / 2.0f;
  float c = std::cos(h);
  float s = std::sin(h);
  // In eye space the view looks along -z. At a half angle of 45 degrees plane 0 is (0.707, 0,
  // -0.707), which gives a point straight ahead a positive distance.
  Vec3 eye[NUM_PLANES] = {{c, 0.0f, -s}, {-c, 0.0f, -s}, {}, {}};
  // Half the vertical angle: a horizontal 90 degrees at aspect 4/3 gives atan(0.75), about 36.9
  // degrees.
  const float v = std::atan(std::tan(h) / camera->aspect);
  c = std::cos(v);
  s = std::sin(v);
  eye[2] = {0.0f, c, -s};
  eye[3] = {0.0f, -c, -s};
  for (int i = 0; i < NUM_PLANES; ++i) {
    camera->view.TransformVectorTransposed(eye[i], planes[i].normal);
    planes[i].dist = DotProduct(&camera->origin, &planes[i].normal);
  }
  SetPlaneTypes();
}

void Frustum::SetPlaneTypes() {
  for (int i = 0; i < numPlanes; ++i) {
    Plane& plane = planes[i];
    const Vec3& n = plane.normal;
    plane.type = std::fabs(n.x) == 1.0f ? 0 : std::fabs(n.y) == 1.0f ? 1 : std::fabs(n.z) == 1.0f ? 2 : 3;
    plane.signbits = 0;
    for (int j = 0; j < 3; ++j) {
      const bool negative = n[j] < 0.0f;
      if (negative) plane.signbits |= static_cast<uint8_t>(1 << j);
      // Index j is the box's minimum on that axis and j + 3 its maximum. The normal (0.7, 0, -0.7)
      // gives signbits 4 and far corner 3, 4, 2: maximum x, maximum y, minimum z.
      corners[i][j] = negative ? j : j + 3;
      corners[i][j + 3] = negative ? j + 3 : j;
    }
  }
}

bool Frustum::Outside(const float box[6], int plane) const {
  const int32_t* far = corners[plane];
  const Vec3 corner = {box[far[0]], box[far[1]], box[far[2]]};
  return DotProduct(&corner, &planes[plane].normal) - planes[plane].dist <= 0.0f;
}

bool Frustum::CullIntBox(const int32_t box[6], int clipFlags) const {
  if (clipFlags == 0) return true;
  float values[6];
  for (int i = 0; i < 6; ++i) values[i] = static_cast<float>(box[i]);
  for (int i = 0; i < numPlanes; ++i) {
    if ((clipFlags & (1 << i)) != 0 && Outside(values, i)) return false;
  }
  return true;
}

// A box beyond a corner of the view may lie outside no single plane, so true does not prove that
// it can be seen.
bool Frustum::CullBoxFlags(const Box3* box, int clipFlags) const {
  const float values[6] = {box->min.x, box->min.y, box->min.z, box->max.x, box->max.y, box->max.z};
  for (int i = 0; i < numPlanes; ++i) {
    if ((clipFlags & (1 << i)) != 0 && Outside(values, i)) return false;
  }
  return true;
}

bool Frustum::CullBox(const Box3* box) const { return CullBoxFlags(box, (1 << NUM_PLANES) - 1); }

bool Frustum::CullSphere(const Vec3* center, float radius) const {
  for (int i = 0; i < numPlanes; ++i) {
    // With radius 16, a centre 10 behind the plane gives 6 and is kept; one 16 behind gives 0 and
    // is rejected.
    if (DotProduct(center, &planes[i].normal) - planes[i].dist + radius <= 0.0f) return false;
  }
  return true;
}

bool Frustum::CullPoint(const Vec3* point, int clipFlags) const {
  for (int i = 0; i < numPlanes; ++i) {
    if ((clipFlags & (1 << i)) != 0 && DotProduct(point, &planes[i].normal) - planes[i].dist <= 0.0f) {
      return false;
    }
  }
  return true;
}
