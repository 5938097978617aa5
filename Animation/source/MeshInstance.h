#pragma once

#include <vector>

class MeshFile;
class Pose;

// A geometric vertex as the current pose places it.
struct SkinnedVertex {
  float position[3];
  float normal[3];
};

// One model's use of a loaded mesh: its skinned vertices and, per bone of the mesh, the pose
// node that moves it (null until the model binds its bones).
class MeshInstance {
 public:
  MeshInstance() = default;
  ~MeshInstance();
  MeshInstance(const MeshInstance&) = delete;
  MeshInstance& operator=(const MeshInstance&) = delete;

  // Takes the named mesh from the mesh manager; false when it cannot be loaded.
  bool Init(const char* name);
  // Uses a mesh held elsewhere; the skinned vertices start in the rest pose.
  void Attach(MeshFile* file);
  // Skins the vertices with the bound pose nodes and hands them to the mesh's surface.
  // Vertices without a link to a bound bone keep their rest place.
  void Update();
  void Draw();

  int slot = -1;  // in the mesh manager
  MeshFile* mesh = nullptr;
  std::vector<SkinnedVertex> skinned;
  std::vector<const Pose*> bones;
};
