/*
 * Drives the vertex manager through its batch cycle against recorded OpenGL calls. Dynamic
 * surfaces collect in a staging buffer, Flush copies them into the next slot of a ring, and Fence
 * closes the batch; static surfaces are stored once in an area behind the ring and drawn from
 * there. The cases cover vertex layouts, capacity limits, waiting on fences, array pointers and
 * the choice of memory zone. Stored surfaces are written to when the static area is cleared, so
 * tests clear it while their meshes still exist.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Surface.h"
#include "Common/TesIOutputDev.h"
#include "Lumora/source/RenderReport.h"
#include "Lumora/source/RenderVariables.h"
#include "Lumora/source/VertexMan.h"
#include "tests/render-draw/DrawImport.h"
#include "tests/render-draw/RecordingGL.h"

namespace {

// Bytes for the static area alone, 4 * 1024 * 1024; the ring of dynamic slots comes on top.
constexpr int kStaticSize = 4194304;

// count vertices whose fields all differ: vertex i holds 100*i + field number.
std::vector<Vertex> MakeVertices(int count)
{
  std::vector<Vertex> verts(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Vertex& v = verts[static_cast<size_t>(i)];
    // Vertex 1 gets position 100 to 102, texture coordinates 110 and 111, lightmap coordinates 120
    // and 121, and normal 130 to 132, so a field copied from the wrong place is noticed.
    float base = 100.0f * i;
    for (int k = 0; k < 3; ++k) v.xyz[k] = base + k;
    for (int k = 0; k < 2; ++k) v.st[k] = base + 10 + k;
    for (int k = 0; k < 2; ++k) v.lightmap[k] = base + 20 + k;
    for (int k = 0; k < 3; ++k) v.normal[k] = base + 30 + k;
    // Colours are bytes and follow their own rule: vertex 1 holds 44 to 47. The values wrap round
    // from vertex 54 on, where 40 + 4 * 54 is 256.
    for (int k = 0; k < 4; ++k) v.rgba[k] = static_cast<uint8_t>(40 + 4 * i + k);
  }
  return verts;
}

// A surface together with the vertices it points to. A copied Mesh would still point into the
// original's vector, so meshes are passed by reference or held by pointer.
struct Mesh {
  explicit Mesh(int count, int storage = SURF_DYNAMIC) : verts(MakeVertices(count))
  {
    surface.verts = verts.data();
    surface.numVerts = count;
    surface.storage = storage;
  }
  std::vector<Vertex> verts;
  Surface surface;
};

class VertexManTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(vman->Init(kStaticSize, TES_ZONE_AGP)); }
  void TearDown() override
  {
    // Releasing a manager that has no zone ends the process, so a test that released it already,
    // or whose Init failed, must be skipped here.
    if (vman->Zone() != TES_ZONE_NOVALID) vman->Release();
  }
  // Adds a dynamic surface and draws the batch: flush, fence.
  int FlushOne(Mesh& mesh)
  {
    int base = vman->AddSurface(&mesh.surface, VERTEX_FORMAT_ST);
    // Flush has to come first: it picks the slot and fills it, and Fence then marks that slot as
    // in use by the batch.
    vman->Flush();
    vman->Fence();
    return base;
  }

  // Members are destroyed in reverse order, so the manager goes first, while the recorded tables
  // and the import are still in place.
  DrawImport import;
  RecordingGL gl;
  std::unique_ptr<VertexMan> vman = std::make_unique<VertexMan>();
};

void Put(std::vector<unsigned char>& out, const void* data, size_t bytes)
{
  const unsigned char* p = static_cast<const unsigned char*>(data);
  out.insert(out.end(), p, p + bytes);
}

TEST_F(VertexManTest, CopiesEachFormatFieldByField)
{
  Mesh mesh(2);
  // The loop relies on these four formats having consecutive values.
  for (int format = VERTEX_FORMAT_ST; format <= VERTEX_FORMAT_COLOR_ST_LIGHTMAP; ++format) {
    std::vector<unsigned char> expected;
    for (const Vertex& v : mesh.verts) {
      // The layout is position, colour if any, texture coordinates, then lightmap coordinates if
      // any. The normal is not part of these formats.
      Put(expected, v.xyz, 12);
      if (VertexMan::HasColor(format)) Put(expected, v.rgba, 4);
      Put(expected, v.st, 8);
      if (VertexMan::HasLightmap(format)) Put(expected, v.lightmap, 8);
    }
    ASSERT_EQ(expected.size(), 2u * VertexMan::Stride(format)) << format;
    // Eight extra bytes keep the fill value, and the first of them is checked to catch a copy that
    // runs too far.
    std::vector<unsigned char> out(expected.size() + 8, 0xAB);
    vman->CopyVertices(&mesh.surface, format, out.data());
    EXPECT_EQ(0, memcmp(out.data(), expected.data(), expected.size())) << "format " << format;
    EXPECT_EQ(0xAB, out[expected.size()]) << "format " << format << " wrote past its vertices";
  }
  for (int format : {VERTEX_FORMAT_STRIDE40, VERTEX_FORMAT_STRIDE48}) {
    // Two vertices at the longer stride of 48 would need 96 bytes, so even a mistaken copy would
    // stay inside the buffer.
    std::vector<unsigned char> out(128, 0xAB);
    vman->CopyVertices(&mesh.surface, format, out.data());
    EXPECT_EQ(std::vector<unsigned char>(128, 0xAB), out) << "format " << format << " copies nothing";
  }
}

// An output device that passes what it is given on to stderr behind a mark, so that a death
// test sees the device's copy of a message as well as the one written to stderr.
class MarkedStderr final : public TesIOutputDev {
 public:
  int GetVersion() override { return 1; }
  int Init(const char*) override { return 1; }
  int Shutdown() override { return 1; }
  void Print(const char* format, ...) override __attribute__((format(printf, 2, 3)))
  {
    va_list args;
    va_start(args, format);
    fputs("[device] ", stderr);
    vfprintf(stderr, format, args);
    va_end(args);
  }
  const char* GetLine(int) override { return ""; }
  const char* GetLastLine() override { return nullptr; }
};

// Each fault ends the process with its message, through the output device and on stderr.
TEST_F(VertexManTest, FaultsEndTheProcessWithTheirMessages)
{
  Mesh one(1);
  std::vector<unsigned char> out(64);
  // Never initialised, so its zone is still TES_ZONE_NOVALID when the last case releases it.
  auto fresh = std::make_unique<VertexMan>();
  MarkedStderr device;
  // The device is a local object, so the global pointer has to be set back before this function
  // returns.
  renderImport.out = &device;
  struct Case {
    const char* fault;
    std::function<void()> run;
    const char* message;
  };
  const Case cases[] = {
      {"unknown format", [&] { vman->CopyVertices(&one.surface, 6, out.data()); },
       "Error Lumora/source/VertexMan/574: DrawSurface: Critical render error!\n\n"},
      {"second format in the staging buffer",
       [&] {
         // The first surface fixes the format of the staging buffer, and the second asks for
         // another before the batch is closed.
         vman->AddSurface(&one.surface, VERTEX_FORMAT_ST);
         vman->AddSurface(&one.surface, VERTEX_FORMAT_ST_LIGHTMAP);
       },
       "Assertion failed: dyn_format==format / Lumora/source/VertexMan / 214\n"},
      {"release without init", [&] { fresh->Release(); },
       "Assertion failed: zone!=TES_ZONE_NOVALID / Lumora/source/VertexMan / 147\n"},
  };
  for (const Case& c : cases) {
    // The text is used as a regular expression, so the stars are escaped. It is expected twice in
    // a row, first behind the device's mark and then directly on stderr.
    std::string once = std::string("\\*\\*\\* ") + c.message;
    // The case runs in a child process, so surfaces it adds do not appear in the manager held
    // here.
    EXPECT_DEATH(c.run(), "\\[device\\] " + once + once) << c.fault;
  }
  renderImport.out = &import.out;
}

TEST_F(VertexManTest, LargestDynamicSurfaceFitsAndOneMoreIsRefused)
{
  struct Row {
    int format, largest;
  };
  // The strides are 20, 28, 24 and 32 bytes. 3275 * 20 = 65500 and 2047 * 32 = 65504 still fit,
  // while 3276 * 20 = 65520 is refused, so the usable size lies a little under 65536.
  for (Row row : {Row{0, 3275}, Row{1, 2339}, Row{2, 2729}, Row{3, 2047}}) {
    Mesh fits(row.largest);
    EXPECT_EQ(0, vman->AddSurface(&fits.surface, row.format)) << row.format;
    // Empties the buffer, so that the refusal below is due to the surface's own size and not to
    // what was there before.
    vman->ResetStaging();
    import.out.text.clear();
    Mesh over(row.largest + 1);
    EXPECT_EQ(-1, vman->AddSurface(&over.surface, row.format)) << row.format;
    EXPECT_TRUE(import.out.Printed("### no free space on buffer -> flush\n")) << row.format;
    EXPECT_EQ(0, vman->StagingUsed());
  }
  Mesh absurd(1);
  // Times a stride of 32 this count overflows a 32-bit int. The surface owns a single vertex, so
  // it has to be refused before anything is copied.
  absurd.surface.numVerts = 0x7fffffff;
  EXPECT_EQ(-1, vman->AddSurface(&absurd.surface, VERTEX_FORMAT_COLOR_ST_LIGHTMAP));
}

TEST_F(VertexManTest, DynamicSurfacesShareTheStagingBuffer)
{
  Mesh a(3), b(2);
  EXPECT_EQ(0, vman->AddSurface(&a.surface, VERTEX_FORMAT_ST));
  // The result is the surface's first vertex in the shared buffer, the number to add to its
  // indices; the first surface holds vertices 0 to 2.
  EXPECT_EQ(3, vman->AddSurface(&b.surface, VERTEX_FORMAT_ST));
  EXPECT_EQ(5, vman->StagingVerts());
  EXPECT_EQ(5 * 20, vman->StagingUsed());
}

TEST_F(VertexManTest, FlushedBatchesWalkTheRingFromSlotOne)
{
  Mesh mesh(4);
  std::vector<int> visited;
  // One batch more than the 16 slots, so the walk wraps through slot 0 and reaches slot 1 a second
  // time.
  for (int i = 0; i < 17; ++i) {
    FlushOne(mesh);
    visited.push_back(vman->CurrentSlot());
  }
  std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1};
  EXPECT_EQ(expected, visited);
  EXPECT_EQ(17, gl.Count("glTestFenceNV"));
  // One fence set for each of the 16 slots when the manager starts, then one for each of the 17
  // batches.
  EXPECT_EQ(16 + 17, gl.Count("glSetFenceNV"));
  EXPECT_EQ(0, gl.finishedFences);
  const VertexMan::Slot& slot = vman->SlotAt(1);
  // Slots are 65536 bytes apart, so slot 1 begins that far into the memory.
  EXPECT_EQ(vman->Memory() + 65536, slot.address);
  EXPECT_EQ(0, memcmp(slot.address, mesh.verts[0].xyz, 12)) << "the staging buffer is copied into the slot";
  EXPECT_EQ(4, slot.vertexCount);
  EXPECT_EQ(80, slot.bytes);
  EXPECT_FALSE(import.out.Printed("cpu waiting"));
}

TEST_F(VertexManTest, BusySlotMakesTheCpuWaitForItsFence)
{
  Mesh mesh(4);
  FlushOne(mesh);
  // Scripts a single busy answer, which the second batch meets when it moves on to slot 2.
  gl.fenceTests = {false};
  FlushOne(mesh);
  EXPECT_EQ(1, import.out.Count("### cpu waiting for the gpu (no free fence)\n"));
  EXPECT_EQ(1, gl.finishedFences);
  // The last call sets the fence for the new batch, and the one before it is the wait, whose first
  // argument is the fence.
  EXPECT_EQ(vman->SlotAt(2).fence, static_cast<uint32_t>(gl.calls[gl.calls.size() - 2].args[0]))
      << "the waited fence is the one of the slot being filled";
}

TEST_F(VertexManTest, EmptyStagingNeedsNoSlot)
{
  vman->Flush();
  vman->Fence();
  // The manager starts at slot 0 and an empty batch does not advance it, so no ring space is
  // spent.
  EXPECT_EQ(0, vman->CurrentSlot());
  EXPECT_EQ(0, gl.Count("glTestFenceNV"));
}

TEST_F(VertexManTest, StaticSurfacesAreAloneInTheirBatch)
{
  struct Row {
    int first, second;
    bool secondPlaced;
  };
  const Row rows[] = {
      {SURF_DYNAMIC, SURF_DYNAMIC, true},
      {SURF_DYNAMIC, SURF_STATIC, false},
      {SURF_STATIC, SURF_DYNAMIC, false},
      {SURF_STATIC, SURF_STATIC, false},
  };
  for (const Row& row : rows) {
    Mesh a(3, row.first), b(2, row.second);
    ASSERT_NE(-1, vman->AddSurface(&a.surface, VERTEX_FORMAT_ST));
    int base = vman->AddSurface(&b.surface, VERTEX_FORMAT_ST);
    EXPECT_EQ(row.secondPlaced, base != -1) << row.first << " then " << row.second;
    // Closes the batch and empties the static area, so the next row does not meet surfaces left by
    // this one.
    vman->Flush();
    vman->Fence();
    vman->ClearStatic();
  }
}

TEST_F(VertexManTest, StaticSurfaceIsStoredOnceAndKeepsItsFormat)
{
  Mesh mesh(3, SURF_STATIC);
  EXPECT_EQ(0, vman->AddSurface(&mesh.surface, VERTEX_FORMAT_COLOR_ST_LIGHTMAP));
  EXPECT_EQ(0, mesh.surface.staticId);
  vman->Fence();
  int used = vman->StaticUsed();
  EXPECT_EQ(3 * 32, used);
  // The second request names another format, but the surface is already stored: it keeps its id
  // and layout and takes no further space.
  EXPECT_EQ(0, vman->AddSurface(&mesh.surface, VERTEX_FORMAT_ST));
  vman->Fence();
  EXPECT_EQ(0, mesh.surface.staticId);
  EXPECT_EQ(1, vman->NumStatic());
  EXPECT_EQ(used, vman->StaticUsed());
  EXPECT_EQ(VERTEX_FORMAT_COLOR_ST_LIGHTMAP, vman->StaticAt(0).format);
  const unsigned char* stored = vman->StaticAt(0).address;
  // The static area starts right after the dynamic ring.
  EXPECT_EQ(vman->Memory() + TES_VMAN_DYNAMICSIZE, stored);
  // 32 skips the first vertex, and 24 is the lightmap offset in this format: 12 for position, 4
  // for colour and 8 for texture coordinates.
  EXPECT_EQ(0, memcmp(stored + 32 + 24, mesh.verts[1].lightmap, 8));
  // Clearing writes to the stored surface, and TearDown runs only after the mesh is gone.
  vman->ClearStatic();
}

TEST_F(VertexManTest, ClearStaticForgetsEverySurface)
{
  Mesh a(3, SURF_STATIC), b(2, SURF_STATIC);
  vman->AddSurface(&a.surface, VERTEX_FORMAT_ST);
  vman->Fence();
  vman->AddSurface(&b.surface, VERTEX_FORMAT_ST);
  vman->Fence();
  EXPECT_EQ(1, b.surface.staticId);
  gl.ClearCalls();
  vman->ClearStatic();
  EXPECT_EQ(1, gl.Count("glFinish")) << "draws handed over may still read the vertices written over next";
  EXPECT_EQ(-1, a.surface.staticId);
  EXPECT_EQ(-1, b.surface.staticId);
  EXPECT_EQ(0, vman->NumStatic());
  EXPECT_EQ(0, vman->StaticUsed());
  // The surface that had id 1 now gets 0, which shows that numbering starts over along with the
  // space.
  vman->AddSurface(&b.surface, VERTEX_FORMAT_ST);
  EXPECT_EQ(0, b.surface.staticId);
  EXPECT_EQ(vman->Memory() + TES_VMAN_DYNAMICSIZE, vman->StaticAt(0).address) << "stored again from the start";
  vman->ClearStatic();
  gl.ClearCalls();
  vman->ClearStatic();
  EXPECT_EQ(0, gl.Count("glFinish")) << "an empty static area waits for nothing";
}

TEST(VertexManCapacityTest, FullStaticAreaDrawsThroughTheStagingBuffer)
{
  DrawImport import;
  RecordingGL gl;
  auto vman = std::make_unique<VertexMan>();
  // 100 bytes hold one surface of 3 * 20 = 60 but not a second one, which would need 120 in total.
  ASSERT_TRUE(vman->Init(100, TES_ZONE_AGP));
  Mesh first(3, SURF_STATIC), second(3, SURF_STATIC), third(2, SURF_STATIC);
  EXPECT_EQ(0, vman->AddSurface(&first.surface, VERTEX_FORMAT_ST));
  vman->Fence();
  EXPECT_EQ(0, vman->AddSurface(&second.surface, VERTEX_FORMAT_ST)) << "placed in the staging buffer";
  // The surface keeps the id -1 and is drawn like a dynamic one, so its 60 bytes count as staging
  // while the static use stays at 60.
  EXPECT_EQ(-1, second.surface.staticId);
  EXPECT_EQ(60, vman->StagingUsed());
  EXPECT_EQ(60, vman->StaticUsed());
  vman->Flush();
  vman->Fence();
  EXPECT_EQ(0, vman->AddSurface(&third.surface, VERTEX_FORMAT_ST));
  EXPECT_EQ(1, import.out.Count("### static vertex area full\n")) << "reported once";
  vman->Release();
}

TEST(VertexManCapacityTest, BatchesStopAtTheirLimit)
{
  DrawImport import;
  RecordingGL gl;
  auto vman = std::make_unique<VertexMan>();
  ASSERT_TRUE(vman->Init(kStaticSize, TES_ZONE_AGP));
  std::vector<std::unique_ptr<Mesh>> meshes;
  // Runs one past the limit, so the last surface is the one that finds no batch.
  for (int i = 0; i <= TES_VMAN_MAXBATCHES; ++i) {
    // Each mesh is allocated separately, so the surface addresses given to the manager stay valid
    // while the vector grows.
    meshes.push_back(std::make_unique<Mesh>(1, SURF_STATIC));
    // Surfaces with the same shader number share a batch; a different number for each forces a new
    // batch every time.
    meshes.back()->surface.shaderNum = i;
    vman->AddStaticSurface(&meshes.back()->surface, VERTEX_FORMAT_ST);
  }
  EXPECT_EQ(TES_VMAN_MAXBATCHES, vman->NumBatches());
  EXPECT_EQ(TES_VMAN_MAXBATCHES - 1, meshes[TES_VMAN_MAXBATCHES - 1]->surface.staticId);
  EXPECT_EQ(-1, meshes[TES_VMAN_MAXBATCHES]->surface.staticId);
  EXPECT_TRUE(import.out.Printed("### static vertex area full\n"));
  vman->Release();
}

TEST_F(VertexManTest, BatchedStaticSurfacesLieBehindTheirBatch)
{
  Mesh a(3, SURF_STATIC), b(2, SURF_STATIC), c(2, SURF_STATIC);
  c.surface.shaderNum = 7;
  vman->AddStaticSurface(&a.surface, VERTEX_FORMAT_ST);
  vman->AddStaticSurface(&b.surface, VERTEX_FORMAT_ST);
  vman->AddStaticSurface(&c.surface, VERTEX_FORMAT_ST);
  EXPECT_EQ(2, vman->NumBatches());
  EXPECT_EQ(3, vman->AddSurface(&b.surface, VERTEX_FORMAT_ST)) << "b follows a's three vertices";
  vman->VertexPointer(b.surface.staticId);
  // The pointer is set to the start of the batch, not to b itself. The base of 3 returned above is
  // what leads the indices to b's vertices.
  EXPECT_EQ(vman->StaticAt(a.surface.staticId).address, gl.vertexPointer.address);
  vman->Fence();
  // Numbering begins again at 0 because c has its own shader number and so its own batch.
  EXPECT_EQ(0, vman->AddSurface(&c.surface, VERTEX_FORMAT_ST)) << "c begins its own batch";
  vman->ClearStatic();
}

TEST_F(VertexManTest, PointersFollowTheSlotOrTheRecord)
{
  Mesh dynamic(2), stored(2, SURF_STATIC);
  vman->AddSurface(&dynamic.surface, VERTEX_FORMAT_COLOR_ST_LIGHTMAP);
  vman->Flush();
  const unsigned char* slot = vman->SlotAt(vman->CurrentSlot()).address;
  // An id of -1 selects the slot filled by the last flush; other ids select a stored record.
  vman->VertexPointer(-1);
  vman->TexCoordPointer(-1);
  vman->ColorPointer(-1);
  EXPECT_EQ(slot, gl.vertexPointer.address);
  EXPECT_EQ(32, gl.vertexPointer.stride);
  EXPECT_EQ(slot + 16, gl.texCoordPointer[0].address);
  EXPECT_EQ(slot + 12, gl.colorPointer.address);
  vman->LightmapCoordPointer(-1);
  // Lightmap coordinates go to the current client unit, which is still 0, so they replace the
  // pointer set just before.
  EXPECT_EQ(slot + 24, gl.texCoordPointer[0].address);
  vman->Fence();

  vman->AddSurface(&stored.surface, VERTEX_FORMAT_ST);
  const unsigned char* record = vman->StaticAt(stored.surface.staticId).address;
  vman->TexCoordPointer(stored.surface.staticId);
  // This format has no colour, so texture coordinates directly follow the 12 bytes of position.
  EXPECT_EQ(record + 12, gl.texCoordPointer[0].address);
  EXPECT_EQ(20, gl.texCoordPointer[0].stride);
  vman->ClearStatic();
}

// A surface stored without lightmap coordinates or colours, drawn under a material that wants
// them, must not leave the arrays pointing at another batch's vertices.
TEST_F(VertexManTest, MissingAttributesOfAStoredFormatReadTheRecordItself)
{
  Mesh other(2), stored(2, SURF_STATIC);
  vman->AddSurface(&other.surface, VERTEX_FORMAT_COLOR_ST_LIGHTMAP);
  vman->Flush();
  // Leaves both arrays pointing into the dynamic slot, the stale state that the stored surface
  // must not inherit.
  vman->ColorPointer(-1);
  vman->LightmapCoordPointer(-1);
  vman->Fence();
  vman->AddSurface(&stored.surface, VERTEX_FORMAT_ST);
  const unsigned char* record = vman->StaticAt(stored.surface.staticId).address;
  gl.ClearCalls();
  // Written into the recorder directly, so the array counts as enabled without a logged call; the
  // check below then shows that ColorPointer switched it off.
  gl.clientEnabled.insert({-1, GL_COLOR_ARRAY});
  vman->LightmapCoordPointer(stored.surface.staticId);
  // With no lightmap coordinates stored, the ordinary texture coordinates at offset 12 are used in
  // their place.
  EXPECT_EQ(record + 12, gl.texCoordPointer[0].address);
  EXPECT_EQ(20, gl.texCoordPointer[0].stride);
  vman->ColorPointer(stored.surface.staticId);
  EXPECT_EQ(0, gl.Count("glColorPointer"));
  EXPECT_FALSE(gl.ClientEnabled(GL_COLOR_ARRAY));
  EXPECT_EQ(1.0f, gl.color[0]);
  vman->ClearStatic();
}

TEST(VertexManZoneTest, ZonesAreTriedInOrder)
{
  struct Row {
    bool failAgp, failVideo;
    int wanted, zone;
    const char* location;
    std::vector<float> asked;
  };
  // AGP memory is asked for with priority 0.5 and video memory with 1.0; each failure moves on to
  // the next zone, and system memory makes no request at all. Starting at video skips the AGP
  // request.
  const Row rows[] = {
      {false, false, TES_ZONE_AGP, TES_ZONE_AGP, "agp", {0.5f}},
      {true, false, TES_ZONE_AGP, TES_ZONE_VIDEO, "video", {0.5f, 1.0f}},
      {true, true, TES_ZONE_AGP, TES_ZONE_SYSTEM, "system", {0.5f, 1.0f}},
      {false, false, TES_ZONE_VIDEO, TES_ZONE_VIDEO, "video", {1.0f}},
      {false, false, TES_ZONE_SYSTEM, TES_ZONE_SYSTEM, "system", {}},
  };
  for (const Row& row : rows) {
    // Fresh objects for each row, so priorities, fences and messages are counted from zero.
    DrawImport import;
    RecordingGL gl;
    gl.failPriority[0] = row.failAgp;
    gl.failPriority[1] = row.failVideo;
    auto vman = std::make_unique<VertexMan>();
    ASSERT_TRUE(vman->Init(kStaticSize, row.wanted));
    EXPECT_EQ(row.zone, vman->Zone());
    EXPECT_STREQ(row.location, rvar::gl_bufferLocation.string);
    EXPECT_EQ(row.asked, gl.allocatedPriorities);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(vman->Memory()) % 32);
    EXPECT_EQ(0x66, vman->Staging()[TES_VMAN_STAGINGSIZE + 3]) << "guard bytes after the staging buffer";
    EXPECT_EQ(16, gl.Count("glGenFencesNV"));
    EXPECT_TRUE(import.out.Printed("### Allocating 16 fences\n"));
    // Released while the recorder is alive, so the memory and fence lists can show that everything
    // was handed back.
    vman->Release();
    EXPECT_TRUE(gl.liveMemory.empty());
    EXPECT_TRUE(gl.liveFences.empty());
    EXPECT_EQ(TES_ZONE_NOVALID, vman->Zone());
  }
}

TEST(VertexManZoneTest, InitAgainStartsAfresh)
{
  DrawImport import;
  RecordingGL gl;
  auto vman = std::make_unique<VertexMan>();
  ASSERT_TRUE(vman->Init(kStaticSize, TES_ZONE_AGP));
  Mesh stored(2, SURF_STATIC);
  vman->AddSurface(&stored.surface, VERTEX_FORMAT_ST);
  vman->Fence();
  // Called without a Release in between. One memory block and 16 fences remain afterwards, so the
  // first set was given back and not left behind.
  ASSERT_TRUE(vman->Init(kStaticSize, TES_ZONE_AGP));
  // The surface outlives the first start, so its old id has to be withdrawn or it would refer to a
  // record that no longer exists.
  EXPECT_EQ(-1, stored.surface.staticId);
  EXPECT_EQ(0, vman->NumStatic());
  EXPECT_EQ(1u, gl.liveMemory.size());
  EXPECT_EQ(16u, gl.liveFences.size());
  vman->Release();
}

}  // namespace
