#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Builds map files in code: the records of every lump, laid out by Write as the engine reads
// them (the "ZBSP" version 2 header, a directory of 17 lumps, little-endian records). The
// records are public so that a test can build a world by hand or damage one field; the Add
// helpers keep the usual pieces short. Nothing here is shared with the engine's reader.
class MapWriter {
 public:
  struct Shader {
    std::string name;
    int32_t surfaceFlags;
    int32_t contents;
  };
  struct Plane {
    float normal[3];
    float dist;
  };
  struct Node {
    int32_t plane;
    int32_t children[2];  // >= 0 a node, < 0 the leaf -1 - child
    int32_t mins[3];
    int32_t maxs[3];
  };
  struct Leaf {
    int32_t cluster;
    int32_t area;
    int32_t mins[3];
    int32_t maxs[3];
    int32_t firstLeafFace;
    int32_t numLeafFaces;
    int32_t firstLeafBrush;
    int32_t numLeafBrushes;
  };
  struct Model {
    float mins[3];
    float maxs[3];
    int32_t firstFace;
    int32_t numFaces;
    int32_t firstBrush;
    int32_t numBrushes;
  };
  struct Brush {
    int32_t firstSide;
    int32_t numSides;
    int32_t shader;
  };
  struct BrushSide {
    int32_t plane;
    int32_t shader;
  };
  struct Vertex {
    float xyz[3];
    float st[2];
    float lightmap[2];
    float normal[3];
    uint8_t rgba[4];
  };
  struct Area {
    std::string shader;
    int32_t brush;
    int32_t visibleSide;
  };
  struct Face {
    int32_t shaderNum;
    int32_t fogNum;
    int32_t type;  // 1 planar, 2 patch, 3 mesh, anything else is not loaded
    int32_t firstVert;
    int32_t numVerts;
    int32_t firstIndex;
    int32_t numIndexes;
    int32_t lightmapNum;
    int32_t lightmapX, lightmapY, lightmapWidth, lightmapHeight;
    float lightmapOrigin[3];
    float lightmapVecs[3][3];
    int32_t patchWidth;
    int32_t patchHeight;
  };
  struct Point {
    float x, y, z;
  };

  enum { LIGHTMAP_BYTES = 128 * 128 * 3, HEADER_SIZE = 144, NUM_LUMPS = 17 };

  // The header's id (4 bytes) and version.
  std::string id = "ZBSP";
  int32_t version = 2;

  std::string entities;
  std::vector<Shader> shaders;
  std::vector<Plane> planes;
  std::vector<Node> nodes;
  std::vector<Leaf> leafs;
  std::vector<int32_t> leafFaces;
  std::vector<int32_t> leafBrushes;
  std::vector<Model> models;
  std::vector<Brush> brushes;
  std::vector<BrushSide> brushSides;
  std::vector<Vertex> vertices;
  std::vector<int32_t> elements;
  std::vector<Area> areas;
  std::vector<Face> faces;
  std::vector<std::vector<uint8_t>> lightmaps;  // LIGHTMAP_BYTES each, RGB rows
  // The visibility lump: a header of the two numbers, then the rows. Written only when
  // hasVisibility is set.
  bool hasVisibility = false;
  int32_t numClusters = 0;
  int32_t bytesPerCluster = 0;
  std::vector<uint8_t> visibilityRows;

  int AddShader(const std::string& name, int32_t surfaceFlags, int32_t contents);
  // An existing equal plane is reused.
  int AddPlane(float nx, float ny, float nz, float dist);
  // A box brush: sides -x, +x, -y, +y, -z, +z, all of the brush's shader unless sideShader
  // is given (>= 0) for its +z side.
  int AddBoxBrush(Point mins, Point maxs, int shader, int sideShader = -1);
  // A planar quad: four corners in order, two triangles, the plane normal and a lightmap.
  int AddQuad(int shader, std::initializer_list<Point> corners, Point normal, int lightmap, int fog = -1);
  int AddMesh(int shader, const std::vector<Point>& points, const std::vector<int32_t>& indexes, int lightmap = -1);
  // A patch of width x height control points, row after row.
  int AddPatch(int shader, int width, int height, const std::vector<Point>& points, int lightmap = -1);
  // A face of another kind, with no vertices.
  int AddOtherFace(int shader, int type);
  int AddLeaf(int cluster, Point mins, Point maxs, std::initializer_list<int> faceList,
              std::initializer_list<int> brushList);
  int AddNode(int plane, int front, int back, Point mins, Point maxs);
  int AddModel(Point mins, Point maxs, int firstFace, int numFaces, int firstBrush, int numBrushes);
  int AddLightmap(uint8_t r, uint8_t g, uint8_t b);
  // One row per cluster, each given as the clusters it sees.
  void SetVisibility(const std::vector<std::vector<int>>& rows);

  static int32_t LeafChild(int leaf) { return -1 - leaf; }

  std::vector<uint8_t> Write() const;

  // The colour every vertex the helpers make gets.
  static constexpr uint8_t kVertexColor[4] = {200, 100, 50, 255};
};

// Reading and writing a written map's bytes, for damaging them.
int32_t GetS32(const std::vector<uint8_t>& bytes, size_t offset);
void PutS32(std::vector<uint8_t>& bytes, size_t offset, int32_t value);
// Where the directory keeps a lump's offset (its length follows).
inline size_t LumpEntry(int lump) { return 8 + 8 * static_cast<size_t>(lump); }

// The room every world test starts from. Its interior is x, y in [-128, 128], z in [0, 128];
// walls, floor and ceiling are 16 thick. Coordinates of everything are below, so that test
// results can be worked out by hand. Brush sides are -x, +x, -y, +y, -z, +z.
//
// Tree: node 0 splits at z = -16 (above: node 1; below: leaf 3, cluster -1), node 1 at x = 0
// (x >= 0: node 2; x < 0: leaf 0, cluster 0), node 2 at y = 0 (y >= 0: leaf 1, cluster 1;
// y < 0: leaf 2, cluster 2). Visibility: cluster 0 sees 0 and 1, cluster 1 sees all, cluster
// 2 sees 1 and 2.
//
// Entities: worldspawn, player starts at (-32, -64, 24) and (32, 64, 24), a light and a door
// that is inline model 1. The list reverses the text: the door is First, and the first player
// start in list order is the one at (32, 64, 24).
namespace Room {

enum ShaderNum {
  SHADER_FLOOR,   // solid
  SHADER_WALL,    // solid
  SHADER_SKY,     // solid, surface flag sky 0x4
  SHADER_METAL,   // solid, surface flag metal steps 0x1000
  SHADER_WATER,   // water 0x20
  SHADER_SLIME,   // slime 0x10
  SHADER_CLIP,    // player clip 0x10000, surface flag no draw 0x80
  SHADER_MIST,    // fog 0x40
  SHADER_STATUE,  // no contents
  SHADER_CURVE,   // solid
  SHADER_DOOR,    // solid
  SHADER_LAMP,    // no contents
  SHADER_NOHULL,  // solid and 0x8000000: a patch without collision hulls
  NUM_SHADERS
};

enum BrushNum {
  BRUSH_FLOOR,     // [-144, 144] x [-144, 144] x [-16, 0]
  BRUSH_CEILING,   // [-144, 144] x [-144, 144] x [128, 144], sky
  BRUSH_WEST,      // [-144, -128] x [-128, 128] x [0, 128]
  BRUSH_EAST,      // [128, 144] x [-128, 128] x [0, 128]
  BRUSH_SOUTH,     // [-128, 128] x [-144, -128] x [0, 128]
  BRUSH_NORTH,     // [-128, 128] x [128, 144] x [0, 128]
  BRUSH_STEP,      // [64, 128] x [-32, 32] x [0, 16], metal
  BRUSH_WATER,     // [-128, -64] x [-128, 128] x [0, 32]
  BRUSH_SLIME,     // [-128, -96] x [-128, -96] x [0, 32], inside the water, listed after it
  BRUSH_CLIP,      // [-32, 0] x [96, 128] x [0, 128]
  BRUSH_FOG,       // [64, 128] x [64, 128] x [0, 64], the brush of area 0
  BRUSH_DOOR,      // [-8, 8] x [-128, -96] x [0, 96], inline model 1 only
  BRUSH_PLATFORM,  // [-64, -32] x [-32, 32] x [48, 56], inline model 2 only
  NUM_BRUSHES
};

enum FaceNum {
  FACE_FLOOR,         // planar, z = 0 facing up, lightmap 0
  FACE_EAST_WALL,     // planar, x = 128 facing -x, lightmap 1
  FACE_WEST_WALL,     // planar, x = -128 facing +x, lightmap -3 (vertex lit)
  FACE_SKY,           // planar, z = 128 facing down, sky, no lightmap
  FACE_STATUE,        // mesh: a pyramid on (-96, 96, 0), top at z = 32
  FACE_CURVE,         // patch 3 x 3 over [0, 32] x [-96, -64], middle raised to z = 16
  FACE_LAMP,          // kind 4: not loaded
  FACE_FOGGY_WALL,    // planar, y = 128 facing -y over x in [64, 128], z in [0, 64], area 0
  FACE_NOHULL_CURVE,  // patch 3 x 3 over [-32, 0] x [-96, -64]
  FACE_DOOR,          // model 1: planar, y = -96 facing +y
  FACE_PLATFORM,      // model 2: planar, z = 56 facing up
  NUM_FACES
};

constexpr int NUM_WORLD_FACES = FACE_DOOR;  // faces of model 0
constexpr int NUM_WORLD_BRUSHES = BRUSH_DOOR;

MapWriter Build();

}  // namespace Room
