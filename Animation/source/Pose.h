#pragma once

#include "Common/ByteReader.h"
#include "Common/Matrix44.h"
#include "Common/Quat.h"

class AnimFile;
class BoneKeyNode;

// The bone tree of one skeleton, read from the bone-animation chunk of its default-pose file;
// the root node is the pose. Each node keeps its default local transform, the inverse of its
// matrix in the default pose, its current matrix and the skinning matrix that takes rest-pose
// vertices to their current place. Evaluation allocates nothing.
class Pose {
 public:
  Pose();
  ~Pose();
  Pose(const Pose&) = delete;
  Pose& operator=(const Pose&) = delete;

  // Reads the tree from a bone-animation chunk and computes the default pose; every skinning
  // matrix is then the identity. False (type and version reported) when the chunk is bad; the
  // node is then left without children.
  bool LoadBoneAnimChunk(ByteReader chunk);
  // Builds this node and its subtree from a bone record read from a file.
  void ReadHierarchy(const BoneKeyNode& record);
  // Depth first, a node before its children; null when no node has the id.
  const Pose* FindBone(int boneId) const;
  // The pose of an animation at a frame (the default pose when it has no bone tree).
  void Evaluate(const AnimFile* anim, int frame);
  void SetDefaultPose();
  void DeleteChildren();

  int id;
  Pose* parent;
  Pose* children;
  int nChildren;
  float defaultPosition[3];
  Quat defaultRotation;
  Matrix44 inverseBind;
  Matrix44 world;  // the node's current matrix
  Matrix44 skin;   // world after inverseBind: what the skinning reads

 private:
  void Compose(const Quat& rotation, const float position[3]);
  void BuildDefault();
  void ComputeInverseBind();
  void ApplyInverseBind();
  void EvaluateNode(const BoneKeyNode& track, int frame, const AnimFile& anim);
};
