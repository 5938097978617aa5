/*
 * Holds one model's skinned copy of a shared mesh. Init or Attach sizes the arrays and sets the
 * rest pose, the model then fills in bones, and Update blends each vertex and writes the result
 * into the mesh for Draw.
 */
#include "Animation/source/MeshInstance.h"

#include <cstring>

#include "Animation/include/ModelMng.h"
#include "Animation/source/MeshFile.h"
#include "Animation/source/Pose.h"

MeshInstance::~MeshInstance() {
  // A slot is set only by Init, so a mesh given to Attach directly is not released here.
  if (mesh != nullptr && slot >= 0) modelMng.GetMeshMng().Release(slot);
}

bool MeshInstance::Init(const char* name) {
  MeshMng& meshes = modelMng.GetMeshMng();
  const int found = meshes.Add(name);
  if (found < 0) return false;
  slot = found;
  Attach(meshes.Get(found));
  return true;
}

void MeshInstance::Attach(MeshFile* file) {
  mesh = file;
  skinned.resize(static_cast<size_t>(file->numLinkVerts));
  for (size_t i = 0; i < skinned.size(); ++i) {
    memcpy(skinned[i].position, file->linkVerts[i].position, sizeof skinned[i].position);
    memcpy(skinned[i].normal, file->linkVerts[i].normal, sizeof skinned[i].normal);
  }
  // Attaching resets every binding to null, so bones must be bound afterwards.
  bones.assign(static_cast<size_t>(file->boneNames.GetCount()), nullptr);
}

void MeshInstance::Update() {
  if (mesh == nullptr) return;
  const BoneLink* links = mesh->links.data();
  for (size_t i = 0; i < skinned.size(); ++i) {
    const LinkVertex& rest = mesh->linkVerts[i];
    const Vec3 restPosition = {rest.position[0], rest.position[1], rest.position[2]};
    const Vec3 restNormal = {rest.normal[0], rest.normal[1], rest.normal[2]};
    Vec3 position = {0, 0, 0};
    Vec3 normal = restNormal;
    bool moved = false;
    for (int k = 0; k < rest.numLinks; ++k) {
      const BoneLink& link = links[rest.firstLink + k];
      const Pose* bone = bones[static_cast<size_t>(link.bone)];
      if (bone == nullptr) continue;
      Vec3 placed;
      bone->skin.TransformPoint(restPosition, placed);
      // The normal follows the first bound link alone, unweighted.
      if (!moved) bone->skin.TransformVector(restNormal, normal);
      // Positions are summed by weight: x of 4 at 0.75 and 8 at 0.25 gives 5.
      position.x += placed.x * link.blend;
      position.y += placed.y * link.blend;
      position.z += placed.z * link.blend;
      moved = true;
    }
    // With no bound link the sum is still zero, and writing it would pull the vertex to the
    // origin.
    if (!moved) continue;
    SkinnedVertex& out = skinned[i];
    out.position[0] = position.x;
    out.position[1] = position.y;
    out.position[2] = position.z;
    out.normal[0] = normal.x;
    out.normal[1] = normal.y;
    out.normal[2] = normal.z;
  }
  mesh->UpdateVertices(*this);
}

void MeshInstance::Draw() {
  if (mesh != nullptr) mesh->Draw();
}
