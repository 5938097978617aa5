/*
 * Loads one body part's default pose as a bone tree and plays other animations on that tree.
 * Chunks are read into temporaries that replace the members only once the whole file has proved
 * good. The other animations stay in the animation manager and are held here as slot numbers,
 * given back on destruction.
 */
#include "Animation/source/Skeleton.h"

#include <cmath>
#include <climits>

#include "Animation/include/ModelMng.h"
#include "Animation/source/AnimFile.h"
#include "Animation/source/ChunkFile.h"
#include "Common/Report.h"

int FrameOfTime(float seconds) {
  const double frame = std::trunc(static_cast<double>(seconds) * 30.0);
  // The negated test also catches NaN, for which frame < 0 is false, so NaN gives frame 0.
  if (!(frame > INT_MIN)) return frame < 0 ? INT_MIN : 0;
  if (frame >= INT_MAX) return INT_MAX;
  return static_cast<int>(frame);
}

Skeleton::Skeleton() {
  for (int& slot : slots) slot = -1;
}

Skeleton::~Skeleton() {
  AnimMng& anims = modelMng.GetAnimMng();
  for (int slot : slots) {
    if (slot != -1) anims.Release(slot);
  }
}

bool Skeleton::AddAnim(int id, const char* file) {
  if (id == 0) return LoadDefaultPose(file);
  if (id < 0 || id >= MAX_SKELETON_ANIMS) return false;
  if (pose == nullptr) {
    ReportError("### Error: Default pose not defined before %s\n", file);
    return false;
  }
  AnimMng& anims = modelMng.GetAnimMng();
  // The new slot is taken before the old one is released, so a failed load leaves the id with the
  // animation it had.
  const int slot = anims.Add(file);
  if (slot == -1) return false;
  if (slots[id] != -1) anims.Release(slots[id]);
  slots[id] = slot;
  return true;
}

bool Skeleton::LoadDefaultPose(const char* file) {
  ChunkFile chunks;
  return chunks.Load(file, FileType_Anim) && ReadChunks(chunks, file);
}

bool Skeleton::ReadDefaultPose(const uint8_t* data, size_t size, const char* name) {
  ChunkFile chunks;
  return chunks.Open(data, size, FileType_Anim, name) && ReadChunks(chunks, name);
}

bool Skeleton::ReadChunks(const ChunkFile& file, const char* name) {
  std::unique_ptr<Pose> read;
  // Starts from the present names, so a file without a name list keeps them.
  BoneNameList names = boneNames;
  for (int i = 0; i < file.GetCount(); ++i) {
    const uint32_t type = file.GetEntry(i).type;
    ByteReader chunk;
    if (type == ChunkType_BoneAnim) {
      if (read != nullptr) {
        ReportError("*** Multiple skeletons in file %s\n", name);
        continue;
      }
      read.reset(new Pose());
      if (!file.GetChunk(i, chunk) || !read->LoadBoneAnimChunk(chunk)) {
        ReportError("*** Bad bone anim chunk in %s\n", name);
        return false;
      }
    } else if (type == ChunkType_BoneNameList) {
      if (!file.GetChunk(i, chunk) || !names.ReadBoneNameList(chunk)) {
        ReportError("*** Bad bone name list chunk in %s\n", name);
        return false;
      }
    }
  }
  // This frees the old tree, and node pointers handed out by FindBone go with it.
  if (read != nullptr) pose = std::move(read);
  boneNames = names;
  return true;
}

void Skeleton::Animate(int id, float seconds) {
  if (pose == nullptr) return;
  if (id == 0) {
    pose->SetDefaultPose();
    return;
  }
  if (id < 0 || id >= MAX_SKELETON_ANIMS || slots[id] == -1) return;
  pose->Evaluate(modelMng.GetAnimMng().Get(slots[id]), FrameOfTime(seconds));
}

const Pose* Skeleton::FindBone(const char* name) const {
  if (pose == nullptr) return nullptr;
  const int index = boneNames.Find(name);
  if (index < 0) return nullptr;
  // A name's index in boneNames is the id its node carries in the tree.
  return pose->FindBone(index);
}
