#pragma once

#include <cstddef>
#include <cstdint>

#include "Common/Plane.h"
#include "Common/Vec3.h"

// Contents bits of the map's materials, of trace results and of point queries.
enum ContentsBits : int32_t {
  TES_CONT_SOLID = 0x1,
  TES_CONT_LAVA = 0x8,
  TES_CONT_SLIME = 0x10,
  TES_CONT_WATER = 0x20,
  TES_CONT_PLAYERCLIP = 0x10000,
  TES_CONT_BODY = 0x2000000,
  TES_CONT_NOHULLS = 0x8000000,  // on a patch's material: the patch gets no collision hulls
};

// Masks the callers trace with.
enum ContentsMasks : int32_t {
  TES_MASK_PLAYERSOLID = TES_CONT_SOLID | TES_CONT_PLAYERCLIP | TES_CONT_BODY,
  TES_MASK_FALLPROBE = TES_MASK_PLAYERSOLID | TES_CONT_LAVA | TES_CONT_SLIME | TES_CONT_WATER,
  TES_MASK_LIQUID = TES_CONT_LAVA | TES_CONT_SLIME | TES_CONT_WATER,
};

// Surface flags the player movement reads.
enum TraceSurfaceFlags : int32_t {
  TES_SURF_METALSTEPS = 0x1000,
  TES_SURF_NOSTEPS = 0x2000,
};

// What a box or point trace through the world found. The server library compiles this same
// definition.
struct TraceResult {
  bool allsolid;
  bool startsolid;  // the move started inside a brush it was tested against
  float fraction;   // part of the move completed, 0 to 1
  Vec3 endpos;
  Plane plane;           // the side that stopped the move; all zero when nothing was hit
  int32_t surfaceFlags;  // of that side's material
  int32_t contents;      // of the hit brush's material
};

static_assert(sizeof(TraceResult) == 48, "TraceResult is 48 bytes in every deliverable");
static_assert(offsetof(TraceResult, fraction) == 4 && offsetof(TraceResult, endpos) == 8 &&
                  offsetof(TraceResult, plane) == 20 && offsetof(TraceResult, surfaceFlags) == 40,
              "TraceResult field layout");
