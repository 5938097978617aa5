/*
 * Keeps models, meshes and animations in separate slot tables and hands out models by handle, with
 * -1 for a null name.
 */
#include "Animation/include/ModelMng.h"

#include "Animation/include/Model.h"
#include "Animation/source/AnimFile.h"
#include "Animation/source/MeshFile.h"

ModelMng modelMng;

int ModelMng::Find(const char* name) const { return models.Find(name); }

int ModelMng::Add(const char* name) { return name != nullptr ? models.Add(name) : -1; }

void ModelMng::Release(int handle) { models.Release(handle); }

Model* ModelMng::Get(int handle) const { return models.Get(handle); }

int ModelMng::GetCount() const { return models.GetCount(); }

int ModelMng::GetRefCount(int handle) const { return models.GetRefCount(handle); }

void ModelMng::PurgeSlots() { models.PurgeSlots(); }

void ModelMng::Purge() {
  // Models go first: one destroyed here releases its skeletons' animation slots before the
  // animations are purged.
  models.PurgeSlots();
  meshes.PurgeSlots();
  anims.PurgeSlots();
}

void ModelMng::Reserved(uint32_t, uint32_t) {}
