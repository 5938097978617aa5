/*
 * Turns the raw bytes of a map into arrays of records and then tests the references between them,
 * so that later code can index without range tests of its own. Read drives it in a fixed order:
 * the header yields the lump table, the lumps are decoded through ByteReader, and the checks
 * follow, some relying on counts that earlier ones have set. Each step returns null on success or
 * a message, and the first message ends the run. Entity text, lightmaps and visibility are not
 * copied but stay pointers into the caller's buffer, which must outlive their use.
 */
#include "Engine/source/BSPFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Common/ByteReader.h"

// Bytes per record in the file, indexed by lump number. Each size must equal what the matching
// Decode reads: a node is 4 for the plane, 8 for two children and 24 for the box, 36 in all. The
// entries of 0 must not reach DecodeLump, which divides by the size.
const size_t BSP_ELEMENT_SIZE[BSP_NUM_LUMPS] = {0, 72, 16, 36, 48, 4, 4, 40, 12, 8, 44, 4, 72, 104, BSP_LIGHTMAP_BYTES, 0, 0};

namespace {

bool ReadInts(ByteReader& in, int32_t* out, int count) {
  for (int i = 0; i < count; ++i)
    if (!in.ReadS32(out[i])) return false;
  return true;
}

bool ReadFloats(ByteReader& in, float* out, int count) {
  for (int i = 0; i < count; ++i)
    if (!in.ReadFloat(out[i])) return false;
  return true;
}

// A fixed name field, cut to leave room for the terminator.
bool ReadName(ByteReader& in, char* out) {
  if (!in.ReadBytes(out, BSP_NAME_SIZE)) return false;
  out[BSP_NAME_SIZE - 1] = '\0';
  return true;
}

// The Decode overloads read fields in file order, since && runs left to right and stops at the
// first failed read. Reordering the terms would assign values to the wrong fields.
bool Decode(ByteReader& in, BspShader& out) {
  return ReadName(in, out.name) && in.ReadS32(out.surfaceFlags) && in.ReadS32(out.contents);
}

bool Decode(ByteReader& in, BspPlane& out) { return ReadFloats(in, out.normal, 3) && in.ReadFloat(out.dist); }

bool Decode(ByteReader& in, BspNode& out) {
  return in.ReadS32(out.plane) && ReadInts(in, out.children, 2) && ReadInts(in, out.box, 6);
}

bool Decode(ByteReader& in, BspLeaf& out) {
  return in.ReadS32(out.cluster) && in.ReadS32(out.area) && ReadInts(in, out.box, 6) &&
         in.ReadS32(out.firstLeafFace) && in.ReadS32(out.numLeafFaces) && in.ReadS32(out.firstLeafBrush) &&
         in.ReadS32(out.numLeafBrushes);
}

bool Decode(ByteReader& in, int32_t& out) { return in.ReadS32(out); }

bool Decode(ByteReader& in, BspModelRecord& out) {
  return ReadFloats(in, out.box, 6) && in.ReadS32(out.firstFace) && in.ReadS32(out.numFaces) &&
         in.ReadS32(out.firstBrush) && in.ReadS32(out.numBrushes);
}

bool Decode(ByteReader& in, BspBrush& out) {
  return in.ReadS32(out.firstSide) && in.ReadS32(out.numSides) && in.ReadS32(out.shader);
}

bool Decode(ByteReader& in, BspBrushSide& out) { return in.ReadS32(out.plane) && in.ReadS32(out.shader); }

bool Decode(ByteReader& in, Vertex& out) {
  return ReadFloats(in, out.xyz, 3) && ReadFloats(in, out.st, 2) && ReadFloats(in, out.lightmap, 2) &&
         ReadFloats(in, out.normal, 3) && in.ReadBytes(out.rgba, 4);
}

// The last integer is read only to use up the record and is then dropped.
bool Decode(ByteReader& in, BspArea& out) {
  int32_t unused;
  return ReadName(in, out.shader) && in.ReadS32(out.brush) && in.ReadS32(unused);
}

bool Decode(ByteReader& in, BspFace& out) {
  // These four integers lie in the middle of the record, so they have to be read for the lightmap
  // origin and all fields after it to land in place.
  int32_t unused[4];
  return in.ReadS32(out.shaderNum) && in.ReadS32(out.fogNum) && in.ReadS32(out.type) && in.ReadS32(out.firstVert) &&
         in.ReadS32(out.numVerts) && in.ReadS32(out.firstIndex) && in.ReadS32(out.numIndexes) &&
         in.ReadS32(out.lightmapNum) && ReadInts(in, unused, 4) && ReadFloats(in, out.lightmapOrigin, 3) &&
         ReadFloats(in, &out.lightmapVecs[0][0], 9) && in.ReadS32(out.patchWidth) && in.ReadS32(out.patchHeight);
}

// The records of one lump; a remainder shorter than a record is ignored.
template <class T>
bool DecodeLump(const uint8_t* data, const BspLump& lump, size_t elementSize, std::vector<T>& out) {
  // The offset and length have already passed RunInside in ReadHeader, so the pointer stays within
  // the file and the cast cannot meet a negative length.
  ByteReader in(data + lump.offset, static_cast<size_t>(lump.length));
  // The division rounds down: a plane lump of 40 bytes gives two records of 16 and leaves 8 bytes
  // unread.
  const size_t count = static_cast<size_t>(lump.length) / elementSize;
  out.resize(count);
  for (size_t i = 0; i < count; ++i) {
    // Each record gets a reader of its own, so a Decode that reads too much fails instead of
    // running into the next record.
    ByteReader record;
    if (!in.Take(elementSize, record) || !Decode(record, out[i])) return false;
  }
  return true;
}

// first and count describe a run inside an array of size entries.
bool RunInside(int64_t first, int64_t count, size_t size) {
  // The sum is taken in 64 bits because two int32 values from the file can exceed that range:
  // 2147483647 + 1 would otherwise overflow. An empty run may start right at the end of the array.
  return first >= 0 && count >= 0 && first + count <= static_cast<int64_t>(size);
}

bool IndexInside(int64_t index, size_t size) { return index >= 0 && index < static_cast<int64_t>(size); }

bool IsOddSize(int32_t size) { return size >= 1 && size <= BspFile::MAX_PATCH_SIZE && (size & 1) == 1; }

}  // namespace

// Formats into the member buffer, cutting a message that is too long. The returned pointer refers
// to this object, and the next Fail or Read overwrites its text.
const char* BspFile::Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(failure, sizeof failure, format, args);
  va_end(args);
  return failure;
}

// Returns null for a valid map, else the reason. Fixed messages are returned as literals and never
// reach the failure buffer, so callers should use the returned pointer. CheckVisibility has to
// come before CheckLeafs, which compares against numClusters.
const char* BspFile::Read(const uint8_t* data, size_t size) {
  failure[0] = '\0';
  const char* why = ReadHeader(data, size);
  if (why == nullptr) why = ReadLumps(data);
  if (why == nullptr) why = CheckVisibility();
  if (why == nullptr) why = CheckTree();
  if (why == nullptr) why = CheckLeafs();
  if (why == nullptr) why = CheckModels();
  if (why == nullptr) why = CheckFaces();
  if (why == nullptr) why = CheckBrushes();
  if (why == nullptr) why = CheckAreas();
  return why;
}

const char* BspFile::ReadHeader(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  uint32_t id = 0;
  int32_t version = 0;
  if (!in.ReadU32(id) || id != BSP_ID) return "Bad id";
  if (!in.ReadS32(version) || version != BSP_VERSION) return "Bad version";
  // Tested after id and version so that a short file of another kind is still reported by its id.
  // From here on the reads of the lump table cannot run out, which is why their results are
  // ignored.
  if (size < BSP_HEADER_SIZE) return "Header cut short";
  for (int i = 0; i < BSP_NUM_LUMPS; ++i) {
    in.ReadS32(lumps[i].offset);
    in.ReadS32(lumps[i].length);
    // The range of this lump is not tested, as nothing here reads its data; a map with odd values
    // there still loads.
    if (i == LUMP_UNUSED) continue;
    if (!RunInside(lumps[i].offset, lumps[i].length, size)) return Fail("Lump %d lies outside the file", i);
  }
  return nullptr;
}

const char* BspFile::ReadLumps(const uint8_t* data) {
  // The text is neither copied nor terminated here, so it must be read together with entityLength.
  entityText = reinterpret_cast<const char*>(data + lumps[LUMP_ENTITIES].offset);
  entityLength = lumps[LUMP_ENTITIES].length;
  const size_t* sizes = BSP_ELEMENT_SIZE;
  const bool decoded =
      DecodeLump(data, lumps[LUMP_SHADERS], sizes[LUMP_SHADERS], shaders) &&
      DecodeLump(data, lumps[LUMP_PLANES], sizes[LUMP_PLANES], planes) &&
      DecodeLump(data, lumps[LUMP_NODES], sizes[LUMP_NODES], nodes) &&
      DecodeLump(data, lumps[LUMP_LEAFS], sizes[LUMP_LEAFS], leafs) &&
      DecodeLump(data, lumps[LUMP_LEAFFACES], sizes[LUMP_LEAFFACES], leafFaces) &&
      DecodeLump(data, lumps[LUMP_LEAFBRUSHES], sizes[LUMP_LEAFBRUSHES], leafBrushes) &&
      DecodeLump(data, lumps[LUMP_MODELS], sizes[LUMP_MODELS], models) &&
      DecodeLump(data, lumps[LUMP_BRUSHES], sizes[LUMP_BRUSHES], brushes) &&
      DecodeLump(data, lumps[LUMP_BRUSHSIDES], sizes[LUMP_BRUSHSIDES], brushSides) &&
      DecodeLump(data, lumps[LUMP_VERTICES], sizes[LUMP_VERTICES], vertices) &&
      DecodeLump(data, lumps[LUMP_ELEMENTS], sizes[LUMP_ELEMENTS], elements) &&
      DecodeLump(data, lumps[LUMP_AREAS], sizes[LUMP_AREAS], areas) &&
      DecodeLump(data, lumps[LUMP_FACES], sizes[LUMP_FACES], faces);
  if (!decoded) return "A lump is cut short";
  lightmaps = data + lumps[LUMP_LIGHTMAPS].offset;
  numLightmaps = static_cast<int32_t>(static_cast<size_t>(lumps[LUMP_LIGHTMAPS].length) / BSP_LIGHTMAP_BYTES);
  visibilitySize = static_cast<size_t>(lumps[LUMP_VISIBILITY].length);
  // Null stands for a map without visibility, and CheckVisibility and CheckLeafs both branch on
  // it.
  visibility = visibilitySize > 0 ? data + lumps[LUMP_VISIBILITY].offset : nullptr;
  return nullptr;
}

const char* BspFile::CheckVisibility() {
  // Cleared first so that a map without visibility does not keep the counts of an earlier Read.
  numClusters = bytesPerCluster = 0;
  if (visibility == nullptr) return nullptr;
  ByteReader in(visibility, visibilitySize);
  if (!in.ReadS32(numClusters) || !in.ReadS32(bytesPerCluster) || numClusters < 0 || bytesPerCluster < 0)
    return "Bad visibility header";
  // A row holds one bit per cluster: 17 clusters need 3 bytes, since 2 * 8 = 16 is too few.
  // MarkLeaves relies on this when it reads byte cluster >> 3 of a row.
  if (static_cast<int64_t>(bytesPerCluster) * 8 < numClusters) return "Visibility rows too short for the clusters";
  if (!in.Fits(static_cast<size_t>(numClusters), static_cast<size_t>(bytesPerCluster)))
    return "Visibility rows outside their lump";
  return nullptr;
}

const char* BspFile::CheckTree() {
  if (nodes.empty()) return "No nodes";
  if (leafs.empty()) return "No leafs";
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (!IndexInside(nodes[i].plane, planes.size())) return Fail("Bad plane in node %zu", i);
    for (int32_t child : nodes[i].children) {
      // A negative child names leaf -1 - child: -1 is leaf 0 and -3 is leaf 2. All children are
      // tested before the walk below, which uses them as indices unchecked.
      const bool inside = child >= 0 ? IndexInside(child, nodes.size()) : IndexInside(-1 - int64_t{child}, leafs.size());
      if (!inside) return Fail("Bad child in node %zu", i);
    }
  }
  // Depth-first from the root, every node and leaf at most once.
  std::vector<bool> nodeSeen(nodes.size()), leafSeen(leafs.size());
  std::vector<std::pair<int32_t, int>> pending{{0, 1}};
  // The root counts as seen from the start, so a child that points back to it is rejected like any
  // other repeat.
  nodeSeen[0] = true;
  while (!pending.empty()) {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    // The root has depth 1 and leaves are not counted. The limit bounds the recursion of code such
    // as TraceNode, which goes one call deeper per level.
    if (depth > MAX_TREE_DEPTH) return "Node tree too deep";
    for (int32_t child : nodes[static_cast<size_t>(node)].children) {
      std::vector<bool>& seen = child >= 0 ? nodeSeen : leafSeen;
      const size_t index = static_cast<size_t>(child >= 0 ? child : -1 - child);
      // Refusing a second visit rules out loops and shared branches, and it ends the walk, as no
      // node is pushed twice. Nodes that are never reached are accepted.
      if (seen[index]) return Fail("Node tree reaches %s %zu twice", child >= 0 ? "node" : "leaf", index);
      seen[index] = true;
      if (child >= 0) pending.push_back({child, depth + 1});
    }
  }
  return nullptr;
}

const char* BspFile::CheckLeafs() {
  for (size_t i = 0; i < leafs.size(); ++i) {
    const BspLeaf& leaf = leafs[i];
    if (!RunInside(leaf.firstLeafFace, leaf.numLeafFaces, leafFaces.size())) return Fail("Bad faces in leaf %zu", i);
    if (!RunInside(leaf.firstLeafBrush, leaf.numLeafBrushes, leafBrushes.size()))
      return Fail("Bad brushes in leaf %zu", i);
    // Cluster -1 means none. Without visibility data there is no upper limit, because MarkLeaves
    // then marks every leaf and reads no row.
    if (leaf.cluster < -1 || (visibility != nullptr && leaf.cluster >= numClusters))
      return Fail("Bad cluster in leaf %zu", i);
  }
  for (int32_t brush : leafBrushes)
    if (!IndexInside(brush, brushes.size())) return "Bad leaf brush";
  return nullptr;
}

const char* BspFile::CheckModels() {
  // Model 0 is the world, so at least one model must exist.
  if (models.empty()) return "No models";
  for (size_t i = 0; i < models.size(); ++i) {
    if (!RunInside(models[i].firstFace, models[i].numFaces, faces.size())) return Fail("Bad faces in model %zu", i);
    if (!RunInside(models[i].firstBrush, models[i].numBrushes, brushes.size()))
      return Fail("Bad brushes in model %zu", i);
  }
  for (int32_t face : leafFaces)
    if (!IndexInside(face, faces.size())) return "Bad leaf face";
  return nullptr;
}

const char* BspFile::CheckFaces() {
  for (size_t i = 0; i < faces.size(); ++i) {
    // Faces of other types are skipped with their fields untested, so those fields must not be
    // used as indices.
    if (!IsLoadedFaceType(faces[i].type)) continue;
    if (const char* why = CheckFace(i, faces[i])) return why;
  }
  return nullptr;
}

const char* BspFile::CheckFace(size_t index, const BspFace& face) {
  if (!IndexInside(face.shaderNum, shaders.size())) return Fail("Bad shader in face %zu", index);
  if (face.fogNum != -1 && !IndexInside(face.fogNum, areas.size())) return Fail("Bad area in face %zu", index);
  // Negative numbers pass, and a map without lightmaps accepts any number.
  if (numLightmaps > 0 && face.lightmapNum >= numLightmaps) return Fail("Bad lightmap in face %zu", index);
  if (!RunInside(face.firstVert, face.numVerts, vertices.size())) return Fail("Bad vertices in face %zu", index);
  if (!RunInside(face.firstIndex, face.numIndexes, elements.size())) return Fail("Bad elements in face %zu", index);
  if (face.type == BSP_FACE_PATCH) {
    // The sizes are tested before they are multiplied, which keeps the product small. A 3 by 5
    // patch needs exactly 15 vertices, while 3 by 4 fails for its even side.
    if (!IsOddSize(face.patchWidth) || !IsOddSize(face.patchHeight) ||
        face.patchWidth * face.patchHeight != face.numVerts)
      return Fail("Bad patch size in face %zu", index);
    return nullptr;
  }
  if (face.numIndexes % 3 != 0) return Fail("Partial triangle in face %zu", index);
  for (int32_t i = 0; i < face.numIndexes; ++i) {
    const int32_t element = elements[static_cast<size_t>(face.firstIndex + i)];
    // Elements count from the face's first vertex, hence the comparison with numVerts: a face of 4
    // vertices may use 0 to 3 wherever its run begins.
    if (element < 0 || element >= face.numVerts) return Fail("Bad element in face %zu", index);
  }
  return nullptr;
}

const char* BspFile::CheckBrushes() {
  for (size_t i = 0; i < brushes.size(); ++i) {
    const BspBrush& brush = brushes[i];
    if (!RunInside(brush.firstSide, brush.numSides, brushSides.size())) return Fail("Bad sides in brush %zu", i);
    // With no side to lie in front of, every point would count as inside: PointInBrush would
    // return true everywhere and TraceBrush would report a start in solid.
    if (brush.numSides == 0) return Fail("Brush %zu has no sides", i);
    if (!IndexInside(brush.shader, shaders.size())) return Fail("Bad shader in brush %zu", i);
  }
  // All sides are tested, including those no brush refers to.
  for (size_t i = 0; i < brushSides.size(); ++i) {
    if (!IndexInside(brushSides[i].plane, planes.size())) return Fail("Bad plane in brush side %zu", i);
    if (!IndexInside(brushSides[i].shader, shaders.size())) return Fail("Bad shader in brush side %zu", i);
  }
  return nullptr;
}

const char* BspFile::CheckAreas() {
  for (size_t i = 0; i < areas.size(); ++i)
    if (!IndexInside(areas[i].brush, brushes.size())) return Fail("Bad brush in area %zu", i);
  return nullptr;
}
