#pragma once

#include <cstdint>

#include "Animation/include/AnimMng.h"
#include "Animation/include/MeshMng.h"
#include "Engine/include/ResourceMng.h"

class Model;

// The animated models, one per name, with the meshes and animations they are made of. A model
// handle is a slot of the model array (-1 none). Objects stay loaded until a purge finds them
// unreferenced; models go first, since destroying one gives back its meshes and animations.
class ModelMng {
 public:
  ModelMng() = default;
  ~ModelMng() = default;
  ModelMng(const ModelMng&) = delete;
  ModelMng& operator=(const ModelMng&) = delete;

  int Find(const char* name) const;
  // The handle of the named model with one more reference, loaded on first use; -1 when it
  // cannot be loaded (the script or a file it names is missing or bad).
  int Add(const char* name);
  void Release(int handle);
  // Null for a free slot and for a handle that names no slot.
  Model* Get(int handle) const;
  int GetCount() const;
  int GetRefCount(int handle) const;
  void PurgeSlots();
  // Unreferenced models, then meshes, then animations.
  void Purge();
  void Reserved(uint32_t a, uint32_t b);

  MeshMng& GetMeshMng() { return meshes; }
  AnimMng& GetAnimMng() { return anims; }

 private:
  ResourceMng<Model> models;
  MeshMng meshes;
  AnimMng anims;
};

// The program's one model manager.
extern ModelMng modelMng;
