#pragma once

#include <cstdint>

#include "Engine/include/DynArray.h"

class Box3;

enum ObjectKind : int32_t {
  OBJ_BSP_MODEL = 0,   // data: int32 inline model number
  OBJ_ANIM_MODEL = 1,  // data: int32 model handle, int32 animation id, float time in seconds
  OBJ_POSE_MODEL = 2,  // data: int32 model handle
};

// One movable thing queued for the frame: its kind and the caller's record, which must stay
// valid until the frame's DrawWorld.
struct Object {
  int32_t kind;
  void* data;

  void Draw() const;
  void GetBounds(Box3* out) const;
};

// The world objects of the frame, drawn after the world's faces in the order queued.
class ObjectList {
 public:
  void AddBspModel(void* data) { Add(OBJ_BSP_MODEL, data); }
  void AddAnimModel(void* data) { Add(OBJ_ANIM_MODEL, data); }
  void AddPoseModel(void* data) { Add(OBJ_POSE_MODEL, data); }
  // Draws every queued object, then empties the queue (its storage stays).
  void DrawAll();
  int GetCount() const { return objects.GetCount(); }

 private:
  void Add(int32_t kind, void* data);

  DynArray<Object> objects;
};
