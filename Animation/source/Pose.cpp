#include "Animation/source/Pose.h"

#include <cstring>

#include "Animation/source/AnimFile.h"
#include "Animation/source/BoneKeyNode.h"
#include "Common/Report.h"

namespace {

// The rotation and position of a track at a frame. Between two keys the position is linear
// and the rotation spherical; before the first key and after the last the nearest key holds.
void SampleTrack(const BoneKeyNode& track, int frame, Quat& rotation, float position[3]) {
  const BoneKey* keys = track.keys.data();
  const BoneKey* chosen = &keys[track.numKeys - 1];
  for (int i = 0; i < track.numKeys; ++i) {
    if (keys[i].time < frame) continue;
    chosen = &keys[i];
    if (keys[i].time == frame || i == 0) break;
    const BoneKey& from = keys[i - 1];
    const BoneKey& to = keys[i];
    // Times far apart would overflow an int; their difference is taken in double.
    const float t = static_cast<float>((static_cast<double>(frame) - from.time) /
                                       (static_cast<double>(to.time) - from.time));
    const Quat a = {from.rotation[0], from.rotation[1], from.rotation[2], from.rotation[3]};
    const Quat b = {to.rotation[0], to.rotation[1], to.rotation[2], to.rotation[3]};
    rotation.Slerp(a, b, t);
    for (int k = 0; k < 3; ++k) position[k] = from.position[k] * (1.0f - t) + to.position[k] * t;
    return;
  }
  rotation = {chosen->rotation[0], chosen->rotation[1], chosen->rotation[2], chosen->rotation[3]};
  memcpy(position, chosen->position, 3 * sizeof(float));
}

}  // namespace

Pose::Pose()
    : id(-1), parent(nullptr), children(nullptr), nChildren(0), defaultPosition(), defaultRotation{0, 0, 0, 1} {
  inverseBind.SetIdentity();
  world.SetIdentity();
  skin.SetIdentity();
}

Pose::~Pose() { DeleteChildren(); }

void Pose::DeleteChildren() {
  delete[] children;
  children = nullptr;
  nChildren = 0;
}

bool Pose::LoadBoneAnimChunk(ByteReader chunk) {
  DeleteChildren();
  uint32_t header[4];
  BoneKeyNode tree;
  if (!ReadBoneAnimChunk(chunk, header, tree)) return false;
  ReadHierarchy(tree);
  BuildDefault();
  ComputeInverseBind();
  ApplyInverseBind();
  return true;
}

// A record without keys has no default to take: its bone rests at its parent's place.
void Pose::ReadHierarchy(const BoneKeyNode& record) {
  id = static_cast<int>(record.id);
  if (record.numKeys > 0) {
    const BoneKey& first = record.keys[0];
    memcpy(defaultPosition, first.position, sizeof defaultPosition);
    defaultRotation = {first.rotation[0], first.rotation[1], first.rotation[2], first.rotation[3]};
  } else {
    ReportError("*** Warning: bone %d of a default pose has no keys; it rests at its parent.\n", id);
    memset(defaultPosition, 0, sizeof defaultPosition);
    defaultRotation = {0, 0, 0, 1};
  }
  DeleteChildren();
  if (record.nChildren == 0) return;
  children = new Pose[record.nChildren];
  nChildren = record.nChildren;
  for (int i = 0; i < nChildren; ++i) {
    children[i].parent = this;
    children[i].ReadHierarchy(record.children[static_cast<size_t>(i)]);
  }
}

const Pose* Pose::FindBone(int boneId) const {
  if (id == boneId) return this;
  for (int i = 0; i < nChildren; ++i) {
    if (const Pose* found = children[i].FindBone(boneId)) return found;
  }
  return nullptr;
}

void Pose::Compose(const Quat& rotation, const float position[3]) {
  Matrix44 local;
  local.SetFromQuat(rotation.x, rotation.y, rotation.z, rotation.w, Vec3{position[0], position[1], position[2]});
  if (parent != nullptr) {
    world.MultiplyAffine(parent->world, local);
  } else {
    world = local;
  }
}

void Pose::BuildDefault() {
  Compose(defaultRotation, defaultPosition);
  for (int i = 0; i < nChildren; ++i) children[i].BuildDefault();
}

void Pose::ComputeInverseBind() {
  inverseBind = world;
  inverseBind.InvertRigid();
  for (int i = 0; i < nChildren; ++i) children[i].ComputeInverseBind();
}

void Pose::ApplyInverseBind() {
  skin.MultiplyAffine(world, inverseBind);
  for (int i = 0; i < nChildren; ++i) children[i].ApplyInverseBind();
}

void Pose::SetDefaultPose() {
  BuildDefault();
  ApplyInverseBind();
}

void Pose::Evaluate(const AnimFile* anim, int frame) {
  if (anim == nullptr || anim->root == nullptr) {
    SetDefaultPose();
    return;
  }
  EvaluateNode(*anim->root, frame, *anim);
  ApplyInverseBind();
}

// Tracks pair with nodes by their place in the tree. A track without keys, or one whose child
// count differs from the node's, leaves the node's subtree in its default pose.
void Pose::EvaluateNode(const BoneKeyNode& track, int frame, const AnimFile& anim) {
  if (track.numKeys == 0) {
    BuildDefault();
    return;
  }
  Quat rotation;
  float position[3];
  SampleTrack(track, frame, rotation, position);
  Compose(rotation, position);
  if (nChildren != track.nChildren) {
    anim.ReportMismatch(nChildren, track.nChildren);
    for (int i = 0; i < nChildren; ++i) children[i].BuildDefault();
    return;
  }
  for (int i = 0; i < nChildren; ++i) children[i].EvaluateNode(track.children[static_cast<size_t>(i)], frame, anim);
}
