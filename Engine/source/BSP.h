#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Common/Box3.h"
#include "Common/Plane.h"
#include "Common/Shader.h"
#include "Common/Surface.h"
#include "Common/TesIRender.h"
#include "Common/Vec3.h"
#include "Engine/include/Entities.h"
#include "Engine/source/BSPFile.h"
#include "Engine/source/FaceBatches.h"
#include "Engine/source/LODGroupList.h"
#include "Engine/source/SkyBox.h"

class Variable;
class ViewStack;
struct Shader;
struct TraceResult;

// A material named by the map, with what its faces tell about it.
struct ShaderRef {
  char name[BSP_NAME_SIZE];
  int32_t handle;  // the shader manager's slot, -1 for none
  int32_t surfaceFlags;
  int32_t contents;
  int32_t type;  // 1 at first, then the kind of the last face that uses it
  int32_t useCount;
};

struct Node {
  Node* parent;  // null for the root
  int32_t visFrame;
  Plane* plane;
  int32_t children[2];  // >= 0 a node, < 0 the leaf -1 - child
  int32_t box[6];       // mins then maxs
};

struct Leaf {
  Node* parent;
  int32_t visFrame;
  int32_t cluster;  // -1 for none
  int32_t area;
  int32_t box[6];
  Surface** faces;  // entries of the leaf-face array; null entries are faces not loaded
  int32_t numFaces;
  int32_t* brushes;  // entries of the leaf-brush array
  int32_t numBrushes;
};

// A fog volume: the box of its brush and its material's fog.
struct Area {
  Box3 bounds;
  int32_t shader;  // the shader manager's slot, -1 for none
  uint8_t color[4];
  float distance;
  TexDesc* ramp;
};

struct FaceRef {
  Shader* shader;  // bound by InitWorld; null without a surface or without a material
  Area* area;
  Surface* surface;  // null for a face of a kind that is not loaded
  // Drawing order: sort, lightmap + 1, shader reference and area + 1, 16 bits each.
  uint64_t sortKey;
};

struct BspModel {
  Box3 bounds;
  Vec3 origin;  // stored by SetBspModelOrigin; nothing applies it
  int32_t firstFace;
  int32_t numFaces;
  int32_t firstBrush;
  int32_t numBrushes;
  FaceRef* faces;
};

struct BrushSide {
  Plane* plane;
  int32_t shaderNum;
};

// A convex volume: the space behind every one of its sides.
struct Brush {
  uint32_t checkCount;  // the query that tested it last
  BrushSide* sides;
  int32_t numSides;
  int32_t shaderNum;
};

// The loaded map: its tree, brushes, faces, lightmaps, visibility, fog volumes and entity
// text. One global object of the program, which the engine uses and does not own.
//
// Empty -> loaded (Load: surfaces built, materials referenced by handle) -> initialised
// (InitWorld: faces bound to materials; drawable and traceable) -> empty (Free). Every file is
// checked whole before anything of it is built (BspFile), so the code that walks the world
// relies on the indices being in range and the tree being a tree.
class BSP {
 public:
  BSP();
  ~BSP();

  // Loads "maps/" + name + ".bsp", freeing the map before; false, after a "*** " line, when
  // the file is missing or not a valid map, and then nothing of it is held.
  bool Load(const char* name);
  // Binds the faces to their materials once the materials exist; nothing without a map or
  // when the map is initialised already.
  void InitWorld();
  // Releases whatever is held, materials and textures included; nothing when nothing is.
  void Free();
  void Report() const;

  bool IsLoaded() const { return loaded; }
  bool IsInitialised() const { return initialised; }
  int GetModelCount() const { return static_cast<int>(models.size()); }
  // Model i, 0 <= i < GetModelCount().
  BspModel* GetModel(int i) { return &models[static_cast<size_t>(i)]; }
  // The bounds of a model; the empty box when no map is initialised or no model has the number.
  void GetModelBounds(int model, Box3* out) const;
  // Stores the origin of an inline model (1 and above); nothing reads it.
  void SetBspModelOrigin(int model, const Vec3* origin);

  // The frame's visibility pass from the stack's first camera: marks the faces to draw and
  // sets the camera's far distance; nothing until the map is initialised.
  void MarkVisible(ViewStack* stack);
  // The sky and the marked faces of the world, once the renderer's 3-D view is set.
  void DrawSurfaces();
  // The faces of a model in their sort order: the world (0) its marked faces, an inline model
  // all of its faces; nothing without a marked frame (world) or for a number of no model.
  void DrawModelSurfaces(int model);
  // Whether the box overlaps the leaves and is not outside the view; false before a frame.
  bool IsBoxVisible(const Box3* box);
  // The leaf the point lies in, walking down from node.
  int PointInLeaf(const Vec3* point, int node) const;
  // Marks the leaves a cluster can see (-1: every leaf) and their nodes.
  void MarkLeaves(int cluster);
  // Marks the faces of the visible leaves under a node (a leaf when < 0) whose boxes the view
  // can see, testing the frustum planes of planeMask; needs a marked frame.
  void RecursiveWorldNode(int index, int planeMask);

  // Sweeps box from start to end against the brushes whose contents share a bit with mask:
  // model 0 the world with its patches, an inline model its own brushes only.
  void Trace(TraceResult* out, const Vec3* start, const Vec3* end, const Box3* box, int mask, int model);
  void TracePoint(TraceResult* out, const Vec3* start, const Vec3* end, int mask, int model);
  // Contents of the first brush of the point's leaf that holds the point; 0 for none.
  int PointContents(const Vec3* point, int node);
  // Sweeps box from start to out's endpos against the box target; writes fraction, endpos and
  // the plane normal of the face hit and returns true, or leaves out alone.
  static bool TraceBoxAgainstBox(const Box3* target, const Box3* box, const Vec3* start, TraceResult* out);

  Entities* GetEntities() { return &entities; }
  // Material changes of the last drawing of the world.
  int GetShaderChanges() const { return shaderChanges; }

  // Colours of every vertex times 2 (mode 1) or 4 (mode 2), brought back into range as a
  // whole so that their hue stays; other modes change nothing.
  void ScaleVertexColors(int mode);

  BSP(const BSP&) = delete;
  BSP& operator=(const BSP&) = delete;

  // The map as loaded; the world's code and its tests read these.
  char path[64];
  std::vector<ShaderRef> shaderRefs;
  std::vector<Plane> planes;
  std::vector<Node> nodes;
  std::vector<Leaf> leafs;
  std::vector<Surface*> leafFaces;
  std::vector<int32_t> leafBrushes;
  std::vector<BspModel> models;
  std::vector<FaceRef> faceRefs;  // every model's faces, model after model
  // By shader reference: a copy of its material with the reference's own surface flags, for
  // the references whose flags the material does not have; else null. A name the map lists
  // more than once shares one material, which keeps the flags of its first listing, but each
  // face is drawn by the flags of its own listing: a no-draw face is left out, a drawn one
  // drawn.
  std::vector<std::unique_ptr<Shader>> flaggedMaterials;
  std::vector<Brush> brushes;
  std::vector<BrushSide> brushSides;
  std::vector<Vertex> vertices;
  std::vector<int32_t> elements;
  std::vector<Area> areas;
  std::vector<TexDesc> lightmaps;
  std::vector<uint8_t> visibility;  // the visibility lump; empty without visibility
  int32_t numClusters;
  int32_t bytesPerCluster;
  TexDesc ramp;
  int32_t numPlanarFaces;
  int32_t numMeshes;
  int32_t numPatches;
  bool noVis;
  bool noLightmaps;

  // Visibility and drawing state.
  ViewStack* viewStack;
  int32_t lastCluster;
  int32_t visCount;
  int32_t frameCount;
  Box3 leafBounds;
  int32_t skyShaderRef;  // the map's first sky material, -1 without one
  // The map's sky materials in the order their first faces are drawn, and per shader reference
  // its place among them (-1: not a sky). A frame's sky box takes the first of those it sees.
  std::vector<Shader*> skies;
  std::vector<int32_t> skyOfRef;
  int32_t frameSky;
  int32_t shaderChanges;
  // The world's faces by runs of one material, built at the first frame of a map.
  FaceBatches worldBatches;
  SkyBox skyBox;
  LODGroupList lodGroups;  // of the loaded map's patches

  // The stamp of the running trace or point query.
  uint32_t checkCount;

 private:
  struct TraceWork;

  void BuildWorld(const BspFile& file);
  void BuildShaders(const BspFile& file);
  void BuildPlanes(const BspFile& file);
  void BuildNodes(const BspFile& file);
  void BuildModels(const BspFile& file);
  void BuildFaces(const BspFile& file);
  Surface* BuildFace(const BspFace& face);
  void BuildLeafFaces(const BspFile& file);
  void BuildLeafs(const BspFile& file);
  void LinkParents();
  void BuildBrushes(const BspFile& file);
  void BuildLightmaps(const BspFile& file);
  void BuildVisibility(const BspFile& file);
  void BuildAreas(const BspFile& file);
  void LoadShaderHandles();
  void BindFaces();
  void BindAreas();
  void FindSky();
  void ReleaseMaterials();
  void DestroySurfaces();
  void DeleteTextures();
  void AreaBoundsFromBrush(const Brush& brush, Box3* out) const;

  uint32_t NextCheck();
  void TraceNode(TraceWork& work, int index);
  void TraceLeaf(TraceWork& work, const Leaf& leaf);
  bool TraceBrush(TraceWork& work, const Brush& brush);
  bool PointInBrush(const Vec3* point, const Brush& brush) const;

  void MarkLeafFaces(const Leaf& leaf, int planeMask);
  // Hands a sky face to the sky box; true unless the face is no sky face of the map.
  bool AddSkyFace(Surface* face);
  // The stamps move on; when one would pass the int32 range, what carries it starts again.
  void NextVisCount();
  void NextFrameCount();
  void DrawWorldFaces(bool withSky);
  void DrawModelFaces(const BspModel& model);
  void SelectMaterial(const FaceRef& ref);
  // The material to draw a face of the shader reference with.
  Shader* DrawnMaterial(Shader* shared, int32_t shaderNum);
  int LightmapName(int32_t lightmapNum) const;

  bool loaded;
  bool initialised;
  Entities entities;
};

extern BSP world;

// Nonzero: the sky faces are drawn by the sky box; 0: as ordinary faces.
extern Variable r_showsky;
