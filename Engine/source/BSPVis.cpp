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
#include "Kernel/source/Kernel.h"

namespace {

const int kAllPlanes = (1 << Frustum::NUM_PLANES) - 1;

// The far plane lies this far beyond the farthest corner of the map ahead.
const float kFarMargin = 100.0f;

// Whether the material's culling drops a planar face seen from the eye. The face's plane
// distance is a whole number, so an eye on it (d = 0) always sees the face.
bool IsCulledByPlane(const Shader* shader, const Surface& face, const Vec3& eye) {
  if (shader == nullptr) return false;
  const float d = DotProduct(&face.planeNormal, &eye) - static_cast<float>(face.planeDist);
  return (shader->cull == CULL_FRONT && d > 0.0f) || (shader->cull == CULL_BACK && d < 0.0f);
}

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
  skyBox.box.SetAround(eye, leafBounds.MaxAxisDistance(eye));
  Vec3 corner;
  skyBox.box.GetPositiveCorner(camera.forward, corner);
  camera.farDist = DotProduct(&camera.forward, &corner) - camera.forwardDist + kFarMargin;
  skyBox.SetOrigin(&eye);
  NextFrameCount();
  RecursiveWorldNode(0, kAllPlanes);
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
    if (face == nullptr || face->visFrame == frameCount) continue;
    switch (face->type) {
      case SURF_PLANAR:
        // Sky faces go to the sky box instead of being drawn, once for each leaf that lists them.
        if (drawSky && face->shaderNum == skyShaderRef) {
          skyBox.AddSurface(face);
          continue;
        }
        face->visFrame = frameCount;
        break;
      case SURF_PATCH:
        if (!frustum.CullBoxFlags(&face->bounds, planeMask)) break;
        static_cast<BezierPatch*>(face)->UpdateForView(&frustum, planeMask);
        face->visFrame = frameCount;
        break;
      case SURF_MESH:
        if (frustum.CullBoxFlags(&face->bounds, planeMask)) face->visFrame = frameCount;
        break;
      default:
        break;
    }
  }
}

void BSP::DrawSurfaces() {
  shaderChanges = 0;
  if (!initialised) return;
  if (r_showsky.intValue != 0) skyBox.Draw();
  DrawModelSurfaces(0);
}

void BSP::DrawModelSurfaces(int model) {
  if (!initialised || render == nullptr || model < 0 || model >= GetModelCount()) return;
  const bool isWorld = model == 0;
  // The world's marks and its plane culling belong to a frame's view.
  if (isWorld && viewStack == nullptr) return;
  const Vec3* eye = isWorld ? &viewStack->cameras[0].origin : nullptr;
  int32_t lastShader = -1;
  int32_t lastLightmap = -1;
  int32_t lastFog = -1;
  const BspModel& drawn = models[static_cast<size_t>(model)];
  for (int32_t j = 0; j < drawn.numFaces; ++j) {
    const FaceRef& ref = drawn.faces[j];
    const Surface* face = ref.surface;
    if (face == nullptr || (isWorld && face->visFrame != frameCount)) continue;
    if (face->shaderNum != lastShader || face->lightmapNum != lastLightmap || face->fogNum != lastFog) {
      // The renderer takes the area as a flag: whether the face lies in a fog volume.
      render->SetShader(ref.shader, LightmapName(face->lightmapNum), ref.area != nullptr ? 1 : 0);
      lastShader = face->shaderNum;
      lastLightmap = face->lightmapNum;
      lastFog = face->fogNum;
      ++shaderChanges;
    }
    DrawFace(ref, eye);
  }
}

// Inline models (no eye) are drawn without plane culling.
void BSP::DrawFace(const FaceRef& ref, const Vec3* eye) {
  Surface* face = ref.surface;
  switch (face->type) {
    case SURF_PLANAR:
      if (eye != nullptr && IsCulledByPlane(ref.shader, *face, *eye)) return;
      render->DrawSurface(face);
      return;
    case SURF_PATCH:
      static_cast<BezierPatch*>(face)->Draw();
      return;
    case SURF_MESH:
      render->DrawSurface(face);
      return;
    default:
      return;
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
