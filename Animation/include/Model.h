#pragma once

// Body parts of a model, each with its own skeleton; a pose key names its part by prefix.
enum SkeletonPart {
  PART_BODY = 0,
  PART_LEGS = 1,
  PART_FACE = 3,
  PART_RHAND = 4,
  PART_LHAND = 5,
};

// Animation ids of the pose keys.
enum AnimationId {
  ANIM_DEFAULT = 0,
  ANIM_WALK = 1,
};

enum { MAX_MODEL_MESHES = 8, MAX_MODEL_SHADERS = 8, MAX_MODEL_PARTS = 8 };

class MeshInstance;
class Skeleton;

// An animated model as its script under Models/ describes it: meshes, the materials they are
// drawn with (mesh i with material i), and per body part a skeleton with its default pose and
// animations. Made by the model manager, which loads it once per name.
class Model {
 public:
  Model();
  ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // Runs the script "Models/<name>", loads what its Actor table names and binds the meshes'
  // bones to the skeletons. False, with the cause reported, when any of it fails.
  bool Load(const char* name);
  // Plays an animation of the legs at a time in seconds, then skins the meshes.
  void Animate(int id, float seconds);
  // Puts every skeleton in its default pose, then skins the meshes.
  void SetDefaultPose();
  void Draw();
  // Gives back every skeleton, material and mesh.
  void Release();

  bool AddMesh(const char* file);
  void AddShader(const char* shaderName);
  bool AddPose(const char* file, const char* key);
  bool BindBones();

  bool valid;
  char name[256];
  int numMeshes;
  MeshInstance* meshes[MAX_MODEL_MESHES];
  int numShaders;
  int shaders[MAX_MODEL_SHADERS];
  int numSkeletons;
  Skeleton* skeletons[MAX_MODEL_PARTS];
};

// The part a pose key names and where its animation id starts: a known prefix and one
// separator character after it; -1 with the whole key as the id when the key has neither.
int PosePart(const char* key, const char** idText);
