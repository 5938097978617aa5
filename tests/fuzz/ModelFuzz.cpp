// The mesh and animation file readers under libFuzzer. The input is two files: its first four
// bytes give the length of the mesh file that follows, the rest is an animation file. The mesh
// is read, the animation is read both as an animation and as a skeleton's default pose, the
// pose is played at a few frames and the mesh is skinned by it.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Animation/include/ModelMng.h"
#include "Animation/source/AnimFile.h"
#include "Animation/source/MeshFile.h"
#include "Animation/source/MeshInstance.h"
#include "Animation/source/Skeleton.h"
#include "Common/Report.h"
#include "Kernel/include/Kernel.h"

// The program's globals the readers reach for; no file is opened and nothing is drawn here.
TesIFileSystem* fsys = nullptr;
TesIRender* render = nullptr;
ModelMng modelMng;

void ReportError(const char*, ...) {}
void AssertFailed(const char*, const char*, int) { abort(); }
void FatalError(const char*, int, const char*) { abort(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t meshSize = (data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<size_t>(data[3]) << 24)) % (size - 3);
  // Blocks of exactly each file's size, so a read past either end is caught.
  const std::vector<uint8_t> meshBytes(data + 4, data + 4 + meshSize);
  const std::vector<uint8_t> animBytes(data + 4 + meshSize, data + size);

  MeshFile mesh;
  const bool meshRead = mesh.Read(meshBytes.data(), meshBytes.size());
  AnimFile anim;
  const bool animRead = anim.Read(animBytes.data(), animBytes.size());
  Skeleton skeleton;
  const bool poseRead = skeleton.ReadDefaultPose(animBytes.data(), animBytes.size(), "fuzz");
  if (poseRead && skeleton.pose != nullptr && animRead) {
    for (int frame : {-5, 0, 7, 31, 100000}) skeleton.pose->Evaluate(&anim, frame);
  }
  if (meshRead) {
    MeshInstance instance;
    instance.Attach(&mesh);
    if (poseRead && skeleton.pose != nullptr) {
      for (size_t b = 0; b < instance.bones.size(); ++b) instance.bones[b] = skeleton.pose->FindBone(static_cast<int>(b));
    }
    instance.Update();
  }
  return 0;
}
