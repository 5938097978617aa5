/*
 * Turns a map file into the world that drawing and tracing walk, then tears it down again. Load
 * frees the old map, has BspFile check the new one, and copies the records into arrays whose
 * entries point into one another, so those arrays must not be resized until Free clears them.
 * InitWorld is a second step after Load: it attaches materials to faces and fog areas, sorts the
 * faces, finds the skies and brightens the vertex colours, once for each load. A missing engine or
 * renderer is tolerated: handles become -1 and uploads are skipped.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Common/MathUtil.h"
#include "Common/Report.h"
#include "Common/Shader.h"
#include "Common/StrUtil.h"
#include "Common/TesIEngine.h"
#include "Common/TesIFileSystem.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesIRender.h"
#include "Common/TesIVarSystem.h"
#include "Common/TraceResult.h"
#include "Common/Variable.h"
#include "Engine/include/Tex.h"
#include "Engine/source/BSP.h"
#include "Engine/source/BezierPatch.h"
#include "Kernel/include/Modules.h"

namespace {

const int kLightmapFlags = TEXFLAG_NOMIPMAPS | TEXFLAG_NOPICMIP | TEXFLAG_CLAMP | 0x10;
const int kRampFlags = TEXFLAG_NOMIPMAPS | TEXFLAG_NOPICMIP | TEXFLAG_CLAMP;
const int kRampSize = 256;
const int kAreaShaderType = 3;

// Truncation toward zero that stays defined for values no int32 holds.
int32_t TruncateToInt(float value) {
  // Written as a negated comparison so that NaN, which fails every ordering test, lands here too
  // and becomes 0. The cast below is undefined outside the int32 range, so both ends are clamped
  // first.
  if (!(value > -2147483648.0f)) return value != value ? 0 : INT32_MIN;
  if (value >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(value);
}

Vec3 MakeVec3(const float* v) { return Vec3{v[0], v[1], v[2]}; }

// Clamps to the 16 bits a key field has, so a large value cannot spill into the field above it: -3
// gives 0 and 70000 gives 65535.
uint64_t SortField(int64_t value) { return static_cast<uint64_t>(std::clamp<int64_t>(value, 0, 0xFFFF)); }

// Packs four 16-bit fields, the most significant first: sort, lightmap, shader, fog. Lightmap and
// fog are moved up by one so that -1 (none) becomes 0 and sorts first; the sum is done in 64 bits
// and cannot overflow. Sort 3, lightmap -1, shader 5 and fog -1 give 0x0003000000050000.
uint64_t FaceSortKey(int32_t sort, int32_t lightmapNum, int32_t shaderNum, int32_t fogNum) {
  return SortField(sort) << 48 | SortField(int64_t{lightmapNum} + 1) << 32 | SortField(shaderNum) << 16 |
         SortField(int64_t{fogNum} + 1);
}

// The -1 returned without an engine is the "no material" handle that MaterialOf maps to null and
// ReleaseMaterials skips.
int LoadMaterial(const char* name, int surfaceFlags, int type) {
  return engine != nullptr ? engine->LoadShader(name, surfaceFlags, type) : -1;
}

Shader* MaterialOf(int32_t handle) {
  return handle >= 0 && engine != nullptr ? engine->GetShader(handle) : nullptr;
}

void Upload(TexDesc* texture, int flags) {
  if (render != nullptr) render->UploadTexture(texture, flags);
}

void DeleteTexture(TexDesc* texture) {
  if (render != nullptr && texture->glName != 0) render->DeleteTexture(texture);
}

}  // namespace

// Drawn (nonzero) or drawn as ordinary faces (0): the sky box on the map's sky faces.
Variable r_showsky("r_showsky", 1, 0, true);

BSP world;

BSP::BSP()
    : numClusters(0),
      bytesPerCluster(0),
      ramp(),
      numPlanarFaces(0),
      numMeshes(0),
      numPatches(0),
      noVis(false),
      noLightmaps(false),
      viewStack(nullptr),
      lastCluster(-1),
      visCount(0),
      frameCount(0),
      skyShaderRef(-1),
      frameSky(-1),
      shaderChanges(0),
      checkCount(0),
      loaded(false),
      initialised(false) {
  FormatText(path, sizeof path, "noname");
  leafBounds.Clear();
}

BSP::~BSP() { Free(); }

// The old map goes first, so a failed load leaves an empty world, not the previous one. A path
// length of zero or less, or one that does not fit the buffer, skips the open and ends in the same
// error as a missing file.
bool BSP::Load(const char* name) {
  Free();
  if (name == nullptr) name = "";
  const int length = FormatText(path, sizeof path, "maps/%s.bsp", name);
  FileData* file = nullptr;
  if (length > 0 && length < static_cast<int>(sizeof path) && fsys != nullptr) file = fsys->OpenFile(path, true);
  if (file == nullptr) {
    ReportError("*** %s is not a valid map name\n", name);
    return false;
  }
  // The parsed entity text, lightmaps and visibility are pointers into the file's bytes, so the
  // file must stay open until BuildWorld has copied or uploaded them.
  BspFile parsed;
  if (const char* why = parsed.Read(file->data, file->size)) {
    ReportError("*** %s is not a valid map. (%s)\n", name, why);
    fsys->CloseFile(file);
    return false;
  }
  ReportError("--- Loading bsp %s\n", name);
  entities.Parse(parsed.entityText, parsed.entityLength);
  BuildWorld(parsed);
  // A frame count of 0 also tells the first MarkVisible to build the world's batches, which by
  // then can use the order that InitWorld sorted the faces into.
  visCount = frameCount = 0;
  checkCount = 0;
  Report();
  fsys->CloseFile(file);
  loaded = true;
  return true;
}

// The order matters. Planes come before the nodes and brush sides that point at them, vertices and
// elements before faces, faces before leaf faces, leaf faces and leaf brushes before leafs, and
// brushes before the areas that take their bounds from them. Shader handles come last because
// BuildFace decides the type each shader is loaded with.
void BSP::BuildWorld(const BspFile& file) {
  BuildShaders(file);
  BuildPlanes(file);
  BuildNodes(file);
  BuildModels(file);
  vertices = file.vertices;
  elements = file.elements;
  BuildFaces(file);
  BuildLeafFaces(file);
  leafBrushes = file.leafBrushes;
  BuildLeafs(file);
  BuildBrushes(file);
  BuildLightmaps(file);
  BuildVisibility(file);
  BuildAreas(file);
  LoadShaderHandles();
}

void BSP::BuildShaders(const BspFile& file) {
  shaderRefs.resize(file.shaders.size());
  for (size_t i = 0; i < shaderRefs.size(); ++i) {
    ShaderRef& ref = shaderRefs[i];
    memcpy(ref.name, file.shaders[i].name, sizeof ref.name);
    ref.handle = -1;
    ref.surfaceFlags = file.shaders[i].surfaceFlags;
    ref.contents = file.shaders[i].contents;
    // Kept only by shaders that no loaded face uses. BuildFace overwrites it with the face's type,
    // the last face built winning, and LoadShaderHandles passes it to the engine.
    ref.type = 1;
    ref.useCount = 0;
  }
}

void BSP::BuildPlanes(const BspFile& file) {
  planes.resize(file.planes.size());
  for (size_t i = 0; i < planes.size(); ++i) {
    Plane& plane = planes[i];
    plane.normal = MakeVec3(file.planes[i].normal);
    plane.dist = file.planes[i].dist;
    plane.type = static_cast<uint8_t>(PlaneTypeForNormal(&plane.normal));
    plane.signbits = 0;
    // Bit k is set when component k is negative: a normal of (0, -0.6, -0.8) gives 6.
    for (int k = 0; k < 3; ++k)
      if (plane.normal[k] < 0.0f) plane.signbits |= static_cast<uint8_t>(1 << k);
  }
}

void BSP::BuildNodes(const BspFile& file) {
  nodes.resize(file.nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const BspNode& record = file.nodes[i];
    Node& node = nodes[i];
    node.parent = nullptr;
    node.visFrame = 0;
    node.plane = &planes[static_cast<size_t>(record.plane)];
    memcpy(node.children, record.children, sizeof node.children);
    memcpy(node.box, record.box, sizeof node.box);
  }
}

// Gives each model its own slice of one faceRefs array, sized beforehand so that the slice
// pointers hold. Slices are packed in model order, whatever firstFace says: models of 10 and 4
// faces take entries 0 to 9 and 10 to 13. A file face listed by two models therefore gets two
// entries, each owning a separate surface.
void BSP::BuildModels(const BspFile& file) {
  models.resize(file.models.size());
  size_t faceCount = 0;
  for (const BspModelRecord& record : file.models) faceCount += static_cast<size_t>(record.numFaces);
  faceRefs.assign(faceCount, FaceRef{nullptr, nullptr, nullptr, 0});
  size_t first = 0;
  for (size_t i = 0; i < models.size(); ++i) {
    const BspModelRecord& record = file.models[i];
    BspModel& model = models[i];
    model.bounds.min = MakeVec3(record.box);
    model.bounds.max = MakeVec3(record.box + 3);
    model.origin = Vec3{0.0f, 0.0f, 0.0f};
    model.firstFace = record.firstFace;
    model.numFaces = record.numFaces;
    model.firstBrush = record.firstBrush;
    model.numBrushes = record.numBrushes;
    model.faces = faceRefs.data() + first;
    first += static_cast<size_t>(record.numFaces);
  }
}

void BSP::BuildFaces(const BspFile& file) {
  std::vector<BezierPatch*> patches;
  for (BspModel& model : models) {
    for (int32_t j = 0; j < model.numFaces; ++j) {
      const BspFace& face = file.faces[static_cast<size_t>(model.firstFace + j)];
      Surface* surface = BuildFace(face);
      model.faces[j].surface = surface;
      if (surface != nullptr && surface->type == SURF_PATCH) patches.push_back(static_cast<BezierPatch*>(surface));
    }
  }
  // Tessellation waits for a second pass so that every patch of the map has joined the LOD groups,
  // and the levels have been updated, before any patch is turned into triangles.
  lodGroups.UpdateLevels();
  for (BezierPatch* patch : patches) {
    const int32_t contents = shaderRefs[static_cast<size_t>(patch->shaderNum)].contents;
    patch->Tessellate((contents & TES_CONT_NOHULLS) == 0);
  }
}

// Makes the surface for one file face, or returns null for a kind that is not loaded; the caller's
// FaceRef then owns it. Its vertex and index pointers refer to the world's shared arrays, not to
// copies.
Surface* BSP::BuildFace(const BspFace& face) {
  Surface* surface = nullptr;
  switch (face.type) {
    case BSP_FACE_PLANAR:
      surface = new Surface;
      surface->type = SURF_PLANAR;
      surface->storage = SURF_STATIC;
      surface->planeNormal = MakeVec3(face.lightmapVecs[2]);
      ++numPlanarFaces;
      break;
    case BSP_FACE_MESH:
      surface = new Surface;
      surface->type = SURF_MESH;
      surface->storage = SURF_STATIC;
      ++numMeshes;
      break;
    case BSP_FACE_PATCH:
      surface = new BezierPatch(face);
      ++numPatches;
      break;
    default:
      return nullptr;
  }
  surface->verts = vertices.data() + face.firstVert;
  surface->numVerts = face.numVerts;
  surface->indexes = elements.data() + face.firstIndex;
  surface->numIndexes = face.numIndexes;
  surface->shaderNum = face.shaderNum;
  // Folding all negative numbers into -1 gives faces without a lightmap one common value, so
  // sorting and the material comparisons in DrawModelFaces treat them alike.
  surface->lightmapNum = face.lightmapNum < 0 ? -1 : face.lightmapNum;
  surface->fogNum = face.fogNum;
  if (surface->type == SURF_PLANAR) {
    // The plane passes through the face's vertices. The lightmap origin is no point of it on
    // faces without a lightmap (the file leaves it at 0) nor on many that share a lightmap.
    const Vec3 onPlane = face.numVerts > 0 ? MakeVec3(surface->verts[0].xyz) : MakeVec3(face.lightmapOrigin);
    // Stored as a whole number, cut toward zero: 63.9 becomes 63 and -63.9 becomes -63.
    // IsCulledByPlane measures the eye against this value.
    surface->planeDist = TruncateToInt(DotProduct(&onPlane, &surface->planeNormal));
  }
  ShaderRef& ref = shaderRefs[static_cast<size_t>(face.shaderNum)];
  ref.type = face.type;
  ++ref.useCount;
  if (surface->type == SURF_MESH || surface->type == SURF_PLANAR) {
    surface->bounds.Clear();
    for (int32_t i = 0; i < surface->numVerts; ++i) surface->bounds.AddPoint(MakeVec3(surface->verts[i].xyz));
  } else if (surface->type == SURF_PATCH) {
    BezierPatch* patch = static_cast<BezierPatch*>(surface);
    patch->PrepareLevels();
    lodGroups.Build(patch);
  }
  return surface;
}

void BSP::BuildLeafFaces(const BspFile& file) {
  leafFaces.resize(file.leafFaces.size());
  const BspModel& world = models[0];
  for (size_t i = 0; i < leafFaces.size(); ++i) {
    const int32_t face = file.leafFaces[i];
    // The file's number is used directly as an index into the world model's slice, which is right
    // only while that slice is in file order. This has to run before BindFaces sorts it; the
    // surface pointers stored here survive the sort, since only the FaceRefs move.
    leafFaces[i] = face < world.numFaces ? world.faces[face].surface : nullptr;
  }
}

void BSP::BuildLeafs(const BspFile& file) {
  leafs.resize(file.leafs.size());
  for (size_t i = 0; i < leafs.size(); ++i) {
    const BspLeaf& record = file.leafs[i];
    Leaf& leaf = leafs[i];
    leaf.parent = nullptr;
    leaf.visFrame = 0;
    leaf.cluster = record.cluster;
    leaf.area = record.area;
    memcpy(leaf.box, record.box, sizeof leaf.box);
    leaf.faces = leafFaces.data() + record.firstLeafFace;
    leaf.numFaces = record.numLeafFaces;
    leaf.brushes = leafBrushes.data() + record.firstLeafBrush;
    leaf.numBrushes = record.numLeafBrushes;
  }
  LinkParents();
}

// Walks the tree from node 0 with an explicit stack instead of recursion. A negative child is a
// leaf, so -1 is leaf 0 and -5 is leaf 4. The loop ends because the checked tree reaches no node
// twice. The root, and leaves outside the tree, keep a null parent.
void BSP::LinkParents() {
  std::vector<int32_t> pending{0};
  while (!pending.empty()) {
    Node& node = nodes[static_cast<size_t>(pending.back())];
    pending.pop_back();
    for (int32_t child : node.children) {
      if (child >= 0) {
        nodes[static_cast<size_t>(child)].parent = &node;
        pending.push_back(child);
      } else {
        leafs[static_cast<size_t>(-1 - child)].parent = &node;
      }
    }
  }
}

void BSP::BuildBrushes(const BspFile& file) {
  brushSides.resize(file.brushSides.size());
  for (size_t i = 0; i < brushSides.size(); ++i) {
    brushSides[i].plane = &planes[static_cast<size_t>(file.brushSides[i].plane)];
    brushSides[i].shaderNum = file.brushSides[i].shader;
  }
  brushes.resize(file.brushes.size());
  for (size_t i = 0; i < brushes.size(); ++i) {
    brushes[i].checkCount = 0;
    brushes[i].sides = brushSides.data() + file.brushes[i].firstSide;
    brushes[i].numSides = file.brushes[i].numSides;
    brushes[i].shaderNum = file.brushes[i].shader;
  }
}

void BSP::BuildLightmaps(const BspFile& file) {
  noLightmaps = file.numLightmaps == 0;
  lightmaps.assign(static_cast<size_t>(file.numLightmaps), TexDesc{});
  // One scratch image serves all lightmaps, because the file's bytes are read-only and the
  // normalising step needs pixels it may change. Each descriptor's pixel pointer is cleared after
  // its upload, as the next image overwrites the buffer and the return frees it.
  std::vector<uint8_t> pixels(BSP_LIGHTMAP_BYTES);
  for (size_t i = 0; i < lightmaps.size(); ++i) {
    TexDesc& lightmap = lightmaps[i];
    memcpy(pixels.data(), file.lightmaps + i * BSP_LIGHTMAP_BYTES, BSP_LIGHTMAP_BYTES);
    lightmap.pixels = pixels.data();
    lightmap.width = lightmap.height = BSP_LIGHTMAP_SIZE;
    lightmap.bytesPerPixel = 3;
    ColorNormalize(&lightmap, 2.0f);
    Upload(&lightmap, kLightmapFlags);
    lightmap.pixels = nullptr;
  }
}

void BSP::BuildVisibility(const BspFile& file) {
  // Without visibility data MarkVisible uses cluster -1 for every eye position instead of looking
  // up the leaf.
  noVis = file.visibility == nullptr;
  visibility.assign(file.visibility, file.visibility + file.visibilitySize);
  numClusters = file.numClusters;
  bytesPerCluster = file.bytesPerCluster;
}

// Uploads a 256 by 1 ramp whose texel i holds the value i, then points every area at that single
// descriptor. Colour and distance stay zero until BindAreas reads them from the material.
void BSP::BuildAreas(const BspFile& file) {
  std::vector<uint8_t> pixels(kRampSize);
  for (int i = 0; i < kRampSize; ++i) pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  ramp = TexDesc{0, pixels.data(), kRampSize, 1, 1};
  Upload(&ramp, kRampFlags);
  ramp.pixels = nullptr;
  areas.resize(file.areas.size());
  for (size_t i = 0; i < areas.size(); ++i) {
    Area& area = areas[i];
    area.shader = LoadMaterial(file.areas[i].shader, 0, kAreaShaderType);
    AreaBoundsFromBrush(brushes[static_cast<size_t>(file.areas[i].brush)], &area.bounds);
    memset(area.color, 0, sizeof area.color);
    area.distance = 0.0f;
    area.ramp = &ramp;
  }
}

void BSP::LoadShaderHandles() {
  for (ShaderRef& ref : shaderRefs) ref.handle = LoadMaterial(ref.name, ref.surfaceFlags, ref.type);
}

void BSP::Report() const {
  const int faces = numPlanarFaces + numMeshes + numPatches;
  ReportError("--- BSP Report:\n");
  ReportError("---  num lightmaps = %d\n", static_cast<int>(lightmaps.size()));
  ReportError("---  num shaders = %d\n", static_cast<int>(shaderRefs.size()));
  ReportError("---  num planes = %d\n", static_cast<int>(planes.size()));
  ReportError("---  num nodes = %d\n", static_cast<int>(nodes.size()));
  ReportError("---  num leafs = %d\n", static_cast<int>(leafs.size()));
  ReportError("---  num leaf faces = %d\n", static_cast<int>(leafFaces.size()));
  ReportError("---  num models = %d\n", static_cast<int>(models.size()));
  ReportError("---  num verts = %d\n", static_cast<int>(vertices.size()));
  ReportError("---  num elems = %d\n", static_cast<int>(elements.size()));
  ReportError("---  num areas = %d\n", static_cast<int>(areas.size()));
  ReportError("---  num faces = %d\n", faces);
  ReportError("---    num planarfaces = %d\n", numPlanarFaces);
  ReportError("---    num meshes = %d\n", numMeshes);
  ReportError("---    num quilts = %d\n", numPatches);
  ReportError("---      num patches = %d\n", patchCount);
  ReportError("---      num hulls = %d\n", hullCount);
  ReportError("---        num hull sides = %d\n", hullSideCount);
  ReportError("---        num hull planes = %d\n", hullPlaneCount);
  ReportError("---      num LOD groups = %d\n", lodGroups.GetCount());
  ReportError("---  num brushes = %d\n", static_cast<int>(brushes.size()));
  ReportError("---  num brush sides = %d\n", static_cast<int>(brushSides.size()));
  ReportError("---  num leaf brushes = %d\n", static_cast<int>(leafBrushes.size()));
}

// Does nothing before a successful Load or on a second call. The guard matters because
// ScaleVertexColors changes the colours in place, and a second run would brighten them again.
// BindFaces must precede FindSky, which reads the bound materials in sorted order. The variable
// outlives any map, so it is registered once for the whole process.
void BSP::InitWorld() {
  if (!loaded || initialised) return;
  static bool registered = false;
  if (!registered && vars != nullptr) {
    vars->Register(&r_showsky);
    registered = true;
  }
  BindFaces();
  BindAreas();
  FindSky();
  ScaleVertexColors(1);
  lastCluster = -1;
  // These marks match the lastCluster set above: MarkVisible marks again only when the cluster
  // changes, so a first view in cluster -1 relies on them.
  MarkLeaves(-1);
  initialised = true;
}

void BSP::BindFaces() {
  // Clearing first drops the material copies that DrawnMaterial made; the resize leaves one empty
  // slot for each shader reference.
  flaggedMaterials.clear();
  flaggedMaterials.resize(shaderRefs.size());
  for (BspModel& model : models) {
    for (int32_t j = 0; j < model.numFaces; ++j) {
      FaceRef& ref = model.faces[j];
      Surface* s = ref.surface;
      if (s == nullptr) {
        ref.shader = nullptr;
        ref.sortKey = 0;
        continue;
      }
      const int32_t handle = shaderRefs[static_cast<size_t>(s->shaderNum)].handle;
      ref.shader = MaterialOf(handle);
      // A face without a material (handle -1) keeps a null shader, which drawing skips.
      if (handle >= 0) TES_ASSERT_AT(ref.shader != nullptr, "s!=NULL", __FILE__, __LINE__);
      ref.area = s->fogNum == -1 ? nullptr : &areas[static_cast<size_t>(s->fogNum)];
      ref.sortKey = FaceSortKey(ref.shader != nullptr ? ref.shader->sort : 0, s->lightmapNum, s->shaderNum, s->fogNum);
      if (noLightmaps) s->lightmapNum = -1;
    }
    // Each model is sorted within its own slice, so model.faces and numFaces stay correct. Being
    // stable, the sort keeps faces with equal keys in file order. Faces that were not loaded have
    // key 0 and come to the front.
    std::stable_sort(model.faces, model.faces + model.numFaces,
                     [](const FaceRef& a, const FaceRef& b) { return a.sortKey < b.sortKey; });
  }
}

void BSP::BindAreas() {
  for (Area& area : areas) {
    const Shader* shader = MaterialOf(area.shader);
    // An area without a material keeps the zero colour and distance from BuildAreas.
    if (shader == nullptr) continue;
    memcpy(area.color, shader->fogColor, sizeof area.color);
    area.distance = shader->fogDistance;
  }
}

// The sky box starts with the first sky material; a map may hold more than one, each over a
// part of it, and the faces of every one of them are sky.
void BSP::FindSky() {
  skyShaderRef = -1;
  skies.clear();
  skyOfRef.assign(shaderRefs.size(), -1);
  frameSky = -1;
  const BspModel& model = models[0];
  for (int32_t j = 0; j < model.numFaces; ++j) {
    const FaceRef& ref = model.faces[j];
    if (ref.shader == nullptr || ref.surface == nullptr || (ref.shader->surfaceFlags & SURFFLAG_SKY) == 0) continue;
    // Maps a shader number to its place in skies, numbered in the order the sorted faces meet
    // them. If shader 7 is met before shader 2, skyOfRef[7] is 0 and skyOfRef[2] is 1. AddSkyFace
    // uses the lowest number seen in a frame to choose the sky.
    int32_t& sky = skyOfRef[static_cast<size_t>(ref.surface->shaderNum)];
    if (sky != -1) continue;
    if (skies.empty()) skyShaderRef = ref.surface->shaderNum;
    sky = static_cast<int32_t>(skies.size());
    skies.push_back(ref.shader);
  }
  if (!skies.empty()) skyBox.SetShader(skies.front());
}

// Multiplies the colours by 2 (mode 1) or 4 (mode 2); other modes leave them alone. If a channel
// would pass full brightness, all three are scaled down by the brightest, which keeps their
// proportions and fits them in a byte: 150, 50, 30 doubles to 300, 100, 60 and ends near 255, 85,
// 51. The fourth byte is not touched.
void BSP::ScaleVertexColors(int mode) {
  float factor;
  if (mode == 1) {
    factor = 2.0f;
  } else if (mode == 2) {
    factor = 4.0f;
  } else {
    return;
  }
  for (Vertex& vertex : vertices) {
    float c[3];
    float s = 1.0f;
    for (int k = 0; k < 3; ++k) {
      c[k] = vertex.rgba[k] * factor / 255.0f;
      if (c[k] > 1.0f) s = std::min(s, 1.0f / c[k]);
    }
    s *= 255.0f;
    for (int k = 0; k < 3; ++k) vertex.rgba[k] = static_cast<uint8_t>(FloatToInt(c[k] * s));
  }
}

// Returns to the empty state, and is harmless when already there. Materials, surfaces and textures
// are released before the arrays that hold their handles and pointers are cleared; clearing first
// would leak them. The path is left as it was.
void BSP::Free() {
  ReleaseMaterials();
  DestroySurfaces();
  worldBatches.Clear();
  lodGroups.Clear();
  ResetPatchHulls();
  skyBox.SetShader(nullptr);
  flaggedMaterials.clear();
  numPlanarFaces = numMeshes = numPatches = 0;
  viewStack = nullptr;
  lastCluster = -1;
  skyShaderRef = -1;
  skies.clear();
  skyOfRef.clear();
  frameSky = -1;
  visCount = frameCount = 0;
  checkCount = 0;
  shaderChanges = 0;
  DeleteTextures();
  shaderRefs.clear();
  planes.clear();
  nodes.clear();
  leafs.clear();
  leafFaces.clear();
  leafBrushes.clear();
  models.clear();
  faceRefs.clear();
  brushes.clear();
  brushSides.clear();
  vertices.clear();
  elements.clear();
  areas.clear();
  lightmaps.clear();
  visibility.clear();
  numClusters = bytesPerCluster = 0;
  noVis = noLightmaps = false;
  leafBounds.Clear();
  entities.Clear();
  initialised = loaded = false;
}

// Pairs one release with each handle LoadMaterial gave to an area or shader reference. The handles
// are not reset here, so the caller must clear both arrays afterwards, or a second call would
// release them twice.
void BSP::ReleaseMaterials() {
  if (engine == nullptr) return;
  for (Area& area : areas)
    if (area.shader >= 0) engine->ReleaseShader(area.shader);
  for (ShaderRef& ref : shaderRefs)
    if (ref.handle >= 0) engine->ReleaseShader(ref.handle);
}

void BSP::DestroySurfaces() {
  for (FaceRef& ref : faceRefs) {
    // A patch was created as a BezierPatch and is deleted as one, so that its own destructor runs.
    // Null entries fall to the other branch, where delete has no effect.
    if (ref.surface != nullptr && ref.surface->type == SURF_PATCH) {
      delete static_cast<BezierPatch*>(ref.surface);
    } else {
      delete ref.surface;
    }
    ref.surface = nullptr;
  }
}

void BSP::DeleteTextures() {
  DeleteTexture(&ramp);
  // Resetting the descriptor zeroes its texture name, so another Free does not delete the ramp
  // again.
  ramp = TexDesc{};
  for (TexDesc& lightmap : lightmaps) DeleteTexture(&lightmap);
}

// Gives the box as stored in the file, without adding the origin set by SetBspModelOrigin. An
// unknown model or an unloaded map gives a cleared box.
void BSP::GetModelBounds(int model, Box3* out) const {
  if (out == nullptr) return;
  if (!loaded || model < 0 || model >= GetModelCount()) {
    out->Clear();
    return;
  }
  out->Copy(models[static_cast<size_t>(model)].bounds);
}

void BSP::SetBspModelOrigin(int model, const Vec3* origin) {
  // Model 0 is the world itself and is refused, so its origin stays at zero.
  if (!loaded || origin == nullptr || model <= 0 || model >= GetModelCount()) return;
  models[static_cast<size_t>(model)].origin = *origin;
}
