#pragma once

#include <cstdint>

#include "Common/Surface.h"
#include "Engine/include/DynArray.h"

class TesIEngine;
struct Camera;

// One light corona: its world position (replaced by screen x, y and projected depth while it
// is drawn), half the side of its quad in units of the 640 x 480 screen, and its colour.
struct CoronaItem {
  float x;
  float y;
  float z;
  float size;
  uint8_t rgba[4];
};

// Nearest (smallest projected depth) first.
int CompareCoronaDepth(const CoronaItem* a, const CoronaItem* b);

// The coronas of a frame, drawn after the 3-D view as screen-facing quads of the material
// "gfx/misc/corona" in the 2-D view, all under one material change. A corona behind nearer
// world geometry is hidden: each quad lies at the depth its centre has in the 3-D view.
class CoronaList {
 public:
  enum { MAX_QUADS = 256 };

  // Materials are loaded and looked up through the engine.
  explicit CoronaList(TesIEngine& engine);

  void Init();
  void Shutdown();
  void Add(const Vec3* position, float size, const uint8_t rgba[4]);
  // Projects, sorts, culls and draws the queued coronas, then empties the list. The camera
  // must have been set in a 3-D view of this frame and the renderer's 2-D view must be set.
  void Draw(const Camera* camera);
  void Project(const Camera* camera);

  DynArray<CoronaItem> items;
  int32_t count;
  int32_t shader;  // -1 before Init and after Shutdown
  Surface surface;
  int32_t indexes[MAX_QUADS * 6];
  Vertex vertices[MAX_QUADS * 4];

  CoronaList(const CoronaList&) = delete;
  CoronaList& operator=(const CoronaList&) = delete;

 private:
  TesIEngine& engine;
};
