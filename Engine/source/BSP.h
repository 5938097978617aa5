#pragma once

#include <cstdint>

#include "Engine/source/Entities.h"

class Box3;
class ViewStack;
struct TraceResult;
struct Vec3;

// The loaded map: its tree, brushes, faces and entity text. One global object of the
// program, which the engine uses and does not own.
//
// Only the state without a map is built yet: a map file is checked and refused, and every
// query answers as it does while no map is loaded.
class BSP {
 public:
  BSP();
  ~BSP();

  // Loads "maps/" + name + ".bsp"; false, after a "*** " line, when it cannot.
  bool Load(const char* name);
  // Binds the faces to their materials; nothing without a map.
  void InitWorld();
  // Releases the map; nothing without one.
  void Free();

  void MarkVisible(ViewStack* stack);
  void DrawSurfaces();
  void DrawModelSurfaces(int model);
  bool IsBoxVisible(const Box3* box);
  void SetBspModelOrigin(int model, const Vec3* origin);
  // The bounds of an inline model; the empty box for a number that names none.
  void GetModelBounds(int model, Box3* out);
  int PointContents(const Vec3* point, int node);
  void Trace(TraceResult* out, const Vec3* start, const Vec3* end, const Box3* box, int mask, int model);
  void TracePoint(TraceResult* out, const Vec3* start, const Vec3* end, int mask, int model);

  Entities* GetEntities() { return &entities; }
  // Material changes of the last drawing of the world.
  int GetShaderChanges() const { return shaderChanges; }

  BSP(const BSP&) = delete;
  BSP& operator=(const BSP&) = delete;

 private:
  bool loaded;
  bool initialised;
  int32_t shaderChanges;
  Entities entities;
};

extern BSP world;
