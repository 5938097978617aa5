#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writers of the engine's mesh and animation files: a 20-byte header ("Zanthe", file type,
// version, chunk-table offset), the chunks, then the chunk table. Every field of every record
// can be set, so the same writer makes the sample model and, in the tests, files that are
// wrong on purpose. All numbers are little-endian.
namespace chunk {

enum : uint32_t {
  kFileTypeGeom = 0xFFFF0000u,
  kFileTypeAnim = 0xFFFF0001u,
  kGeomFileVersion = 0x201,
  kAnimFileVersion = 0x290,
  kMeshChunk = 0xCCCC0000u,
  kBoneAnimChunk = 0xCCCC0003u,
  kBoneNameListChunk = 0xCCCC0005u,
  kMeshChunkVersion = 0x201,
  kBoneAnimChunkVersion = 0x290,
  kBoneNameListChunkVersion = 0x201,
  kNoChunkTable = 0xFFFFFFFFu,
};

// A count or offset left as kAuto is worked out from what is written.
constexpr int64_t kAuto = INT64_MIN;

// Appends fixed-width little-endian values to a byte string.
void PutU8(std::string& out, uint8_t value);
void PutU32(std::string& out, uint32_t value);
void PutS32(std::string& out, int32_t value);
void PutFloat(std::string& out, float value);
// Overwrites four bytes at an offset.
void SetU32(std::string& bytes, size_t offset, uint32_t value);

// A whole file: the header, the chunks in the order they were added, then the table whose
// entries point at them (or the table first, right after the header). An entry may also point
// anywhere.
class FileWriter {
 public:
  explicit FileWriter(uint32_t fileType);

  // Adds a chunk and its table entry (the entry's type and version are the chunk's own,
  // unless given).
  void AddChunk(const std::string& bytes);
  void AddChunk(uint32_t entryType, uint32_t entryVersion, const std::string& bytes);
  // A table entry with an offset of its own choosing.
  void AddEntry(uint32_t type, uint32_t version, uint32_t offset);
  std::string Bytes() const;

  char signature[8];       // "Zanthe" and its terminator, then a free byte
  uint32_t fileType;
  uint32_t version;
  bool noTable = false;     // the table offset reads 0xFFFFFFFF
  bool tableFirst = false;  // the table before the chunks
  int64_t tableOffset = kAuto;
  int64_t countField = kAuto;

 private:
  struct Entry {
    uint32_t type;
    uint32_t version;
    int64_t offset;  // kAuto: the chunk's place in the file
    size_t chunk;
  };
  std::vector<Entry> entries;
  std::vector<std::string> chunks;
};

struct Link {
  int32_t bone;
  float blend;
};

struct MeshVertex {
  float position[3];
  float normal[3];
  std::vector<Link> links;
};

// One triangle: its geometric vertices and its texture vertices.
struct MeshFace {
  int32_t g[3];
  int32_t t[3];
};

// The geometry chunk. The counts written default to the sizes of the lists.
struct MeshDesc {
  uint32_t type = kMeshChunk;
  uint32_t version = kMeshChunkVersion;
  bool hasLinks = false;
  std::vector<MeshVertex> vertices;
  std::vector<float> texVerts;  // u, v pairs
  std::vector<MeshFace> faces;
  std::string property;
  int64_t nVerts = kAuto, nTVerts = kAuto, nFaces = kAuto, propertyLength = kAuto;
};
std::string GeometryChunk(const MeshDesc& mesh);

struct NameListDesc {
  uint32_t type = kBoneNameListChunk;
  uint32_t version = kBoneNameListChunkVersion;
  std::vector<std::string> names;  // each written into 64 bytes (cut at 64, no terminator then)
  int64_t count = kAuto;
};
std::string BoneNameListChunk(const NameListDesc& list);
std::string BoneNameListChunk(const std::vector<std::string>& names);

struct Key {
  int32_t time;
  float position[3];
  float rotation[4];  // x, y, z, w
};

// A bone record with its keys and, depth first, its children.
struct BoneDesc {
  uint32_t id = 0;
  std::vector<Key> keys;
  std::vector<BoneDesc> children;
  int64_t nChildren = kAuto, numKeys = kAuto;
};

struct BoneAnimDesc {
  uint32_t type = kBoneAnimChunk;
  uint32_t version = kBoneAnimChunkVersion;
  uint32_t header[4] = {0, 0, 0, 0};
  BoneDesc root;
};
std::string BoneAnimChunk(const BoneAnimDesc& anim);

// A mesh file of one geometry chunk and, when there are names, one bone-name list.
std::string MeshFileBytes(const MeshDesc& mesh, const std::vector<std::string>& boneNames);
// An animation file of one bone-animation chunk and, when there are names, one bone-name list.
std::string AnimFileBytes(const BoneDesc& root, const std::vector<std::string>& boneNames);

}  // namespace chunk
