#include <cstdint>

#include "Common/Box3.h"
#include "Common/Shader.h"
#include "Common/Surface.h"
#include "Common/TesIRender.h"
#include "Common/Variable.h"
#include "Engine/source/BSP.h"
#include "Engine/source/BezierPatch.h"
#include "Engine/source/Frustum.h"
#include "Engine/source/ViewStack.h"
#include "Kernel/include/Modules.h"

namespace {

const int kAllPlanes = (1 << Frustum::NUM_PLANES) - 1;

const int32_t kGlEqual = 0x0202;

// The far plane lies this far beyond the farthest corner of the map ahead.
const float kFarMargin = 100.0f;

// Whether the material's culling drops a planar face seen from the eye. The face's plane
// distance is a whole number, so an eye on it (d = 0) always sees the face.
bool IsCulledByPlane(const Shader* shader, const Surface& face, const Vec3& eye) {
  if (shader == nullptr) return false;
  const float d = DotProduct(&face.planeNormal, &eye) - static_cast<float>(face.planeDist);
  return (shader->cull == CULL_FRONT && d > 0.0f) || (shader->cull == CULL_BACK && d < 0.0f);
}

// Whether nothing behind a face of the material shows through: its first stage replaces the
// colour and writes the depth of every fragment it keeps, and where an alpha test leaves holes,
// the later stages draw only on the fragments kept (depth equal). Materials the renderer draws
// nothing of hide nothing but show nothing either.
bool HidesWhatIsBehind(const Shader* shader) {
  if (shader == nullptr || shader->numLayers <= 0) return true;
  const int32_t flags = shader->surfaceFlags;
  if ((flags & SURFFLAG_SKIP) != 0 || ((flags & SURFFLAG_NODRAW) != 0 && (flags & SURFFLAG_SKY) == 0)) return true;
  const Layer* first = shader->layers[0];
  if (first == nullptr || first->blendSrc != TES_GLCONST_ONE || first->blendDst != TES_GLCONST_ZERO ||
      first->depthWrite == 0 || first->depthFunc != TES_GLCONST_LEQUAL) {
    return false;
  }
  if (first->alphaFunc == TES_GLCONST_ALWAYS) return true;
  for (int32_t i = 1; i < shader->numLayers && i < TES_SHADER_MAXLAYERS; ++i)
    if (shader->layers[i] == nullptr || shader->layers[i]->depthFunc != kGlEqual) return false;
  return true;
}

// Planar faces, patches and meshes; the world's other kinds of face are not drawn.
bool IsDrawnKind(int32_t type) { return type == SURF_PLANAR || type == SURF_PATCH || type == SURF_MESH; }

}  // namespace

void BSP::NextVisCount() {
  if (visCount == INT32_MAX) {
    for (Leaf& leaf : leafs) leaf.visFrame = 0;
    for (Node& node : nodes) node.visFrame = 0;
    visCount = 0;
  }
  ++visCount;
}

void BSP::NextFrameCount() {
  if (frameCount == INT32_MAX) {
    for (FaceRef& ref : faceRefs)
      if (ref.surface != nullptr) ref.surface->visFrame = 0;
    frameCount = 0;
  }
  ++frameCount;
}

void BSP::MarkVisible(ViewStack* stack) {
  if (!initialised || stack == nullptr) return;
  viewStack = stack;
  Camera& camera = stack->cameras[0];
  const Vec3 eye = camera.origin;
  const int cluster = noVis ? -1 : leafs[static_cast<size_t>(PointInLeaf(&eye, 0))].cluster;
  if (cluster != lastCluster) {
    NextVisCount();
    lastCluster = cluster;
    MarkLeaves(cluster);
  }
  if (frameCount == 0) worldBatches.Build(models[0]);
  skyBox.box.SetAround(eye, leafBounds.MaxAxisDistance(eye));
  Vec3 corner;
  skyBox.box.GetPositiveCorner(camera.forward, corner);
  camera.farDist = DotProduct(&camera.forward, &corner) - camera.forwardDist + kFarMargin;
  skyBox.SetOrigin(&eye);
  frameSky = -1;
  NextFrameCount();
  RecursiveWorldNode(0, kAllPlanes);
  if (frameSky != -1 && skyBox.GetShader() != skies[static_cast<size_t>(frameSky)])
    skyBox.SetShader(skies[static_cast<size_t>(frameSky)]);
}

bool BSP::AddSkyFace(Surface* face) {
  if (face->shaderNum < 0 || static_cast<size_t>(face->shaderNum) >= skyOfRef.size()) return false;
  const int32_t sky = skyOfRef[static_cast<size_t>(face->shaderNum)];
  if (sky == -1) return false;
  if (frameSky == -1 || sky < frameSky) frameSky = sky;
  skyBox.AddSurface(face);
  return true;
}

void BSP::RecursiveWorldNode(int index, int planeMask) {
  if (viewStack == nullptr) return;
  const Frustum& frustum = viewStack->frustum;
  while (index >= 0) {
    const Node& node = nodes[static_cast<size_t>(index)];
    if (node.visFrame != visCount || !frustum.CullIntBox(node.box, planeMask)) return;
    RecursiveWorldNode(node.children[0], planeMask);
    index = node.children[1];
  }
  const Leaf& leaf = leafs[static_cast<size_t>(-1 - index)];
  if (leaf.visFrame != visCount || !frustum.CullIntBox(leaf.box, planeMask)) return;
  MarkLeafFaces(leaf, planeMask);
}

void BSP::MarkLeafFaces(const Leaf& leaf, int planeMask) {
  const Frustum& frustum = viewStack->frustum;
  const bool drawSky = skyShaderRef != -1 && r_showsky.intValue != 0;
  for (int32_t i = 0; i < leaf.numFaces; ++i) {
    Surface* face = leaf.faces[i];
    if (face == nullptr || face->visFrame == frameCount || !IsDrawnKind(face->type)) continue;
    // Sky faces go to the sky box instead of being drawn, once for each leaf that lists them.
    if (face->type == SURF_PLANAR && drawSky && AddSkyFace(face)) continue;
    // A leaf in view can list faces that reach out of it and out of the view.
    if (!frustum.CullBoxFlags(&face->bounds, planeMask)) continue;
    if (face->type == SURF_PATCH) static_cast<BezierPatch*>(face)->UpdateForView(&frustum, planeMask);
    face->visFrame = frameCount;
  }
}

void BSP::DrawSurfaces() {
  shaderChanges = 0;
  if (!initialised) return;
  DrawWorldFaces(r_showsky.intValue != 0);
}

void BSP::DrawModelSurfaces(int model) {
  if (!initialised || render == nullptr || model < 0 || model >= GetModelCount()) return;
  if (model == 0) {
    DrawWorldFaces(false);
  } else {
    DrawModelFaces(models[static_cast<size_t>(model)]);
  }
}

// The renderer takes the area as a flag: whether the face lies in a fog volume.
void BSP::SelectMaterial(const FaceRef& ref) {
  const Surface* face = ref.surface;
  Shader* shader = DrawnMaterial(ref.shader, face->shaderNum);
  render->SetShader(shader, LightmapName(face->lightmapNum), ref.area != nullptr ? 1 : 0);
  ++shaderChanges;
}

// The copy is taken afresh at each selection, so it follows the shared material; the stages
// it points at stay the shared material's.
Shader* BSP::DrawnMaterial(Shader* shared, int32_t shaderNum) {
  const int32_t flags = shaderRefs[static_cast<size_t>(shaderNum)].surfaceFlags;
  if (shared == nullptr || shared->surfaceFlags == flags) return shared;
  std::unique_ptr<Shader>& own = flaggedMaterials[static_cast<size_t>(shaderNum)];
  if (own == nullptr) own = std::make_unique<Shader>();
  *own = *shared;
  own->surfaceFlags = flags;
  return own.get();
}

// The marked faces, each run of one material selected once; planar faces whose plane the eye is
// on the culled side of are left out. The sky box, which lies behind every face of the map, is
// drawn before the first run that could show it through: after the runs whose material hides
// what lies behind it, most of the sky fails the depth test instead of being drawn over, and
// the frame is the same as with the sky drawn first.
void BSP::DrawWorldFaces(bool withSky) {
  bool skyToDraw = withSky;
  // The marks and the eye belong to a frame's view.
  if (viewStack == nullptr) return;
  const Vec3 eye = viewStack->cameras[0].origin;
  for (const FaceBatches::Run& run : worldBatches.runs) {
    bool selected = false;
    for (int32_t i = 0; i < run.numFaces; ++i) {
      const FaceBatches::Face& face = worldBatches.faces[static_cast<size_t>(run.firstFace + i)];
      const Surface& surface = *face.ref->surface;
      if (surface.visFrame != frameCount) continue;
      if (!selected) {
        if (skyToDraw && !HidesWhatIsBehind(face.ref->shader)) {
          skyBox.Draw();
          skyToDraw = false;
        }
        SelectMaterial(*face.ref);
        selected = true;
      }
      if (surface.type == SURF_PLANAR && IsCulledByPlane(face.ref->shader, surface, eye)) continue;
      worldBatches.AddFace(face);
    }
    if (selected) worldBatches.DrawRun(run);
  }
  if (skyToDraw) skyBox.Draw();
}

// Every face of an inline model in sort order, without plane culling.
void BSP::DrawModelFaces(const BspModel& model) {
  const Surface* last = nullptr;
  for (int32_t j = 0; j < model.numFaces; ++j) {
    const FaceRef& ref = model.faces[j];
    Surface* face = ref.surface;
    if (face == nullptr) continue;
    if (last == nullptr || face->shaderNum != last->shaderNum || face->lightmapNum != last->lightmapNum ||
        face->fogNum != last->fogNum) {
      SelectMaterial(ref);
      last = face;
    }
    if (face->type == SURF_PATCH) {
      static_cast<BezierPatch*>(face)->Draw();
    } else {
      render->DrawSurface(face);
    }
  }
}

int BSP::LightmapName(int32_t lightmapNum) const {
  if (lightmapNum < 0 || lightmapNum >= static_cast<int32_t>(lightmaps.size())) return 0;
  return lightmaps[static_cast<size_t>(lightmapNum)].glName;
}

bool BSP::IsBoxVisible(const Box3* box) {
  if (!initialised || viewStack == nullptr || box == nullptr) return false;
  return box->Intersects(leafBounds) && viewStack->frustum.CullBox(box);
}
