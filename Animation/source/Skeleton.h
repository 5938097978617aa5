#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Animation/source/BoneNameList.h"
#include "Animation/source/Pose.h"

class ChunkFile;

enum { MAX_SKELETON_ANIMS = 64 };

// The bones of one body part of a model: the pose read from the part's default-pose file,
// its bone names, and the animations it plays, each a slot of the animation manager.
class Skeleton {
 public:
  Skeleton();
  ~Skeleton();
  Skeleton(const Skeleton&) = delete;
  Skeleton& operator=(const Skeleton&) = delete;

  // Id 0 loads the default pose; any other id (below MAX_SKELETON_ANIMS) needs the default
  // pose first and takes the animation from the animation manager.
  bool AddAnim(int id, const char* file);
  // Reads an animation file as the default pose: its first bone-animation chunk becomes the
  // pose, its bone-name list the skeleton's names. False, with nothing of it kept, when the
  // file is missing or bad.
  bool LoadDefaultPose(const char* file);
  // The same from bytes in memory; name is only for the messages.
  bool ReadDefaultPose(const uint8_t* data, size_t size, const char* name);
  // Id 0 puts the pose in its default pose; another id plays its animation at the frame of
  // the time. An id without an animation leaves the pose as it was.
  void Animate(int id, float seconds);
  // The pose node of the named bone; null when the skeleton has no such bone.
  const Pose* FindBone(const char* name) const;

  std::unique_ptr<Pose> pose;  // null until the default pose is loaded
  int slots[MAX_SKELETON_ANIMS];
  BoneNameList boneNames;

 private:
  bool ReadChunks(const ChunkFile& file, const char* name);
};

// The frame of an animation time in seconds: 30 a second, truncated toward zero, and held
// inside the range of an int.
int FrameOfTime(float seconds);
