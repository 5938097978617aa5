/*
 * Queues movable models for a frame and draws them according to their kind. The queue stores only
 * a pointer to the caller's record; Draw and GetBounds read the fields out of it when they run, so
 * changes made to a record before DrawAll take effect. Drawing empties the queue, and an unknown
 * kind ends in a fatal error.
 */
#include "Engine/source/Object.h"

#include <cstring>

#include "Animation/include/Model.h"
#include "Animation/include/ModelMng.h"
#include "Common/Box3.h"
#include "Common/Report.h"
#include "Engine/source/BSP.h"

namespace {

const char* const kSourcePath = "Engine/source/Object";

// Copying the bytes avoids any demand on the record's alignment or declared type.
int32_t FirstField(const void* data) {
  int32_t value;
  memcpy(&value, data, sizeof(value));
  return value;
}

// The record: int32 model handle, int32 animation id, float time in seconds. A handle that
// names no model draws nothing.
void DrawAnimModel(const void* data) {
  int32_t record[2];
  float seconds;
  memcpy(record, data, sizeof(record));
  // The two integers take bytes 0 to 7, so the time is read from offset 8.
  memcpy(&seconds, static_cast<const uint8_t*>(data) + sizeof(record), sizeof(seconds));
  Model* model = modelMng.Get(record[0]);
  if (model == nullptr) return;
  model->Animate(record[1], seconds);
  model->Draw();
}

// The record: int32 model handle.
void DrawPoseModel(const void* data) {
  Model* model = modelMng.Get(FirstField(data));
  if (model == nullptr) return;
  model->SetDefaultPose();
  model->Draw();
}

}  // namespace

void Object::Draw() const {
  switch (kind) {
    case OBJ_BSP_MODEL:
      world.DrawModelSurfaces(FirstField(data));
      return;
    case OBJ_ANIM_MODEL:
      DrawAnimModel(data);
      return;
    case OBJ_POSE_MODEL:
      DrawPoseModel(data);
      return;
    default:
      FatalError(kSourcePath, __LINE__, "*** Object Type not supported.\n");
  }
}

void Object::GetBounds(Box3* out) const {
  switch (kind) {
    case OBJ_BSP_MODEL:
      world.GetModelBounds(FirstField(data), out);
      return;
    case OBJ_ANIM_MODEL:
    case OBJ_POSE_MODEL:
      // No bounds are worked out for these models; the box is only cleared.
      out->Clear();
      return;
    default:
      FatalError(kSourcePath, __LINE__, "*** Object Type not supported.\n");
  }
}

void ObjectList::Add(int32_t kind, void* data) {
  // A record the caller did not give cannot be drawn.
  if (data == nullptr) return;
  Object* object = objects.Get(objects.Add());
  object->kind = kind;
  object->data = data;
}

void ObjectList::DrawAll() {
  for (int i = 0; i < objects.GetCount(); ++i) objects.Get(i)->Draw();
  // Emptying the queue drops the record pointers, so the callers' records are not read again in
  // the next frame.
  objects.Clear();
}
