#pragma once

#include <cstdint>

#include "Common/Box3.h"
#include "Common/Rect2.h"
#include "Common/Surface.h"
#include "Common/Vec3.h"

struct Shader;

// The sky: each frame the visible faces of the map's sky material are projected onto a cube
// around the viewer, and the sides of the cube they cover are drawn with the six images of
// the material's far box, with a cloud layer of the material's own stages over the covered
// cells of the side and top faces.
//
// Sides, which are also the far box's image order: 0 x = min ("_ft"), 1 x = max ("_bk"),
// 2 y = min ("_lf"), 3 y = max ("_rt"), 4 z = max, the top ("_up"), 5 z = min ("_dn").
// A side's coordinates (s, t) run from -1 to 1 across it.
//
// Per map: SetShader. Per frame: box set, SetOrigin (which forgets the last frame's faces),
// AddSurface for each visible sky face, Draw. Nothing is allocated after construction.
class SkyBox {
 public:
  enum {
    NUM_SIDES = 6,
    NUM_CLOUD_SIDES = 5,  // the bottom has no clouds
    CLOUD_CELLS = 8,      // cells along a side of the cloud grid
    CLOUD_GRID = CLOUD_CELLS + 1,
    NUM_CLOUD_VERTS = NUM_CLOUD_SIDES * CLOUD_GRID * CLOUD_GRID,
    MAX_CLOUD_INDEXES = NUM_CLOUD_SIDES * CLOUD_CELLS * CLOUD_CELLS * 6,
    // A clipped triangle gains at most one vertex at each of the six clip planes.
    MAX_SKY_CLIPVERTS = 16,
  };

  SkyBox();

  // The map's sky material (null for none); builds the cloud grid's texture coordinates.
  void SetShader(Shader* skyShader);
  void SetOrigin(const Vec3* viewOrigin);
  // A visible sky face: marks the sides and the parts of them its triangles cover.
  void AddSurface(const Surface* surface);
  // The covered sides, then the clouds over the covered cells; nothing without a sky face
  // this frame.
  void Draw();
  void Reset();

  Shader* GetShader() const { return shader; }
  bool IsVisible() const { return visible; }
  const Surface& GetSide(int side) const { return sides[side]; }
  const Surface& GetCloud() const { return cloud; }

  SkyBox(const SkyBox&) = delete;
  SkyBox& operator=(const SkyBox&) = delete;

  Box3 box;  // the cube, set each frame around the view origin
  Vec3 origin;
  bool sideVisible[NUM_SIDES];
  Rect2 sideRect[NUM_SIDES];

 private:
  void BuildSides();
  void InitSideSurfaces();
  void BuildCloudDome();
  void UpdateCloudPositions();
  void BuildCloudIndexes();
  void ClipSkyPolygon(int numVerts, const Vec3* verts, int stage);
  void AddSkyPolygon(int numVerts, const Vec3* verts);
  Vec3 CloudGridPoint(int side, int s, int t) const;

  Shader* shader;
  bool visible;
  Surface sides[NUM_SIDES];
  Surface cloud;
  int32_t cloudIndexes[MAX_CLOUD_INDEXES];
  Vertex cloudVerts[NUM_CLOUD_VERTS];
  int32_t sideIndexes[6];
  Vertex sideVerts[NUM_SIDES][4];
};
