#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Common/Surface.h"

// The map file: a 144-byte header ("ZBSP", version 2, a directory of 17 lumps) and the lumps,
// every number little-endian. BspFile decodes a whole file into plain records and checks it
// once, before anything is built from it. A file it accepts satisfies, for the code that
// walks the loaded world:
// - every plane, node, leaf, brush, side, shader, area, model, face, vertex and element index
//   read from the file lies inside its array, and every first/count pair lies inside too;
// - node 0 exists and the tree below it reaches no node or leaf twice and is at most
//   MAX_TREE_DEPTH nodes deep, so walks from the root end;
// - every element of a planar or mesh face names a vertex of that face, in whole triangles;
// - every patch has odd control-grid sizes up to MAX_PATCH_SIZE that hold its vertices;
// - every brush has a side; every leaf's cluster is -1 or (with visibility) a row of the
//   visibility data, whose rows lie inside its lump and hold a bit per cluster.
// Faces of kinds other than planar, patch and mesh are never loaded and are not checked.
// Leaf faces name faces of the world model (counted from its first face); compilers also
// write leaves for the inline models, outside the tree, whose entries name faces past the
// world model's: such an entry holds no surface.

enum BspLumpNumber {
  LUMP_ENTITIES = 0,
  LUMP_SHADERS = 1,
  LUMP_PLANES = 2,
  LUMP_NODES = 3,
  LUMP_LEAFS = 4,
  LUMP_LEAFFACES = 5,
  LUMP_LEAFBRUSHES = 6,
  LUMP_MODELS = 7,
  LUMP_BRUSHES = 8,
  LUMP_BRUSHSIDES = 9,
  LUMP_VERTICES = 10,
  LUMP_ELEMENTS = 11,
  LUMP_AREAS = 12,
  LUMP_FACES = 13,
  LUMP_LIGHTMAPS = 14,
  LUMP_UNUSED = 15,
  LUMP_VISIBILITY = 16,
  BSP_NUM_LUMPS = 17,
};

constexpr uint32_t BSP_ID = 0x5053425A;  // "ZBSP" read as one little-endian word
constexpr int32_t BSP_VERSION = 2;
constexpr size_t BSP_HEADER_SIZE = 144;
constexpr int BSP_NAME_SIZE = 64;
constexpr int BSP_LIGHTMAP_SIZE = 128;
constexpr size_t BSP_LIGHTMAP_BYTES = BSP_LIGHTMAP_SIZE * BSP_LIGHTMAP_SIZE * 3;

// Element sizes of the lumps, by lump number (0 for the lumps of bytes).
extern const size_t BSP_ELEMENT_SIZE[BSP_NUM_LUMPS];

struct BspLump {
  int32_t offset;
  int32_t length;
};

struct BspShader {
  char name[BSP_NAME_SIZE];  // always terminated
  int32_t surfaceFlags;
  int32_t contents;
};

struct BspPlane {
  float normal[3];
  float dist;
};

struct BspNode {
  int32_t plane;
  int32_t children[2];  // >= 0 a node, < 0 the leaf -1 - child
  int32_t box[6];       // mins then maxs
};

struct BspLeaf {
  int32_t cluster;
  int32_t area;
  int32_t box[6];
  int32_t firstLeafFace;
  int32_t numLeafFaces;
  int32_t firstLeafBrush;
  int32_t numLeafBrushes;
};

struct BspModelRecord {
  float box[6];
  int32_t firstFace;
  int32_t numFaces;
  int32_t firstBrush;
  int32_t numBrushes;
};

struct BspBrush {
  int32_t firstSide;
  int32_t numSides;
  int32_t shader;
};

struct BspBrushSide {
  int32_t plane;
  int32_t shader;
};

struct BspArea {
  char shader[BSP_NAME_SIZE];  // always terminated
  int32_t brush;
};

enum BspFaceType : int32_t {
  BSP_FACE_PLANAR = 1,
  BSP_FACE_PATCH = 2,
  BSP_FACE_MESH = 3,
};

struct BspFace {
  int32_t shaderNum;
  int32_t fogNum;  // area volume, -1 for none
  int32_t type;
  int32_t firstVert;
  int32_t numVerts;
  int32_t firstIndex;
  int32_t numIndexes;
  int32_t lightmapNum;  // negative for none
  float lightmapOrigin[3];
  float lightmapVecs[3][3];  // [2] is the plane normal of a planar face
  int32_t patchWidth;
  int32_t patchHeight;
};

class BspFile {
 public:
  enum {
    MAX_TREE_DEPTH = 1024,
    MAX_PATCH_SIZE = 65,
  };

  // Decodes the file and checks it. Null when it is a valid map; otherwise the check that
  // failed ("Bad id", "Bad version", or a description naming the record), valid until the
  // next Read.
  const char* Read(const uint8_t* data, size_t size);

  static bool IsLoadedFaceType(int32_t type) {
    return type == BSP_FACE_PLANAR || type == BSP_FACE_PATCH || type == BSP_FACE_MESH;
  }

  BspLump lumps[BSP_NUM_LUMPS] = {};
  const char* entityText = nullptr;  // inside the file's bytes, not terminated
  int32_t entityLength = 0;
  std::vector<BspShader> shaders;
  std::vector<BspPlane> planes;
  std::vector<BspNode> nodes;
  std::vector<BspLeaf> leafs;
  std::vector<int32_t> leafFaces;
  std::vector<int32_t> leafBrushes;
  std::vector<BspModelRecord> models;
  std::vector<BspBrush> brushes;
  std::vector<BspBrushSide> brushSides;
  std::vector<Vertex> vertices;
  std::vector<int32_t> elements;
  std::vector<BspArea> areas;
  std::vector<BspFace> faces;
  const uint8_t* lightmaps = nullptr;  // numLightmaps images of BSP_LIGHTMAP_BYTES, inside the file
  int32_t numLightmaps = 0;
  const uint8_t* visibility = nullptr;  // the visibility lump inside the file; null when empty
  size_t visibilitySize = 0;
  int32_t numClusters = 0;
  int32_t bytesPerCluster = 0;

 private:
  const char* ReadHeader(const uint8_t* data, size_t size);
  const char* ReadLumps(const uint8_t* data);
  const char* CheckVisibility();
  const char* CheckTree();
  const char* CheckLeafs();
  const char* CheckModels();
  const char* CheckFaces();
  const char* CheckFace(size_t index, const BspFace& face);
  const char* CheckBrushes();
  const char* CheckAreas();
  const char* Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

  char failure[96] = {};
};
