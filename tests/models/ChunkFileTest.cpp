// The mesh and animation file readers: what they keep of good files, and how they refuse bad
// ones, byte for byte, with nothing of a bad file left loaded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "Animation/include/AnimMng.h"
#include "Animation/include/MeshMng.h"
#include "Animation/source/AnimFile.h"
#include "Animation/source/MeshFile.h"
#include "Kernel/include/Kernel.h"
#include "tests/models/ModelFiles.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/FakeFileSystem.h"

namespace {

// Puts fakes behind the fsys and out globals for the length of one test, so that Load finds its
// files in the files map and what it prints gathers in output.text.
class ChunkFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fsys = &files;
    out = &output;
  }
  void TearDown() override {
    // Holds for refused files as well as good ones: each way out of a load has to close what it
    // opened.
    EXPECT_EQ(files.openFiles, 0);
    // The fakes are members and die with the fixture, so the globals are cleared while the fakes
    // still exist.
    fsys = nullptr;
    out = nullptr;
  }

  FakeFileSystem files;
  CaptureOutput output;
};

float Get(const Vertex& v, int i) { return v.xyz[i]; }

TEST_F(ChunkFileTest, AMeshKeepsItsTrianglesRestGeometryLinksAndBoneNames) {
  chunk::MeshDesc mesh = QuadMesh();
  // Vertex 3 hangs on both bones, so that the test can follow a vertex to more than one link.
  mesh.vertices[3].links = {{0, 0.25f}, {1, 0.75f}};
  files.files["quad.msh"] = chunk::MeshFileBytes(mesh, TwoBoneNames());
  MeshFile file;
  ASSERT_TRUE(file.Load("quad.msh")) << output.text;
  // The count is printed even when nothing was removed.
  EXPECT_EQ(output.text, "### 0 links removed\n");
  EXPECT_STREQ(file.name, "quad.msh");

  ASSERT_EQ(file.surface.numVerts, 4);
  ASSERT_EQ(file.surface.numIndexes, 6);
  EXPECT_EQ(file.surface.storage, SURF_DYNAMIC);
  EXPECT_EQ(file.surface.staticId, -1);
  // Each face's winding is reversed.
  const int32_t indexes[6] = {2, 1, 0, 2, 3, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(file.surface.indexes[i], indexes[i]) << i;
  // In the plain quad each texture vertex goes with the geometric vertex of the same number, so
  // render vertex r comes from vertex r. A texture vertex shared by two geometric ones breaks this
  // match.
  for (int r = 0; r < 4; ++r) {
    const Vertex& v = file.surface.verts[r];
    EXPECT_EQ(file.SourceVertex(r), r);
    EXPECT_FLOAT_EQ(v.st[0], mesh.texVerts[2 * r]);
    EXPECT_FLOAT_EQ(v.st[1], mesh.texVerts[2 * r + 1]);
    // Before any pose the surface shows the rest geometry, in white.
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(Get(v, k), mesh.vertices[r].position[k]);
    EXPECT_FLOAT_EQ(v.normal[2], 1.0f);
    // The AND of the four bytes is 255 only if each of them is 255.
    EXPECT_EQ(v.rgba[0] & v.rgba[1] & v.rgba[2] & v.rgba[3], 255);
  }

  EXPECT_TRUE(file.hasLinks);
  ASSERT_EQ(file.numLinkVerts, 4);
  EXPECT_FLOAT_EQ(file.linkVerts[3].position[0], 1.0f);
  ASSERT_EQ(file.linkVerts[3].numLinks, 2);
  // The links of a vertex lie side by side in file.links, starting at firstLink, so its second
  // link is at firstLink + 1.
  const BoneLink& second = file.links[file.linkVerts[3].firstLink + 1];
  EXPECT_EQ(second.bone, 1);
  EXPECT_FLOAT_EQ(second.blend, 0.75f);
  ASSERT_EQ(file.boneNames.GetCount(), 2);
  EXPECT_STREQ(file.boneNames.GetName(1), "tip");
}

TEST_F(ChunkFileTest, LinksOfAHundredthOrLessAreDroppedAndCounted) {
  chunk::MeshDesc mesh = QuadMesh();
  // Both links go, as 0.01 itself is on the dropping side, and the vertex is left with none.
  // Vertex 1 loses its middle link, which makes three in all, and its two remaining links close
  // up: the one at firstLink + 1 is the last of the three written.
  mesh.vertices[0].links = {{0, 0.01f}, {1, 0.005f}};
  mesh.vertices[1].links = {{0, 0.5f}, {1, 0.0f}, {1, 0.5f}};
  files.files["quad.msh"] = chunk::MeshFileBytes(mesh, TwoBoneNames());
  MeshFile file;
  ASSERT_TRUE(file.Load("quad.msh"));
  EXPECT_EQ(output.text, "### 3 links removed\n");
  EXPECT_EQ(file.linkVerts[0].numLinks, 0);
  ASSERT_EQ(file.linkVerts[1].numLinks, 2);
  EXPECT_EQ(file.links[file.linkVerts[1].firstLink + 1].bone, 1);
}

TEST_F(ChunkFileTest, AMeshWithoutLinksKeepsItsRestGeometry) {
  chunk::MeshDesc mesh = QuadMesh();
  mesh.hasLinks = false;
  files.files["quad.msh"] = chunk::MeshFileBytes(mesh, {});
  MeshFile file;
  ASSERT_TRUE(file.Load("quad.msh"));
  EXPECT_FALSE(file.hasLinks);
  // The link vertices are there without any links too: they carry the rest positions, each with a
  // link count of 0.
  ASSERT_EQ(file.numLinkVerts, 4);
  EXPECT_FLOAT_EQ(file.linkVerts[3].position[1], 1.0f);
  EXPECT_EQ(file.linkVerts[3].numLinks, 0);
  EXPECT_EQ(file.boneNames.GetCount(), 0);
}

// One texture vertex used with two geometric vertices: each pairing shows its own vertex.
TEST_F(ChunkFileTest, ATextureVertexSharedByTwoGeometricVerticesGetsARenderVertexForEach) {
  chunk::MeshDesc mesh = QuadMesh();
  mesh.faces[1] = {{1, 3, 2}, {1, 3, 0}};  // texture vertex 0 with geometric vertices 0 and 2
  files.files["quad.msh"] = chunk::MeshFileBytes(mesh, TwoBoneNames());
  MeshFile file;
  ASSERT_TRUE(file.Load("quad.msh"));
  // Four texture vertices but five pairings. The first use of texture vertex 0 keeps render vertex
  // 0, and its second use, with geometric vertex 2, is added at the end as 4.
  ASSERT_EQ(file.surface.numVerts, 5);
  EXPECT_EQ(file.SourceVertex(0), 0);
  EXPECT_EQ(file.SourceVertex(4), 2);
  // Face 1 has the texture vertices 1, 3, 0. With the winding reversed its last corner comes
  // first, so the added render vertex is at index 3.
  EXPECT_EQ(file.surface.indexes[3], 4);
  EXPECT_FLOAT_EQ(file.surface.verts[4].st[0], 0.0f);
  EXPECT_FLOAT_EQ(file.surface.verts[4].xyz[1], 1.0f);
  EXPECT_FLOAT_EQ(file.surface.verts[0].xyz[1], 0.0f);
}

TEST_F(ChunkFileTest, ThePropertyStringIsPrintedUpToItsLengthOrItsTerminator) {
  // The property is a std::string so that the second row can hold a zero byte. Its length of 5 is
  // given explicitly, since building it from the literal alone would stop after ab.
  const struct {
    std::string property;
    const char* printed;
  } rows[] = {{"abc", "abc"}, {std::string("ab\0cd", 5), "ab"}};
  for (const auto& row : rows) {
    chunk::MeshDesc mesh = QuadMesh();
    mesh.property = row.property;
    files.files["quad.msh"] = chunk::MeshFileBytes(mesh, TwoBoneNames());
    // Output gathers over loads, so it is emptied for each row to let the whole text be compared.
    output.text.clear();
    MeshFile file;
    EXPECT_TRUE(file.Load("quad.msh"));
    EXPECT_EQ(output.text, std::string("### property string: ") + row.printed + "\n### 0 links removed\n");
  }
}

TEST_F(ChunkFileTest, HeaderAndTableOddsThatStillRead) {
  // The signature's two free bytes may hold anything.
  chunk::FileWriter junk(chunk::kFileTypeGeom);
  // Index 7 comes after the terminator at index 6. The terminator itself is checked: kBadMeshes
  // has a row that overwrites it and is refused.
  junk.signature[7] = 'x';
  junk.AddChunk(chunk::GeometryChunk(QuadMesh()));
  junk.AddChunk(chunk::BoneNameListChunk(TwoBoneNames()));
  files.files["junk.msh"] = junk.Bytes();
  MeshFile withJunk;
  EXPECT_TRUE(withJunk.Load("junk.msh"));
  EXPECT_EQ(withJunk.surface.numVerts, 4);

  // Only the count field's first byte counts: 256 is no chunk, so an empty mesh.
  chunk::FileWriter wide(chunk::kFileTypeGeom);
  wide.AddChunk(chunk::GeometryChunk(QuadMesh()));
  // Stored low byte first, 256 starts with a zero byte. The geometry chunk is in the file, but
  // with a count of 0 its table entry is not looked at.
  wide.countField = 256;
  files.files["wide.msh"] = wide.Bytes();
  MeshFile empty;
  EXPECT_TRUE(empty.Load("wide.msh"));
  EXPECT_EQ(empty.surface.numVerts, 0);
  EXPECT_EQ(empty.numLinkVerts, 0);

  // A mesh file without a geometry chunk is an empty mesh.
  chunk::FileWriter namesOnly(chunk::kFileTypeGeom);
  namesOnly.AddChunk(chunk::BoneNameListChunk(TwoBoneNames()));
  files.files["names.msh"] = namesOnly.Bytes();
  MeshFile names;
  EXPECT_TRUE(names.Load("names.msh"));
  EXPECT_EQ(names.surface.numIndexes, 0);
  // The name list is read in its own right and does not depend on a geometry chunk.
  EXPECT_EQ(names.boneNames.GetCount(), 2);
}

TEST_F(ChunkFileTest, BoneNamesAreCutInsideTheirSixtyFourBytes) {
  // 64 letters fill the whole field and leave no room for a terminator, so the reader has to give
  // up the last letter to end the string: 63 remain.
  files.files["long.msh"] = chunk::MeshFileBytes(QuadMesh(), {std::string(64, 'a'), "tip"});
  MeshFile file;
  ASSERT_TRUE(file.Load("long.msh"));
  EXPECT_EQ(std::string(file.boneNames.GetName(0)), std::string(63, 'a'));
}

TEST_F(ChunkFileTest, AnAnimationKeepsItsHeaderWordsBoneTreeKeysAndNames) {
  chunk::BoneAnimDesc anim;
  anim.header[0] = 7;
  anim.header[3] = 0xDEADBEEF;
  anim.root = TwoBoneRest();
  // TwoBoneRest already gives the tip one key, so this one at time 10 becomes keys[1].
  anim.root.children[0].keys.push_back(KeyAbout(10, 2, 3, 4, 90));
  chunk::FileWriter writer(chunk::kFileTypeAnim);
  writer.AddChunk(chunk::BoneNameListChunk({"old"}));
  writer.AddChunk(chunk::BoneAnimChunk(anim));
  writer.AddChunk(chunk::BoneNameListChunk(TwoBoneNames()));
  files.files["two.ani"] = writer.Bytes();
  AnimFile file;
  ASSERT_TRUE(file.Load("two.ani")) << output.text;
  EXPECT_EQ(output.text, "");
  EXPECT_EQ(file.header[0], 7u);
  EXPECT_EQ(file.header[3], 0xDEADBEEFu);
  ASSERT_NE(file.root, nullptr);
  EXPECT_EQ(file.root->parent, nullptr);
  ASSERT_EQ(file.root->nChildren, 1);
  const BoneKeyNode& tip = file.root->children[0];
  // parent is a plain pointer to the node that holds the child, so the nodes have to stay where
  // they are in memory once the tree is linked.
  EXPECT_EQ(tip.parent, file.root.get());
  EXPECT_EQ(tip.id, 1u);
  ASSERT_EQ(tip.numKeys, 2);
  EXPECT_EQ(tip.keys[1].time, 10);
  EXPECT_FLOAT_EQ(tip.keys[1].position[2], 4.0f);
  // The key turns by 90 degrees, and the fourth component of its quaternion is the cosine of half
  // the angle: cos(45 degrees) = sqrt(0.5).
  EXPECT_NEAR(tip.keys[1].rotation[3], std::sqrt(0.5f), 1e-6);
  // A later name list replaces an earlier one.
  ASSERT_EQ(file.boneNames.GetCount(), 2);
  EXPECT_STREQ(file.boneNames.GetName(0), "root");
}

TEST_F(ChunkFileTest, ASecondSkeletonInAnAnimationIsReportedAndSkipped) {
  chunk::BoneAnimDesc first, second;
  first.root = TwoBoneRest();
  second.root.id = 5;
  chunk::FileWriter writer(chunk::kFileTypeAnim);
  writer.AddChunk(chunk::BoneAnimChunk(first));
  writer.AddChunk(chunk::BoneAnimChunk(second));
  files.files["twice.ani"] = writer.Bytes();
  AnimFile file;
  ASSERT_TRUE(file.Load("twice.ani"));
  // A second name list replaces the first, but a second skeleton does not: the load succeeds, the
  // message is printed, and the first tree stays, with root id 0 and not 5.
  EXPECT_EQ(output.text, "*** Multiple skeletons in file twice.ani\n");
  EXPECT_EQ(file.root->id, 0u);
  EXPECT_EQ(file.root->nChildren, 1);
}

TEST_F(ChunkFileTest, AnAnimationWithoutABoneAnimChunkHasNoBoneTree) {
  chunk::FileWriter writer(chunk::kFileTypeAnim);
  writer.AddChunk(chunk::BoneNameListChunk(TwoBoneNames()));
  files.files["names.ani"] = writer.Bytes();
  AnimFile file;
  ASSERT_TRUE(file.Load("names.ani"));
  // The load succeeds with a null root, so whoever walks the tree has to check for it first.
  EXPECT_EQ(file.root, nullptr);
}

// A bad file: what it is called, its bytes (none: missing), and every line printed.
struct BadFile {
  const char* what;
  // A function and not the bytes themselves, so that each file is built when its row runs and not
  // while the global tables are being initialised.
  std::function<std::string()> bytes;
  const char* printed;
};

// Keeps the first size bytes; a size past the end leaves the string whole.
std::string Cut(std::string bytes, size_t size) { return bytes.substr(0, size); }

std::string QuadFile() { return chunk::MeshFileBytes(QuadMesh(), TwoBoneNames()); }

// The quad and its names with the table first, so that a cut falls inside the chunks.
std::string QuadTableFirst() {
  chunk::FileWriter writer(chunk::kFileTypeGeom);
  // With the table behind the chunks, a cut would damage the table first and the file would be
  // refused before a chunk reader saw it.
  writer.tableFirst = true;
  writer.AddChunk(chunk::GeometryChunk(QuadMesh()));
  writer.AddChunk(chunk::BoneNameListChunk(TwoBoneNames()));
  return writer.Bytes();
}

// Builds the quad file with one fault in its geometry. change edits the description before it
// becomes bytes, so everything it does not touch stays consistent.
template <class Change>
std::string Quad(Change change) {
  chunk::MeshDesc mesh = QuadMesh();
  change(mesh);
  return chunk::MeshFileBytes(mesh, TwoBoneNames());
}

// The counterpart of Quad for faults outside the chunks: change gets the writer after both chunks
// are added and can spoil the signature, the header fields and the table.
template <class Change>
std::string MeshWith(Change change) {
  chunk::FileWriter writer(chunk::kFileTypeGeom);
  writer.AddChunk(chunk::GeometryChunk(QuadMesh()));
  writer.AddChunk(chunk::BoneNameListChunk(TwoBoneNames()));
  change(writer);
  return writer.Bytes();
}

std::string MeshWithNames(const chunk::NameListDesc& names) {
  chunk::FileWriter writer(chunk::kFileTypeGeom);
  writer.AddChunk(chunk::GeometryChunk(QuadMesh()));
  // The table entry gets the right type and version whatever names says, so the reader still finds
  // the chunk and meets the fault inside it.
  writer.AddChunk(chunk::kBoneNameListChunk, 0x201, chunk::BoneNameListChunk(names));
  return writer.Bytes();
}

// The printed text also fixes how far each load gets. A geometry fault ends it before the links
// are counted, so those rows lack the links removed line. Faults in the name list, or in matching
// links to names, come after the geometry has been read, so there that line stands first. Where a
// reader has a message of its own, it comes before the general one that names the file.
const BadFile kBadMeshes[] = {
    {"missing", nullptr, "*** Error loading mesh file: bad.msh\n"},
    {"wrong signature", [] { return MeshWith([](chunk::FileWriter& w) { w.signature[5] = 'a'; }); },
     "*** Invalid mesh file: bad.msh (wrong signature)\n"},
    {"signature without its terminator",
     [] { return MeshWith([](chunk::FileWriter& w) { w.signature[6] = '!'; }); },
     "*** Invalid mesh file: bad.msh (wrong signature)\n"},
    {"file shorter than a signature", [] { return Cut(QuadFile(), 5); },
     "*** Invalid mesh file: bad.msh (wrong signature)\n"},
    {"header cut short", [] { return Cut(QuadFile(), 14); }, "*** Invalid mesh file: bad.msh (header cut short)\n"},
    {"animation file type", [] { return MeshWith([](chunk::FileWriter& w) { w.fileType = chunk::kFileTypeAnim; }); },
     "*** Invalid mesh file: bad.msh (wrong file type)\n"},
    {"animation version", [] { return MeshWith([](chunk::FileWriter& w) { w.version = 0x290; }); },
     "*** Invalid mesh file: bad.msh (wrong version number)\n"},
    {"no chunk table", [] { return MeshWith([](chunk::FileWriter& w) { w.noTable = true; }); },
     "*** Invalid mesh file: bad.msh (no chunk table)\n"},
    {"table past the end", [] { return MeshWith([](chunk::FileWriter& w) { w.tableOffset = 100000; }); },
     "*** Invalid mesh file: bad.msh (chunk table past the end of the file)\n"},
    {"more entries than the table holds", [] { return MeshWith([](chunk::FileWriter& w) { w.countField = 3; }); },
     "*** Invalid mesh file: bad.msh (chunk table past the end of the file)\n"},
    {"geometry past the end",
     [] {
       // Just a table entry that points to offset 5000, with no chunk behind it.
       chunk::FileWriter w(chunk::kFileTypeGeom);
       w.AddEntry(chunk::kMeshChunk, 0x201, 5000);
       return w.Bytes();
     },
     "*** Bad geometry chunk in bad.msh.\n"},
    {"wrong geometry type", [] { return Quad([](chunk::MeshDesc& m) { m.type = chunk::kBoneAnimChunk; }); },
     "*** Wrong mesh type.\n*** Bad geometry chunk in bad.msh.\n"},
    {"wrong geometry version", [] { return Quad([](chunk::MeshDesc& m) { m.version = 0x200; }); },
     "*** Wrong mesh version.\n*** Bad geometry chunk in bad.msh.\n"},
    {"no texture vertices", [] { return Quad([](chunk::MeshDesc& m) { m.nTVerts = 0; }); },
     "*** Mesh without texture coordinates.\n*** Bad geometry chunk in bad.msh.\n"},
    {"no faces", [] { return Quad([](chunk::MeshDesc& m) { m.nFaces = 0; }); },
     "*** Mesh without texture faces.\n*** Bad geometry chunk in bad.msh.\n"},
    {"negative vertex count", [] { return Quad([](chunk::MeshDesc& m) { m.nVerts = -4; }); },
     "*** Bad geometry chunk in bad.msh.\n"},
    {"negative face count", [] { return Quad([](chunk::MeshDesc& m) { m.nFaces = -1; }); },
     "*** Bad geometry chunk in bad.msh.\n"},
    {"more vertices than bytes", [] { return Quad([](chunk::MeshDesc& m) { m.nVerts = 0x7FFFFFFF; }); },
     "*** Bad geometry chunk in bad.msh.\n"},
    {"more texture vertices than bytes", [] { return Quad([](chunk::MeshDesc& m) { m.nTVerts = 100000; }); },
     "*** Bad geometry chunk in bad.msh.\n"},
    {"property string past the end", [] { return Quad([](chunk::MeshDesc& m) { m.propertyLength = 100000; }); },
     "*** Bad geometry chunk in bad.msh.\n"},
    {"negative property length", [] { return Quad([](chunk::MeshDesc& m) { m.propertyLength = -2; }); },
     "*** Bad geometry chunk in bad.msh.\n"},
    {"geometric vertex past the last", [] { return Quad([](chunk::MeshDesc& m) { m.faces[1].g[2] = 4; }); },
     "*** Bad geometry chunk in bad.msh.\n"},
    {"negative texture vertex", [] { return Quad([](chunk::MeshDesc& m) { m.faces[0].t[1] = -1; }); },
     "*** Bad geometry chunk in bad.msh.\n"},
    {"texture vertex past the last", [] { return Quad([](chunk::MeshDesc& m) { m.faces[0].t[0] = 4; }); },
     "*** Bad geometry chunk in bad.msh.\n"},
    {"links cut short", [] { return Cut(QuadTableFirst(), 48 + 36 + 4 * 24 + 2 * 20 + 4 * 8 + 2 * 12 + 4 + 10); },
     "*** Bad geometry chunk in bad.msh.\n"},
    {"negative link bone", [] { return Quad([](chunk::MeshDesc& m) { m.vertices[2].links[0].bone = -1; }); },
     "*** Bad geometry chunk in bad.msh.\n"},
    {"link to a bone the list lacks", [] { return Quad([](chunk::MeshDesc& m) { m.vertices[2].links[0].bone = 2; }); },
     "### 0 links removed\n*** Mesh bad.msh links bones that its bone name list lacks.\n"},
    {"links without a bone name list",
     [] {
       // Links can be matched to names only after the chunks are read, as the name list follows
       // the geometry in these files. With no list at all, even bone 0 is one that the list lacks.
       chunk::FileWriter w(chunk::kFileTypeGeom);
       w.AddChunk(chunk::GeometryChunk(QuadMesh()));
       return w.Bytes();
     },
     "### 0 links removed\n*** Mesh bad.msh links bones that its bone name list lacks.\n"},
    {"wrong name list type",
     [] {
       chunk::NameListDesc names;
       names.names = TwoBoneNames();
       names.type = chunk::kMeshChunk;
       return MeshWithNames(names);
     },
     "### 0 links removed\n*** Wrong bone name list type.\n*** Bad bone name list chunk in bad.msh\n"},
    {"wrong name list version",
     [] {
       chunk::NameListDesc names;
       names.names = TwoBoneNames();
       names.version = 0x290;
       return MeshWithNames(names);
     },
     "### 0 links removed\n*** Wrong bone name list version.\n*** Bad bone name list chunk in bad.msh\n"},
    {"more names than bytes",
     [] {
       chunk::NameListDesc names;
       names.names = TwoBoneNames();
       // The count claims three names where the bytes hold two, so the reader has to compare the
       // count with the bytes that are left before it reads the names.
       names.count = 3;
       return MeshWithNames(names);
     },
     "### 0 links removed\n*** Bad bone name list chunk in bad.msh\n"},
};

std::string TwoBoneAnim() { return chunk::AnimFileBytes(TwoBoneRest(), TwoBoneNames()); }

// Holds the chunks of TwoBoneAnim with the table in front, so that a cut can fall inside the bone
// tree while the table entry that leads there is still whole.
std::string TwoBoneAnimTableFirst() {
  chunk::BoneAnimDesc anim;
  anim.root = TwoBoneRest();
  chunk::FileWriter writer(chunk::kFileTypeAnim);
  writer.tableFirst = true;
  writer.AddChunk(chunk::BoneAnimChunk(anim));
  writer.AddChunk(chunk::BoneNameListChunk(TwoBoneNames()));
  return writer.Bytes();
}

// Builds the two bone animation with one fault in its bone chunk; change edits the description
// before it is written.
template <class Change>
std::string AnimWith(Change change) {
  chunk::BoneAnimDesc anim;
  anim.root = TwoBoneRest();
  change(anim);
  chunk::FileWriter writer(chunk::kFileTypeAnim);
  // The entry's type and version are fixed here and not taken from anim. Otherwise a row that
  // spoils them could also change the table, and the reader might pass the chunk by without
  // reporting it.
  writer.AddChunk(chunk::kBoneAnimChunk, 0x290, chunk::BoneAnimChunk(anim));
  writer.AddChunk(chunk::BoneNameListChunk(TwoBoneNames()));
  return writer.Bytes();
}

// A chain of bones, each the only child of the one before.
chunk::BoneDesc Chain(int length) {
  chunk::BoneDesc bone;
  // The ids count down along the chain: the root has length and the last bone has 1.
  bone.id = static_cast<uint32_t>(length);
  // A length of 1 ends the recursion; anything less also gives a single bone.
  if (length > 1) bone.children.push_back(Chain(length - 1));
  return bone;
}

// The two rows about bounds hold trees in which every count matches its bytes; they are refused
// for their size alone. The reader therefore needs limits of its own on depth and on the number of
// bones, besides checking that the bytes are there.
const BadFile kBadAnimations[] = {
    {"missing", nullptr, "*** Error loading animation file: bad.ani\n"},
    {"wrong signature", [] { return std::string("Zanthe-") + TwoBoneAnim().substr(7); },
     "*** Invalid animation file: bad.ani (wrong signature)\n"},
    {"mesh file", [] { return QuadFile(); }, "*** Invalid animation file: bad.ani (wrong file type)\n"},
    {"mesh version",
     [] {
       // Patches the finished bytes, so that only this header field is wrong. The version is at
       // offset 12, and the table offset that the next row overwrites is at 16.
       std::string bytes = TwoBoneAnim();
       chunk::SetU32(bytes, 12, 0x201);
       return bytes;
     },
     "*** Invalid animation file: bad.ani (wrong version number)\n"},
    {"no chunk table",
     [] {
       std::string bytes = TwoBoneAnim();
       chunk::SetU32(bytes, 16, chunk::kNoChunkTable);
       return bytes;
     },
     "*** Invalid animation file: bad.ani (no chunk table)\n"},
    {"wrong bone anim chunk type", [] { return AnimWith([](chunk::BoneAnimDesc& a) { a.type = chunk::kMeshChunk; }); },
     "*** Bad bone anim chunk type\n*** Bad bone anim chunk in bad.ani\n"},
    {"wrong bone anim chunk version", [] { return AnimWith([](chunk::BoneAnimDesc& a) { a.version = 0x201; }); },
     "*** Bad bone anim chunk version\n*** Bad bone anim chunk in bad.ani\n"},
    {"more keys than bytes", [] { return AnimWith([](chunk::BoneAnimDesc& a) { a.root.children[0].numKeys = 50; }); },
     "*** Bad bone anim chunk in bad.ani\n"},
    {"more children than bytes", [] { return AnimWith([](chunk::BoneAnimDesc& a) { a.root.nChildren = 0x40000000; }); },
     "*** Bad bone anim chunk in bad.ani\n"},
    {"tree cut short", [] { return Cut(TwoBoneAnimTableFirst(), 48 + 24 + 48 + 44 + 30); },
     "*** Bad bone anim chunk in bad.ani\n"},
    {"bone anim chunk past the end",
     [] {
       chunk::FileWriter w(chunk::kFileTypeAnim);
       // This offset is 256 short of 2^32. Adding a size of 256 or more to it in 32 bits would
       // wrap round to a small number that looks as if it were inside the file, so the bounds
       // check must not be made that way.
       w.AddEntry(chunk::kBoneAnimChunk, 0x290, 0xFFFFFF00u);
       return w.Bytes();
     },
     "*** Bad bone anim chunk in bad.ani\n"},
    {"tree deeper than its bound", [] { return AnimWith([](chunk::BoneAnimDesc& a) { a.root = Chain(300); }); },
     "*** Bad bone anim chunk in bad.ani\n"},
    {"more bones than the bound",
     [] {
       return AnimWith([](chunk::BoneAnimDesc& a) {
         // Together with the root that makes 5001 bones, but the tree is only two levels deep, so
         // the depth bound cannot be what refuses it.
         a.root.children.assign(5000, chunk::BoneDesc());
       });
     },
     "*** Bad bone anim chunk in bad.ani\n"},
    {"wrong name list type",
     [] {
       chunk::NameListDesc names;
       // The table entry below still calls this a bone name list; the wrong type stands only
       // inside the chunk, where the reader checks it once more.
       names.type = chunk::kBoneAnimChunk;
       chunk::FileWriter w(chunk::kFileTypeAnim);
       w.AddChunk(chunk::kBoneNameListChunk, 0x201, chunk::BoneNameListChunk(names));
       return w.Bytes();
     },
     "*** Wrong bone name list type.\n*** Bad bone name list chunk in bad.ani\n"},
    {"more names than bytes",
     [] {
       chunk::NameListDesc names;
       // Claims one name with no bytes behind it. The list is otherwise well formed, so only the
       // comparison of count and size can refuse it.
       names.count = 1;
       chunk::FileWriter w(chunk::kFileTypeAnim);
       w.AddChunk(chunk::BoneNameListChunk(names));
       return w.Bytes();
     },
     "*** Bad bone name list chunk in bad.ani\n"},
};

// Through a manager, as the models load them: the load fails with exactly the lines given,
// and the slot is free again.
template <class Manager>
void ExpectRefused(FakeFileSystem& files, CaptureOutput& output, const BadFile& bad,
                   const char* name) {
  SCOPED_TRACE(bad.what);
  // The rows share one file map, so without this the missing row could find a file left by an
  // earlier use of the same name.
  files.files.clear();
  // An empty function adds nothing to the map, so for the missing row the open itself fails.
  if (bad.bytes) files.files[name] = bad.bytes();
  output.text.clear();
  // A new manager for each row hands out its first slot, so a failed Add that kept its slot would
  // show up at index 0, which the last two checks look at.
  Manager manager;
  EXPECT_EQ(manager.Add(name), -1);
  EXPECT_EQ(output.text, bad.printed);
  // The failed file must not be reachable through its slot, and no reference to it may remain.
  EXPECT_EQ(manager.Get(0), nullptr);
  EXPECT_EQ(manager.GetRefCount(0), 0);
}

TEST_F(ChunkFileTest, BadMeshFilesAreRefusedWithTheirMessage) {
  for (const BadFile& bad : kBadMeshes) ExpectRefused<MeshMng>(files, output, bad, "bad.msh");
}

TEST_F(ChunkFileTest, BadAnimationFilesAreRefusedWithTheirMessage) {
  for (const BadFile& bad : kBadAnimations) ExpectRefused<AnimMng>(files, output, bad, "bad.ani");
}

// Every cut of a good file is either read whole or refused, never read past its end.
TEST_F(ChunkFileTest, EveryTruncationOfAGoodFileIsReadSafely) {
  const std::string mesh = QuadTableFirst();
  const std::string anim = TwoBoneAnimTableFirst();
  // The loop stops one byte short of the full file, so each size it tries, 0 included, has to be
  // refused.
  for (size_t size = 0; size < mesh.size(); ++size) {
    MeshFile file;
    // A copy of exactly the cut size. A read past the end would leave the vector's memory, where a
    // memory checker can notice it, and not simply land on the rest of the good file. For size 0
    // data() may be null, so Read has to look at the size before the pointer.
    std::vector<uint8_t> bytes(mesh.begin(), mesh.begin() + static_cast<long>(size));
    EXPECT_FALSE(file.Read(bytes.data(), bytes.size())) << size;
  }
  for (size_t size = 0; size < anim.size(); ++size) {
    // A new AnimFile for each cut, so that a tree partly read from one cut cannot affect the next.
    AnimFile file;
    std::vector<uint8_t> bytes(anim.begin(), anim.begin() + static_cast<long>(size));
    EXPECT_FALSE(file.Read(bytes.data(), bytes.size())) << size;
  }
}

}  // namespace
