/*
 * Collects map records in growing arrays and turns them into one block of bytes: a header, a
 * directory of offset and length for each lump, then the lumps in number order. The Add helpers
 * append records and return their index, by which other records refer to them; those indexes are
 * stored as given, with no range check. Write changes nothing in the map, so it can be called
 * again after a field is altered. Room::Build uses the helpers to make a small fixed world, and
 * its calls must follow the order of the enums that name its parts.
 */
#include "tools/MapWriter.h"

#include <cstring>

namespace {

// Appends values to a vector the caller owns, which must outlive this object. Holding the vector
// by reference, not a pointer to its data, lets it reallocate while it grows.
class Bytes {
 public:
  explicit Bytes(std::vector<uint8_t>& out) : out(out) {}

  // Shifting an unsigned copy gives the same little-endian bytes on any host: -2 becomes FE FF FF
  // FF.
  void S32(int32_t value) {
    const uint32_t u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  // Copies the bit pattern rather than converting the number, so 1.0 (0x3F800000) is written as 00
  // 00 80 3F.
  void F32(float value) {
    int32_t bits;
    memcpy(&bits, &value, sizeof bits);
    S32(bits);
  }
  void Ints(const int32_t* values, int count) {
    for (int i = 0; i < count; ++i) S32(values[i]);
  }
  void Floats(const float* values, int count) {
    for (int i = 0; i < count; ++i) F32(values[i]);
  }
  void Raw(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + size);
  }
  // The field is 64 bytes whatever the name's length. A shorter name is padded with zeros; one of
  // 64 bytes or more is cut to 64 and has no terminating zero.
  void Name(const std::string& name) {
    char field[64] = {};
    memcpy(field, name.data(), name.size() < sizeof field ? name.size() : sizeof field);
    Raw(field, sizeof field);
  }

 private:
  std::vector<uint8_t>& out;
};

// Writes the records of one lump and nothing else; Write works out the length from how far the
// vector grew. The order of the calls is the file's field order, so it must not be rearranged.
// Fields go out one by one because the structs in memory may hold a std::string and use the host's
// byte order.
void WriteRecords(const MapWriter& map, int lump, Bytes& b) {
  switch (lump) {
    case 0:
      b.Raw(map.entities.data(), map.entities.size());
      break;
    case 1:
      // A record takes 64 + 4 + 4 = 72 bytes.
      for (const auto& s : map.shaders) {
        b.Name(s.name);
        b.S32(s.surfaceFlags);
        b.S32(s.contents);
      }
      break;
    case 2:
      for (const auto& p : map.planes) {
        b.Floats(p.normal, 3);
        b.F32(p.dist);
      }
      break;
    case 3:
      for (const auto& n : map.nodes) {
        b.S32(n.plane);
        b.Ints(n.children, 2);
        b.Ints(n.mins, 3);
        b.Ints(n.maxs, 3);
      }
      break;
    case 4:
      for (const auto& l : map.leafs) {
        b.S32(l.cluster);
        b.S32(l.area);
        b.Ints(l.mins, 3);
        b.Ints(l.maxs, 3);
        b.S32(l.firstLeafFace);
        b.S32(l.numLeafFaces);
        b.S32(l.firstLeafBrush);
        b.S32(l.numLeafBrushes);
      }
      break;
    case 5:
      for (int32_t v : map.leafFaces) b.S32(v);
      break;
    case 6:
      for (int32_t v : map.leafBrushes) b.S32(v);
      break;
    case 7:
      for (const auto& m : map.models) {
        b.Floats(m.mins, 3);
        b.Floats(m.maxs, 3);
        b.S32(m.firstFace);
        b.S32(m.numFaces);
        b.S32(m.firstBrush);
        b.S32(m.numBrushes);
      }
      break;
    case 8:
      for (const auto& br : map.brushes) {
        b.S32(br.firstSide);
        b.S32(br.numSides);
        b.S32(br.shader);
      }
      break;
    case 9:
      for (const auto& s : map.brushSides) {
        b.S32(s.plane);
        b.S32(s.shader);
      }
      break;
    case 10:
      // Ten floats and four colour bytes make 44 bytes a vertex.
      for (const auto& v : map.vertices) {
        b.Floats(v.xyz, 3);
        b.Floats(v.st, 2);
        b.Floats(v.lightmap, 2);
        b.Floats(v.normal, 3);
        b.Raw(v.rgba, 4);
      }
      break;
    case 11:
      for (int32_t v : map.elements) b.S32(v);
      break;
    case 12:
      for (const auto& a : map.areas) {
        b.Name(a.shader);
        b.S32(a.brush);
        b.S32(a.visibleSide);
      }
      break;
    case 13:
      for (const auto& f : map.faces) {
        b.S32(f.shaderNum);
        b.S32(f.fogNum);
        b.S32(f.type);
        b.S32(f.firstVert);
        b.S32(f.numVerts);
        b.S32(f.firstIndex);
        b.S32(f.numIndexes);
        b.S32(f.lightmapNum);
        b.S32(f.lightmapX);
        b.S32(f.lightmapY);
        b.S32(f.lightmapWidth);
        b.S32(f.lightmapHeight);
        b.Floats(f.lightmapOrigin, 3);
        // The three vectors lie next to each other in the array, so nine floats are read from the
        // first. A whole face is 12 integers, 12 floats and 2 integers, 104 bytes.
        b.Floats(&f.lightmapVecs[0][0], 9);
        b.S32(f.patchWidth);
        b.S32(f.patchHeight);
      }
      break;
    case 14:
      for (const auto& image : map.lightmaps) b.Raw(image.data(), image.size());
      break;
    case 16:
      // The flag decides, not the size of the rows, so a visibility header with no rows after it
      // can also be written. Without the flag the lump has length 0.
      if (map.hasVisibility) {
        b.S32(map.numClusters);
        b.S32(map.bytesPerCluster);
        b.Raw(map.visibilityRows.data(), map.visibilityRows.size());
      }
      break;
    // Lump 15 has no records here and ends up in the directory with length 0.
    default:
      break;
  }
}

// The lightmap coordinates repeat the texture coordinates, so a face whose s and t run from 0 to 1
// spans its whole lightmap image.
MapWriter::Vertex MakeVertex(MapWriter::Point p, MapWriter::Point normal, float s, float t) {
  MapWriter::Vertex v = {};
  v.xyz[0] = p.x;
  v.xyz[1] = p.y;
  v.xyz[2] = p.z;
  v.st[0] = s;
  v.st[1] = t;
  v.lightmap[0] = s;
  v.lightmap[1] = t;
  v.normal[0] = normal.x;
  v.normal[1] = normal.y;
  v.normal[2] = normal.z;
  memcpy(v.rgba, MapWriter::kVertexColor, sizeof v.rgba);
  return v;
}

// Starts a face with zero counts, which the caller fills in as needed. fogNum has to be set apart
// from the zeros, because 0 would mean area 0 and -1 means no fog.
MapWriter::Face EmptyFace(int shader, int type, int lightmap) {
  MapWriter::Face f = {};
  f.shaderNum = shader;
  f.fogNum = -1;
  f.type = type;
  f.lightmapNum = lightmap;
  return f;
}

}  // namespace

// Before C++17 a static constexpr array needs this definition once its address is taken, as memcpy
// does in MakeVertex.
constexpr uint8_t MapWriter::kVertexColor[4];

// Reads the four bytes lowest first, as Bytes::S32 writes them. at() throws std::out_of_range if
// any of them lies past the end.
int32_t GetS32(const std::vector<uint8_t>& bytes, size_t offset) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(bytes.at(offset + static_cast<size_t>(i))) << (8 * i);
  return static_cast<int32_t>(u);
}

// Overwrites four bytes that already exist and never grows the vector. Near the end, the bytes
// that fit are changed before at() throws.
void PutS32(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
  const uint32_t u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes.at(offset + static_cast<size_t>(i)) = static_cast<uint8_t>(u >> (8 * i));
}

// Equal names are not merged, so the index depends only on the number of earlier calls. The Room
// enums rely on this.
int MapWriter::AddShader(const std::string& name, int32_t surfaceFlags, int32_t contents) {
  shaders.push_back({name, surfaceFlags, contents});
  return static_cast<int>(shaders.size()) - 1;
}

// Compares exactly, with no tolerance, and a plane facing the other way counts as a different one.
// Since -0.0 equals 0.0, the negated zero that AddBoxBrush passes for a side at 0 still finds its
// match.
int MapWriter::AddPlane(float nx, float ny, float nz, float dist) {
  for (size_t i = 0; i < planes.size(); ++i) {
    const Plane& p = planes[i];
    if (p.normal[0] == nx && p.normal[1] == ny && p.normal[2] == nz && p.dist == dist) return static_cast<int>(i);
  }
  planes.push_back({{nx, ny, nz}, dist});
  return static_cast<int>(planes.size()) - 1;
}

// The planes face outwards, and a point p is inside where normal · p <= dist for all six. The low
// sides therefore negate the coordinate: mins.x = -144 gives normal (-1, 0, 0) and dist 144, which
// holds for x >= -144.
int MapWriter::AddBoxBrush(Point mins, Point maxs, int shader, int sideShader) {
  // Taken before the sides are appended, since the brush finds them as one run of six from here.
  const int first = static_cast<int>(brushSides.size());
  brushSides.push_back({AddPlane(-1, 0, 0, -mins.x), shader});
  brushSides.push_back({AddPlane(1, 0, 0, maxs.x), shader});
  brushSides.push_back({AddPlane(0, -1, 0, -mins.y), shader});
  brushSides.push_back({AddPlane(0, 1, 0, maxs.y), shader});
  brushSides.push_back({AddPlane(0, 0, -1, -mins.z), shader});
  brushSides.push_back({AddPlane(0, 0, 1, maxs.z), sideShader >= 0 ? sideShader : shader});
  brushes.push_back({first, 6, shader});
  return static_cast<int>(brushes.size()) - 1;
}

// Needs exactly four corners: the table of texture coordinates has four rows, and the two
// triangles use vertices 0 to 3.
int MapWriter::AddQuad(int shader, std::initializer_list<Point> corners, Point normal, int lightmap, int fog) {
  Face f = EmptyFace(shader, 1, lightmap);
  f.fogNum = fog;
  f.firstVert = static_cast<int32_t>(vertices.size());
  const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  int k = 0;
  for (const Point& p : corners) {
    vertices.push_back(MakeVertex(p, normal, st[k][0], st[k][1]));
    ++k;
  }
  f.numVerts = k;
  f.firstIndex = static_cast<int32_t>(elements.size());
  // Indexes count from the face's own firstVert, so each quad stores the same six. The triangles
  // share the diagonal from corner 0 to corner 2.
  for (int32_t e : {0, 1, 2, 0, 2, 3}) elements.push_back(e);
  f.numIndexes = 6;
  // The first corner serves as the lightmap origin and the normal goes into the third vector; the
  // first two vectors stay zero.
  const Point& origin = *corners.begin();
  f.lightmapOrigin[0] = origin.x;
  f.lightmapOrigin[1] = origin.y;
  f.lightmapOrigin[2] = origin.z;
  f.lightmapVecs[2][0] = normal.x;
  f.lightmapVecs[2][1] = normal.y;
  f.lightmapVecs[2][2] = normal.z;
  faces.push_back(f);
  return static_cast<int>(faces.size()) - 1;
}

// The indexes count from the mesh's first point, three to a triangle, and are copied unchecked.
// Each vertex gets an upward normal and texture coordinates (0, 0), whatever the shape.
int MapWriter::AddMesh(int shader, const std::vector<Point>& points, const std::vector<int32_t>& indexes, int lightmap) {
  Face f = EmptyFace(shader, 3, lightmap);
  f.firstVert = static_cast<int32_t>(vertices.size());
  for (const Point& p : points) vertices.push_back(MakeVertex(p, {0, 0, 1}, 0, 0));
  f.numVerts = static_cast<int32_t>(points.size());
  f.firstIndex = static_cast<int32_t>(elements.size());
  elements.insert(elements.end(), indexes.begin(), indexes.end());
  f.numIndexes = static_cast<int32_t>(indexes.size());
  faces.push_back(f);
  return static_cast<int>(faces.size()) - 1;
}

// Expects width * height points, and a width of at least 1, because it divides by it to find the
// row. No elements are added, so numIndexes stays 0.
int MapWriter::AddPatch(int shader, int width, int height, const std::vector<Point>& points, int lightmap) {
  Face f = EmptyFace(shader, 2, lightmap);
  f.firstVert = static_cast<int32_t>(vertices.size());
  for (size_t i = 0; i < points.size(); ++i) {
    // Column and row are scaled to run from 0 to 1. In a 3 x 3 patch point 5 is column 2 of row 1,
    // so s = 2 / 2 = 1 and t = 1 / 2 = 0.5. A patch one point wide or high takes 0 instead of
    // dividing by zero.
    const float s = width > 1 ? static_cast<float>(i % static_cast<size_t>(width)) / (width - 1) : 0.0f;
    const float t = height > 1 ? static_cast<float>(i / static_cast<size_t>(width)) / (height - 1) : 0.0f;
    vertices.push_back(MakeVertex(points[i], {0, 0, 1}, s, t));
  }
  f.numVerts = static_cast<int32_t>(points.size());
  f.firstIndex = static_cast<int32_t>(elements.size());
  f.patchWidth = width;
  f.patchHeight = height;
  faces.push_back(f);
  return static_cast<int>(faces.size()) - 1;
}

// The starts point at the current ends of the arrays with counts of 0, so the face covers nothing
// but its offsets are still in range.
int MapWriter::AddOtherFace(int shader, int type) {
  Face f = EmptyFace(shader, type, -1);
  f.firstVert = static_cast<int32_t>(vertices.size());
  f.firstIndex = static_cast<int32_t>(elements.size());
  faces.push_back(f);
  return static_cast<int>(faces.size()) - 1;
}

// Leafs share the leafFaces and leafBrushes arrays, each owning one run of them, and a face or
// brush that reaches into several leafs is listed in each. If the first leaf lists 5 faces, the
// second has firstLeafFace 5. The area stays 0.
int MapWriter::AddLeaf(int cluster, Point mins, Point maxs, std::initializer_list<int> faceList,
                       std::initializer_list<int> brushList) {
  Leaf l = {};
  l.cluster = cluster;
  // The cast drops the fraction towards zero, so -0.5 becomes 0; whole numbers keep the bounds
  // exact.
  l.mins[0] = static_cast<int32_t>(mins.x);
  l.mins[1] = static_cast<int32_t>(mins.y);
  l.mins[2] = static_cast<int32_t>(mins.z);
  l.maxs[0] = static_cast<int32_t>(maxs.x);
  l.maxs[1] = static_cast<int32_t>(maxs.y);
  l.maxs[2] = static_cast<int32_t>(maxs.z);
  l.firstLeafFace = static_cast<int32_t>(leafFaces.size());
  l.numLeafFaces = static_cast<int32_t>(faceList.size());
  leafFaces.insert(leafFaces.end(), faceList.begin(), faceList.end());
  l.firstLeafBrush = static_cast<int32_t>(leafBrushes.size());
  l.numLeafBrushes = static_cast<int32_t>(brushList.size());
  leafBrushes.insert(leafBrushes.end(), brushList.begin(), brushList.end());
  leafs.push_back(l);
  return static_cast<int>(leafs.size()) - 1;
}

// front is the child on the side the plane's normal points to. Only numbers are stored, so a child
// may be a node or leaf that is added later; leafs must be passed through LeafChild.
int MapWriter::AddNode(int plane, int front, int back, Point mins, Point maxs) {
  Node n = {};
  n.plane = plane;
  n.children[0] = front;
  n.children[1] = back;
  n.mins[0] = static_cast<int32_t>(mins.x);
  n.mins[1] = static_cast<int32_t>(mins.y);
  n.mins[2] = static_cast<int32_t>(mins.z);
  n.maxs[0] = static_cast<int32_t>(maxs.x);
  n.maxs[1] = static_cast<int32_t>(maxs.y);
  n.maxs[2] = static_cast<int32_t>(maxs.z);
  nodes.push_back(n);
  return static_cast<int>(nodes.size()) - 1;
}

// A model names its faces and brushes by start and count, so those belonging to one model must
// have been added one after another.
int MapWriter::AddModel(Point mins, Point maxs, int firstFace, int numFaces, int firstBrush, int numBrushes) {
  models.push_back({{mins.x, mins.y, mins.z}, {maxs.x, maxs.y, maxs.z}, firstFace, numFaces, firstBrush, numBrushes});
  return static_cast<int>(models.size()) - 1;
}

// Fills the whole image with one colour. Its 49152 bytes divide by three, so the last step still
// writes a full pixel.
int MapWriter::AddLightmap(uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> image(LIGHTMAP_BYTES);
  for (size_t i = 0; i < image.size(); i += 3) {
    image[i] = r;
    image[i + 1] = g;
    image[i + 2] = b;
  }
  lightmaps.push_back(image);
  return static_cast<int>(lightmaps.size()) - 1;
}

// Replaces any earlier visibility. Each cluster listed must be below the number of rows, as its
// bit would otherwise fall outside its row's meaningful bits or outside the row.
void MapWriter::SetVisibility(const std::vector<std::vector<int>>& rows) {
  hasVisibility = true;
  numClusters = static_cast<int32_t>(rows.size());
  // Rounds up to whole bytes: 3 clusters need 1 byte a row, 9 need 2.
  bytesPerCluster = (numClusters + 7) / 8;
  visibilityRows.assign(static_cast<size_t>(numClusters * bytesPerCluster), 0);
  // Cluster c is bit c & 7 of byte c >> 3, so cluster 10 is bit 2 of byte 1. Setting bits with OR
  // makes duplicates harmless.
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c : rows[r])
      visibilityRows[r * static_cast<size_t>(bytesPerCluster) + static_cast<size_t>(c >> 3)] |=
          static_cast<uint8_t>(1 << (c & 7));
}

std::vector<uint8_t> MapWriter::Write() const {
  // 4 bytes of id, 4 of version and 17 entries of 8 bytes fill the 144-byte header. It is reserved
  // first, so lumps follow it and the entries can be filled in later.
  std::vector<uint8_t> out(HEADER_SIZE, 0);
  memcpy(out.data(), id.data(), id.size() < 4 ? id.size() : 4);
  PutS32(out, 4, version);
  // Padding is added before start is read, so each lump begins at a multiple of four and its
  // length leaves the padding out. Entities of 10 bytes end at 154; the next lump starts at 156.
  for (int lump = 0; lump < NUM_LUMPS; ++lump) {
    while (out.size() % 4 != 0) out.push_back(0);
    const size_t start = out.size();
    Bytes b(out);
    WriteRecords(*this, lump, b);
    // Written after the records, because only then is the length known.
    PutS32(out, LumpEntry(lump), static_cast<int32_t>(start));
    PutS32(out, LumpEntry(lump) + 4, static_cast<int32_t>(out.size() - start));
  }
  return out;
}

namespace Room {

namespace {

using P = MapWriter::Point;

// The returned indexes are dropped and the rest of the room uses ShaderNum instead, so these calls
// must stay in that enum's order.
void AddShaders(MapWriter& m) {
  m.AddShader("textures/room/floor", 0, 0x1);
  m.AddShader("textures/room/wall", 0, 0x1);
  m.AddShader("textures/room/sky", 0x4, 0x1);
  m.AddShader("textures/room/metal", 0x1000, 0x1);
  m.AddShader("textures/liquids/water", 0, 0x20);
  m.AddShader("textures/liquids/slime", 0, 0x10);
  m.AddShader("textures/common/clip", 0x80, 0x10000);
  m.AddShader("textures/fog/mist", 0, 0x40);
  m.AddShader("models/room/statue", 0, 0);
  m.AddShader("textures/room/curve", 0, 0x1);
  m.AddShader("textures/room/door", 0, 0x1);
  m.AddShader("textures/room/lamp", 0, 0);
  m.AddShader("textures/room/nohull", 0, 0x8000001);
}

// Must follow BrushNum. The door and the platform come last so that the world model can take the
// 11 brushes before them as one run.
void AddBrushes(MapWriter& m) {
  m.AddBoxBrush({-144, -144, -16}, {144, 144, 0}, SHADER_FLOOR);
  m.AddBoxBrush({-144, -144, 128}, {144, 144, 144}, SHADER_SKY);
  m.AddBoxBrush({-144, -128, 0}, {-128, 128, 128}, SHADER_WALL);
  m.AddBoxBrush({128, -128, 0}, {144, 128, 128}, SHADER_WALL);
  m.AddBoxBrush({-128, -144, 0}, {128, -128, 128}, SHADER_WALL);
  m.AddBoxBrush({-128, 128, 0}, {128, 144, 128}, SHADER_WALL);
  m.AddBoxBrush({64, -32, 0}, {128, 32, 16}, SHADER_METAL);
  m.AddBoxBrush({-128, -128, 0}, {-64, 128, 32}, SHADER_WATER);
  m.AddBoxBrush({-128, -128, 0}, {-96, -96, 32}, SHADER_SLIME);
  m.AddBoxBrush({-32, 96, 0}, {0, 128, 128}, SHADER_CLIP);
  m.AddBoxBrush({64, 64, 0}, {128, 128, 64}, SHADER_MIST);
  m.AddBoxBrush({-8, -128, 0}, {8, -96, 96}, SHADER_DOOR);
  m.AddBoxBrush({-64, -32, 48}, {-32, 32, 56}, SHADER_WALL);
}

// Gives nine points row by row, size / 2 apart, with only the middle one lifted. For (0, -96),
// size 32 and top 16, x is 0, 16 or 32, y is -96, -80 or -64, and the middle point is (16, -80,
// 16).
std::vector<P> RaisedGrid(float x0, float y0, float size, float top) {
  std::vector<P> points;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      points.push_back({x0 + c * size / 2, y0 + r * size / 2, (r == 1 && c == 1) ? top : 0.0f});
  return points;
}

// Must follow FaceNum, with the faces of the two smaller models after the nine of the world.
void AddFaces(MapWriter& m) {
  m.AddQuad(SHADER_FLOOR, {{-128, -128, 0}, {128, -128, 0}, {128, 128, 0}, {-128, 128, 0}}, {0, 0, 1}, 0);
  m.AddQuad(SHADER_WALL, {{128, -128, 0}, {128, 128, 0}, {128, 128, 128}, {128, -128, 128}}, {-1, 0, 0}, 1);
  m.AddQuad(SHADER_WALL, {{-128, 128, 0}, {-128, -128, 0}, {-128, -128, 128}, {-128, 128, 128}}, {1, 0, 0}, -3);
  m.AddQuad(SHADER_SKY, {{-128, -128, 128}, {-128, 128, 128}, {128, 128, 128}, {128, -128, 128}}, {0, 0, -1}, -1);
  // Four triangles meet at point 4, the top; the base has none.
  m.AddMesh(SHADER_STATUE, {{-104, 88, 0}, {-88, 88, 0}, {-88, 104, 0}, {-104, 104, 0}, {-96, 96, 32}},
            {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4});
  m.AddPatch(SHADER_CURVE, 3, 3, RaisedGrid(0, -96, 32, 16), 0);
  m.AddOtherFace(SHADER_LAMP, 4);
  // The last argument puts this wall in fog area 0, which Build adds afterwards.
  m.AddQuad(SHADER_WALL, {{64, 128, 0}, {128, 128, 0}, {128, 128, 64}, {64, 128, 64}}, {0, -1, 0}, 1, 0);
  m.AddPatch(SHADER_NOHULL, 3, 3, RaisedGrid(-32, -96, 32, 16));
  m.AddQuad(SHADER_DOOR, {{-8, -96, 0}, {8, -96, 0}, {8, -96, 96}, {-8, -96, 96}}, {0, 1, 0}, -1);
  m.AddQuad(SHADER_WALL, {{-64, -32, 56}, {-32, -32, 56}, {-32, 32, 56}, {-64, 32, 56}}, {0, 0, 1}, 0);
}

// The child numbers below are written out by hand, so leafs 0 to 3 and nodes 0 to 2 must be added
// in just this order.
void AddTree(MapWriter& m) {
  const int below = m.AddPlane(0, 0, 1, -16);
  // This finds the +x side of the clip brush, which also lies at x = 0, so no new plane is made.
  // AddBrushes must run first for that.
  const int alongX = m.AddPlane(1, 0, 0, 0);
  const int alongY = m.AddPlane(0, 1, 0, 0);
  m.AddLeaf(0, {-144, -144, -16}, {0, 144, 144},
            {FACE_FLOOR, FACE_WEST_WALL, FACE_SKY, FACE_STATUE, FACE_NOHULL_CURVE},
            {BRUSH_FLOOR, BRUSH_CEILING, BRUSH_WEST, BRUSH_SOUTH, BRUSH_NORTH, BRUSH_WATER, BRUSH_SLIME, BRUSH_CLIP});
  // The clip brush ends at x = 0 and so touches this leaf as well as leaf 0. The door and platform
  // brushes are in no leaf, as they belong to models 1 and 2.
  m.AddLeaf(1, {0, 0, -16}, {144, 144, 144}, {FACE_FLOOR, FACE_EAST_WALL, FACE_SKY, FACE_LAMP, FACE_FOGGY_WALL},
            {BRUSH_FLOOR, BRUSH_CEILING, BRUSH_EAST, BRUSH_NORTH, BRUSH_STEP, BRUSH_CLIP, BRUSH_FOG});
  m.AddLeaf(2, {0, -144, -16}, {144, 0, 144}, {FACE_FLOOR, FACE_EAST_WALL, FACE_SKY, FACE_CURVE},
            {BRUSH_FLOOR, BRUSH_CEILING, BRUSH_EAST, BRUSH_SOUTH, BRUSH_STEP});
  m.AddLeaf(-1, {-144, -144, -32}, {144, 144, -16}, {}, {BRUSH_FLOOR});
  // The first node is the root. LeafChild(3) is -4, which keeps leaf numbers apart from node
  // numbers.
  m.AddNode(below, 1, MapWriter::LeafChild(3), {-144, -144, -32}, {144, 144, 144});
  m.AddNode(alongX, 2, MapWriter::LeafChild(0), {-144, -144, -16}, {144, 144, 144});
  m.AddNode(alongY, MapWriter::LeafChild(1), MapWriter::LeafChild(2), {0, -144, -16}, {144, 144, 144});
}

}  // namespace

MapWriter Build() {
  MapWriter m;
  m.entities =
      "{\n\"classname\" \"worldspawn\"\n\"message\" \"Fixture room\"\n}\n"
      "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"-32 -64 24\"\n\"angle\" \"90\"\n}\n"
      "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"32 64 24\"\n\"angle\" \"270\"\n}\n"
      "{\n\"classname\" \"light\"\n\"origin\" \"0 0 120\"\n\"light\" \"300\"\n}\n"
      "{\n\"classname\" \"func_door\"\n\"model\" \"*1\"\n}\n";
  AddShaders(m);
  AddBrushes(m);
  AddFaces(m);
  AddTree(m);
  // The world must be model 0, and the door next, because its entity names it as "*1".
  m.AddModel({-144, -144, -16}, {144, 144, 144}, 0, NUM_WORLD_FACES, 0, NUM_WORLD_BRUSHES);
  m.AddModel({-8, -128, 0}, {8, -96, 96}, FACE_DOOR, 1, BRUSH_DOOR, 1);
  m.AddModel({-64, -32, 48}, {-32, 32, 56}, FACE_PLATFORM, 1, BRUSH_PLATFORM, 1);
  m.areas.push_back({"textures/fog/mist", BRUSH_FOG, -1});
  // The two images are lightmaps 0 and 1, the numbers the faces were given.
  m.AddLightmap(100, 50, 25);
  m.AddLightmap(200, 100, 50);
  // The rows match the clusters of leafs 0 to 2 and pack into one byte each: 0x03, 0x07 and 0x06.
  m.SetVisibility({{0, 1}, {0, 1, 2}, {1, 2}});
  return m;
}

}  // namespace Room
