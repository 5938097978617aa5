/*
 * Feeds the map loader rooms that are broken in one known way and checks that each is refused with
 * its own message, then feeds it odd but valid rooms that must load. A row of the damage table
 * changes either the room's records before they are written or the bytes afterwards, and the one
 * parameterised test runs that row from build to load. A refusal must come before materials or
 * textures are requested, and the same loader must still take a good map afterwards. The rows keep
 * the rest of the room consistent, so the check under test is the one that answers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Engine/source/BSPFile.h"
#include "tests/world/WorldFixture.h"

namespace {

using namespace Room;

// One damaged map: a change to the room's records, or to its written bytes, and the check
// that must refuse it.
struct Damage {
  const char* name;
  // Runs before the room is written, so the file's layout follows the change; null when the row
  // damages bytes instead.
  void (*records)(MapWriter& m);
  // Runs on the finished file, for damage such as wrong lump offsets or a cut end; null when the
  // row changes records.
  void (*bytes)(std::vector<uint8_t>& b);
  // The text between the parentheses of the error line. The test compares the whole output, so it
  // must match the loader's wording and record number exactly.
  const char* why;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Damage. Without it a failing row would be printed as raw bytes.
void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.name; }

// Rewrites only the lump's directory entry, offset first and length four bytes later. The lump's
// data stays where it is, so the entry no longer has to agree with it.
void SetLump(std::vector<uint8_t>& b, int lump, int32_t offset, int32_t length) {
  PutS32(b, LumpEntry(lump), offset);
  PutS32(b, LumpEntry(lump) + 4, length);
}

// A chain of nodes deeper than any walk may go, each with a leaf of its own in front.
void DeepTree(MapWriter& m) {
  const int plane = m.AddPlane(1, 0, 0, 1000);
  const int first = static_cast<int>(m.nodes.size());
  // The chain takes the place of leaf 2 behind node 2, and its last node points to leaf 2 again.
  // So every leaf is still reached just once, and depth is the only thing left to refuse.
  m.nodes[2].children[1] = first;
  for (int i = 0; i < BspFile::MAX_TREE_DEPTH; ++i) {
    const int leaf = m.AddLeaf(-1, {0, 0, 0}, {0, 0, 0}, {}, {});
    // Names the next node before it is added: with 3 nodes in the room, the first new node is 3
    // and its child is 4. This holds only while the loop adds nothing else to the nodes.
    const int next = i + 1 < BspFile::MAX_TREE_DEPTH ? first + i + 1 : MapWriter::LeafChild(2);
    m.AddNode(plane, MapWriter::LeafChild(leaf), next, {0, 0, 0}, {0, 0, 0});
  }
}

// The lump rows probe each end of the allowed range. LumpPastTheEnd starts 50 bytes before the end
// of the file and asks for 104. LumpEndOverflowing has an end of 4294967294, which would wrap to
// -2 in 32 bits and seem to lie inside the file, so the sum must not be taken in an int. Rows with
// a child, cluster or index use the first value past the range or one below the lowest allowed.
const Damage kDamages[] = {
    {"WrongId", [](MapWriter& m) { m.id = "IBSP"; }, nullptr, "Bad id"},
    {"WrongVersion", [](MapWriter& m) { m.version = 46; }, nullptr, "Bad version"},
    {"ShorterThanAnId", nullptr, [](std::vector<uint8_t>& b) { b.resize(3); }, "Bad id"},
    {"ShorterThanItsHeader", nullptr, [](std::vector<uint8_t>& b) { b.resize(100); }, "Header cut short"},
    {"LumpPastTheEnd", nullptr,
     [](std::vector<uint8_t>& b) { SetLump(b, LUMP_FACES, static_cast<int32_t>(b.size()) - 50, 104); },
     "Lump 13 lies outside the file"},
    {"LumpAtNegativeOffset", nullptr, [](std::vector<uint8_t>& b) { SetLump(b, LUMP_PLANES, -16, 16); },
     "Lump 2 lies outside the file"},
    {"LumpOfNegativeLength", nullptr, [](std::vector<uint8_t>& b) { SetLump(b, LUMP_ENTITIES, 144, -1); },
     "Lump 0 lies outside the file"},
    {"LumpEndOverflowing", nullptr, [](std::vector<uint8_t>& b) { SetLump(b, LUMP_VISIBILITY, INT_MAX, INT_MAX); },
     "Lump 16 lies outside the file"},
    {"NoNodes", [](MapWriter& m) { m.nodes.clear(); }, nullptr, "No nodes"},
    {"NoLeafs", [](MapWriter& m) { m.leafs.clear(); }, nullptr, "No leafs"},
    {"NodePlane", [](MapWriter& m) { m.nodes[1].plane = static_cast<int32_t>(m.planes.size()); }, nullptr,
     "Bad plane in node 1"},
    {"NodeChildNode", [](MapWriter& m) { m.nodes[0].children[0] = 3; }, nullptr, "Bad child in node 0"},
    {"NodeChildLeaf", [](MapWriter& m) { m.nodes[2].children[1] = MapWriter::LeafChild(4); }, nullptr,
     "Bad child in node 2"},
    {"NodeChildLowest", [](MapWriter& m) { m.nodes[2].children[1] = INT_MIN; }, nullptr, "Bad child in node 2"},
    {"TreeCycle", [](MapWriter& m) { m.nodes[2].children[0] = 1; }, nullptr, "Node tree reaches node 1 twice"},
    {"TreeBackToTheRoot", [](MapWriter& m) { m.nodes[1].children[0] = 0; }, nullptr,
     "Node tree reaches node 0 twice"},
    {"LeafTwice", [](MapWriter& m) { m.nodes[2].children[1] = MapWriter::LeafChild(1); }, nullptr,
     "Node tree reaches leaf 1 twice"},
    {"TreeTooDeep", DeepTree, nullptr, "Node tree too deep"},
    {"LeafFacesPastTheEnd", [](MapWriter& m) { m.leafs[2].numLeafFaces = 5; }, nullptr, "Bad faces in leaf 2"},
    {"LeafFacesNegative", [](MapWriter& m) { m.leafs[0].numLeafFaces = -1; }, nullptr, "Bad faces in leaf 0"},
    {"LeafBrushesBeforeTheStart", [](MapWriter& m) { m.leafs[1].firstLeafBrush = -1; }, nullptr,
     "Bad brushes in leaf 1"},
    {"LeafCluster", [](MapWriter& m) { m.leafs[1].cluster = 3; }, nullptr, "Bad cluster in leaf 1"},
    {"LeafClusterBelowNone", [](MapWriter& m) { m.leafs[3].cluster = -2; }, nullptr, "Bad cluster in leaf 3"},
    {"LeafBrush", [](MapWriter& m) { m.leafBrushes[4] = NUM_BRUSHES; }, nullptr, "Bad leaf brush"},
    {"LeafFacePastTheFaces", [](MapWriter& m) { m.leafFaces[0] = NUM_FACES; }, nullptr, "Bad leaf face"},
    {"LeafFaceNegative", [](MapWriter& m) { m.leafFaces[3] = -1; }, nullptr, "Bad leaf face"},
    {"NoModels", [](MapWriter& m) { m.models.clear(); }, nullptr, "No models"},
    {"ModelFaces", [](MapWriter& m) { m.models[2].numFaces = 2; }, nullptr, "Bad faces in model 2"},
    {"ModelBrushes", [](MapWriter& m) { m.models[1].firstBrush = -3; }, nullptr, "Bad brushes in model 1"},
    {"FaceShader", [](MapWriter& m) { m.faces[FACE_CURVE].shaderNum = NUM_SHADERS; }, nullptr,
     "Bad shader in face 5"},
    {"FaceArea", [](MapWriter& m) { m.faces[FACE_FLOOR].fogNum = 1; }, nullptr, "Bad area in face 0"},
    {"FaceAreaBelowNone", [](MapWriter& m) { m.faces[FACE_FLOOR].fogNum = -2; }, nullptr, "Bad area in face 0"},
    {"FaceLightmap", [](MapWriter& m) { m.faces[FACE_SKY].lightmapNum = 2; }, nullptr, "Bad lightmap in face 3"},
    {"FaceVertices", [](MapWriter& m) { m.faces[FACE_DOOR].numVerts = 100; }, nullptr, "Bad vertices in face 9"},
    {"FaceVerticesNegative", [](MapWriter& m) { m.faces[FACE_DOOR].firstVert = -4; }, nullptr,
     "Bad vertices in face 9"},
    {"FaceElements", [](MapWriter& m) { m.faces[FACE_STATUE].firstIndex = 50; }, nullptr, "Bad elements in face 4"},
    {"ElementPastTheFace", [](MapWriter& m) { m.elements[m.faces[FACE_STATUE].firstIndex + 2] = 5; }, nullptr,
     "Bad element in face 4"},
    {"ElementNegative", [](MapWriter& m) { m.elements[m.faces[FACE_FLOOR].firstIndex] = -1; }, nullptr,
     "Bad element in face 0"},
    {"PartialTriangle", [](MapWriter& m) { m.faces[FACE_FLOOR].numIndexes = 5; }, nullptr,
     "Partial triangle in face 0"},
    {"PatchEvenWidth",
     [](MapWriter& m) {
       // The curve is 3 points high, so a width of 2 needs 6 vertices. With the count set to
       // match, only the even width is wrong.
       m.faces[FACE_CURVE].patchWidth = 2;
       m.faces[FACE_CURVE].numVerts = 6;
     },
     nullptr, "Bad patch size in face 5"},
    {"PatchGridLargerThanItsVertices", [](MapWriter& m) { m.faces[FACE_NOHULL_CURVE].patchHeight = 5; }, nullptr,
     "Bad patch size in face 8"},
    {"PatchNegative",
     [](MapWriter& m) {
       // The product of -3 and -3 is 9, the same as for the curve's real 3 x 3 grid, so a check of
       // the product alone would let this through.
       m.faces[FACE_CURVE].patchWidth = -3;
       m.faces[FACE_CURVE].patchHeight = -3;
     },
     nullptr, "Bad patch size in face 5"},
    {"PatchTooLarge",
     [](MapWriter& m) {
       // Both sizes are odd, 67 x 1 matches the vertex count, and the vertices are extended to 120
       // so that the range from 0 to 66 exists. What remains to refuse is the size of the grid
       // itself.
       m.faces[FACE_CURVE].patchWidth = 67;
       m.faces[FACE_CURVE].patchHeight = 1;
       m.faces[FACE_CURVE].numVerts = 67;
       m.faces[FACE_CURVE].firstVert = 0;
       m.vertices.resize(120);
     },
     nullptr, "Bad patch size in face 5"},
    {"BrushSides", [](MapWriter& m) { m.brushes[BRUSH_PLATFORM].numSides = 7; }, nullptr, "Bad sides in brush 12"},
    {"BrushWithoutSides", [](MapWriter& m) { m.brushes[BRUSH_STEP].numSides = 0; }, nullptr,
     "Brush 6 has no sides"},
    {"BrushShader", [](MapWriter& m) { m.brushes[BRUSH_WATER].shader = -1; }, nullptr, "Bad shader in brush 7"},
    {"SidePlane", [](MapWriter& m) { m.brushSides[10].plane = static_cast<int32_t>(m.planes.size()); }, nullptr,
     "Bad plane in brush side 10"},
    {"SideShader", [](MapWriter& m) { m.brushSides[3].shader = NUM_SHADERS; }, nullptr,
     "Bad shader in brush side 3"},
    {"AreaBrush", [](MapWriter& m) { m.areas[0].brush = NUM_BRUSHES; }, nullptr, "Bad brush in area 0"},
    {"VisibilityHeaderCut", nullptr,
     [](std::vector<uint8_t>& b) { PutS32(b, LumpEntry(LUMP_VISIBILITY) + 4, 6); }, "Bad visibility header"},
    {"VisibilityNegativeClusters", [](MapWriter& m) { m.numClusters = -1; }, nullptr, "Bad visibility header"},
    {"VisibilityRowsTooShort",
     [](MapWriter& m) {
       // Nine rows of one byte fill the nine bytes, so the rows fit their lump. But a row has one
       // bit for each cluster, and nine bits need two bytes.
       m.numClusters = 9;
       m.visibilityRows.resize(9);
     },
     nullptr, "Visibility rows too short for the clusters"},
    {"VisibilityRowsPastTheLump",
     [](MapWriter& m) {
       // Each row now claims two bytes while the stored row bytes stay as they were, so the last
       // rows would be read past the lump.
       m.bytesPerCluster = 2;
     },
     nullptr, "Visibility rows outside their lump"},
    {"VisibilityRowsOverflowing",
     [](MapWriter& m) {
       // In 32 bits this product wraps to 1, which would look like a table that fits. The size has
       // to be worked out in a wider type.
       m.numClusters = INT_MAX;
       m.bytesPerCluster = INT_MAX;
     },
     nullptr, "Visibility rows outside their lump"},
};

class CorruptMapTest : public WorldTest, public ::testing::WithParamInterface<Damage> {};

// Takes one row through the whole path: build, change records, write, change bytes, load. The
// expectations after the refusal cover all that a half-finished load could leave: a loaded flag,
// materials, textures, entities or an open file.
TEST_P(CorruptMapTest, IsRefusedAndLeavesNothingBehind) {
  const Damage& damage = GetParam();
  MapWriter room = Build();
  if (damage.records != nullptr) damage.records(room);
  std::vector<uint8_t> bytes = room.Write();
  if (damage.bytes != nullptr) damage.bytes(bytes);
  EXPECT_FALSE(LoadBytes(bytes));
  // Equality, not a search: the usual loading line must not be printed before the refusal, nor a
  // second error after it.
  EXPECT_EQ(std::string("*** room is not a valid map. (") + damage.why + ")\n", output.text);
  EXPECT_FALSE(bsp.IsLoaded());
  // No material or texture has been asked for, which shows that the checks run before the loader
  // takes anything it would have to give back.
  EXPECT_TRUE(materials.log.empty());
  EXPECT_TRUE(textures.uploads.empty());
  // The entity list can be asked for without a map, and is then empty rather than null.
  EXPECT_EQ(0, bsp.GetEntities()->GetCount());
  EXPECT_EQ(0, files.openFiles);
  // The program goes on: the next map loads.
  EXPECT_TRUE(Load(Build(), "good"));
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Checks, CorruptMapTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Files that look damaged but are read the way the format says.
class AcceptedMapTest : public WorldTest {};

TEST_F(AcceptedMapTest, ARemainderShorterThanARecordIsIgnored) {
  std::vector<uint8_t> bytes = Build().Write();
  const int32_t faces = GetS32(bytes, LumpEntry(LUMP_FACES) + 4);
  // The three bytes after the faces belong to the lightmap lump; the face count stays 11.
  PutS32(bytes, LumpEntry(LUMP_FACES) + 4, faces + 3);
  ASSERT_TRUE(LoadBytes(bytes)) << output.text;
  // The report counts the faces that became surfaces: 7 planar, 1 mesh and 2 patches. The lamp's
  // face is in the file but is of a kind that is not loaded.
  EXPECT_TRUE(output.Printed("num faces = 10\n"));
}

TEST_F(AcceptedMapTest, ALeafFaceOfAnInlineModelHoldsNoSurface) {
  MapWriter room = Build();
  // Compilers give inline models leaves of their own, outside the tree, listing their faces.
  const int leaf = room.AddLeaf(-1, {-8, -128, 0}, {8, -96, 96}, {FACE_DOOR}, {BRUSH_DOOR});
  ASSERT_TRUE(Load(room)) << output.text;
  EXPECT_EQ(1, bsp.leafs[leaf].numFaces);
  // The entry stays in the list as null, so the count still matches the file. Code that walks a
  // leaf's faces must test each one for null.
  EXPECT_EQ(nullptr, bsp.leafs[leaf].faces[0]);
  // No node leads to this leaf, so it has no parent; the tree check does not demand that every
  // leaf be reached.
  EXPECT_EQ(nullptr, bsp.leafs[leaf].parent);
}

TEST_F(AcceptedMapTest, FacesOfOtherKindsAreNotChecked) {
  MapWriter room = Build();
  // In a face of a loaded kind each of these three values would be refused: lightmap 2 already is
  // for the sky. The lamp gets no surface, so nothing reads them.
  room.faces[FACE_LAMP].shaderNum = 999;
  room.faces[FACE_LAMP].numVerts = 1 << 20;
  room.faces[FACE_LAMP].lightmapNum = 1234;
  EXPECT_TRUE(Load(room)) << output.text;
}

TEST_F(AcceptedMapTest, WithoutLightmapsAnyLightmapNumberStands) {
  MapWriter room = Build();
  // With no lightmaps there is no range to check against, and the numbers the other faces still
  // carry have to pass as well. InitWorld later sets them to -1.
  room.lightmaps.clear();
  room.faces[FACE_FLOOR].lightmapNum = 5;
  EXPECT_TRUE(Load(room)) << output.text;
}

}  // namespace
