/*
 * Builds a model by running its script, then walking the Actor table the script leaves, which
 * calls back into AddMesh, AddShader and AddPose. After the walk, BindBones points each mesh's
 * bones at skeleton nodes, so later poses reach the meshes without another lookup by name. On each
 * frame a caller poses the model with Animate or SetDefaultPose, which also update the meshes, and
 * then calls Draw. The walk clears valid when a mesh or a pose fails; loading then fails and the
 * posing and drawing calls do nothing.
 */
#include "Animation/include/Model.h"

#include <cstring>
#include <string>

#include "Animation/source/MeshFile.h"
#include "Animation/source/MeshInstance.h"
#include "Animation/source/ModelScript.h"
#include "Animation/source/Skeleton.h"
#include "Common/Report.h"
#include "Common/StrUtil.h"
#include "Common/TesIEngine.h"
#include "Common/TesIRender.h"
#include "Common/TesIVirtualMachine.h"
#include "Kernel/include/LuaState.h"
#include "Kernel/include/Modules.h"

namespace {

// The kind of surface that asks for a model's materials.
const int kMeshShaderKind = 3;

struct PartPrefix {
  const char* prefix;
  int part;
};

const PartPrefix kParts[] = {
    {"body", PART_BODY}, {"legs", PART_LEGS}, {"face", PART_FACE}, {"rhand", PART_RHAND}, {"lhand", PART_LHAND},
};

}  // namespace

// The character after the prefix is skipped whatever it is: "legs_walk" gives PART_LEGS and the
// text "walk". A bare "legs" has nothing after its prefix, so it matches no part and comes back
// whole with -1.
int PosePart(const char* key, const char** idText) {
  for (const PartPrefix& known : kParts) {
    const size_t length = strlen(known.prefix);
    if (strncmp(key, known.prefix, length) == 0 && key[length] != '\0') {
      *idText = key + length + 1;
      return known.part;
    }
  }
  *idText = key;
  return -1;
}

Model::Model()
    : valid(true), name(), numMeshes(0), meshes(), numShaders(0), shaders(), numSkeletons(0), skeletons() {}

Model::~Model() { Release(); }

bool Model::Load(const char* modelName) {
  if (modelName == nullptr) return false;
  // Set before anything can fail, because the messages of the steps below print it.
  FormatText(name, sizeof name, "%s", modelName);
  const std::string path = std::string("Models/") + modelName;
  if (vm == nullptr || luaState.State() == nullptr) {
    ReportError("*** No script host to run %s\n", path.c_str());
    return false;
  }
  // What an earlier script left must not stand in for what this one leaves out.
  luaState.ClearGlobal("Actor");
  if (!vm->DoFile(path.c_str())) return false;
  // WalkActor returns true even when a mesh or a pose was refused; that failure shows only in
  // valid.
  if (!WalkActor(*this) || !valid) return false;
  // Binding waits for the whole walk, since meshes are added before the skeletons their bones
  // point into exist.
  if (!BindBones()) {
    ReportError("*** Animations and meshes do not match in file: %s\n", name);
    return false;
  }
  return true;
}

// A mesh over the limit still returns true, so the model stays valid without it; false is kept for
// a mesh that fails to load.
bool Model::AddMesh(const char* file) {
  if (numMeshes >= MAX_MODEL_MESHES) {
    ReportError("*** Warning: model %s has more than %d meshes; %s is left out.\n", name, MAX_MODEL_MESHES, file);
    return true;
  }
  MeshInstance* instance = new MeshInstance();
  if (!instance->Init(file)) {
    delete instance;
    return false;
  }
  meshes[numMeshes++] = instance;
  return true;
}

void Model::AddShader(const char* shaderName) {
  if (numShaders >= MAX_MODEL_SHADERS) {
    ReportError("*** Warning: model %s has more than %d shaders; %s is left out.\n", name, MAX_MODEL_SHADERS,
                shaderName);
    return;
  }
  // A refused material is stored too. Draw pairs materials with meshes by index, so leaving one
  // out would shift the later ones onto the wrong meshes.
  shaders[numShaders++] = engine->LoadShader(shaderName, 0, kMeshShaderKind);
}

bool Model::AddPose(const char* file, const char* key) {
  const char* idText = key;
  int part = PosePart(key, &idText);
  // A key such as "walk" names no part; it is taken whole as the animation name and goes to the
  // body.
  if (part < 0) {
    ReportError("*** Warning: unknown skeleton part, asuming body.\n");
    part = PART_BODY;
  }
  int id;
  if (strcmp(idText, "default") == 0) {
    id = ANIM_DEFAULT;
  } else if (strcmp(idText, "walk") == 0) {
    id = ANIM_WALK;
  } else {
    ReportError("*** Error: unknown animation identifier %s\n", idText);
    return false;
  }
  // A skeleton is made when its part is first named, so unnamed parts stay null and the loops skip
  // them.
  if (skeletons[part] == nullptr) {
    skeletons[part] = new Skeleton();
    ++numSkeletons;
  }
  if (!skeletons[part]->AddAnim(id, file)) {
    ReportError("*** Error: unable to load animation file %s %s\n", key, file);
    return false;
  }
  return true;
}

// Every bone a mesh names must be found in every skeleton; a later part's node replaces an
// earlier one's.
bool Model::BindBones() {
  if (!valid) return false;
  for (int m = 0; m < numMeshes; ++m) {
    MeshInstance* instance = meshes[m];
    const BoneNameList& names = instance->mesh->boneNames;
    for (int b = 0; b < names.GetCount(); ++b) {
      for (Skeleton* skeleton : skeletons) {
        if (skeleton == nullptr) continue;
        const Pose* node = skeleton->FindBone(names.GetName(b));
        if (node == nullptr) {
          ReportError("*** Bone %s not found in animation files.\n", names.GetName(b));
          return false;
        }
        // The index is the bone's place in the mesh's own name list, which need not match the
        // skeleton's numbering. The node belongs to the skeleton, and loading another default pose
        // there would free it, so binding has to follow the last pose load.
        instance->bones[static_cast<size_t>(b)] = node;
      }
    }
  }
  return true;
}

void Model::Animate(int id, float seconds) {
  if (!valid) return;
  // Only the legs are moved; the other parts keep the pose they last had.
  if (skeletons[PART_LEGS] != nullptr) skeletons[PART_LEGS]->Animate(id, seconds);
  for (int m = 0; m < numMeshes; ++m) meshes[m]->Update();
}

void Model::SetDefaultPose() {
  if (!valid || numSkeletons == 0) return;
  for (Skeleton* skeleton : skeletons) {
    if (skeleton != nullptr) skeleton->Animate(ANIM_DEFAULT, 0.0f);
  }
  for (int m = 0; m < numMeshes; ++m) meshes[m]->Update();
}

// Meshes past the last material are drawn with material 0; a mesh whose material was refused
// (-1) or is not built is not drawn.
void Model::Draw() {
  if (!valid) return;
  for (int m = 0; m < numMeshes; ++m) {
    // The fallback is the engine's handle 0, not shaders[0]: with two materials, mesh 2 asks the
    // engine for handle 0.
    const int handle = m < numShaders ? shaders[m] : 0;
    if (handle < 0) continue;
    Shader* shader = engine->GetShader(handle);
    if (shader == nullptr) continue;
    render->SetShader(shader, 0, 0);
    meshes[m]->Draw();
  }
}

// Pointers and counts are reset along the way, so a second call, such as the destructor's, finds
// nothing left to free.
void Model::Release() {
  for (Skeleton*& skeleton : skeletons) {
    delete skeleton;
    skeleton = nullptr;
  }
  for (int s = 0; s < numShaders; ++s) {
    if (shaders[s] >= 0) engine->ReleaseShader(shaders[s]);
  }
  for (int m = 0; m < numMeshes; ++m) {
    delete meshes[m];
    meshes[m] = nullptr;
  }
  numSkeletons = 0;
  numShaders = 0;
  numMeshes = 0;
}
