#pragma once

// What the engine hands to the renderer: a run of vertices with an index list. Both
// deliverables compile this one header; the renderer reads the records in place.

#include <cstddef>
#include <cstdint>

#include "Common/Box3.h"
#include "Common/Vec3.h"

// One vertex; also the record of the map's vertex lump.
struct Vertex {
  float xyz[3];
  float st[2];
  float lightmap[2];
  float normal[3];
  uint8_t rgba[4];
};
static_assert(sizeof(Vertex) == 44, "Vertex is the 44-byte record of the map's vertex lump");
static_assert(offsetof(Vertex, st) == 12 && offsetof(Vertex, lightmap) == 20 &&
                  offsetof(Vertex, normal) == 28 && offsetof(Vertex, rgba) == 40,
              "Vertex fields lie where the map's vertex lump puts them");

enum SurfaceStorage : int32_t {
  SURF_STATIC = 0,
  SURF_DYNAMIC = -1,
};

enum SurfaceType : int32_t {
  SURF_PLANAR = 1,
  SURF_PATCH = 2,
  SURF_MESH = 3,
};

struct Surface {
  int32_t visFrame = 0;
  int32_t staticId = -1;           // written by the renderer's vertex manager
  int32_t storage = SURF_DYNAMIC;  // SURF_STATIC: stored once, drawn from there
  int32_t type = 0;
  Vertex* verts = nullptr;
  int32_t numVerts = 0;
  int32_t* indexes = nullptr;  // vertex numbers relative to verts, three per triangle
  int32_t numIndexes = 0;
  int32_t shaderNum = 0;
  int32_t lightmapNum = -1;
  int32_t fogNum = -1;
  int32_t planeDist = 0;
  Vec3 planeNormal;
  Box3 bounds;
};
