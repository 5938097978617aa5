/*
 * Manages one block of vertex memory that the GPU reads directly, split into a ring of dynamic
 * slots and an append-only static area. Dynamic surfaces collect in a staging buffer, Flush copies
 * them into the next slot, the pointer methods aim the OpenGL arrays at it, and Fence marks the
 * slot after the draw and empties the staging buffer. Static surfaces are copied once and drawn
 * from where they lie. The order is Init, then AddSurface, Flush, pointers, draw and Fence for
 * each draw; a -1 from AddSurface means the pending data has to be drawn first.
 */
#include "Lumora/source/VertexMan.h"

#include <cstdlib>
#include <cstring>

#include "Common/Report.h"
#include "Common/Surface.h"
#include "Lumora/source/NvBinding.h"
#include "Lumora/source/RenderReport.h"
#include "Lumora/source/RenderVariables.h"
#include "Lumora/source/GLBinding.h"

namespace {

const char* const kSourcePath = "Lumora/source/VertexMan";

constexpr int kGuardBytes = 4;
constexpr unsigned char kGuardValue = 0x66;
constexpr int kBlockAlignment = 32;

// Byte offsets within one interleaved vertex; the position is at offset 0 in every format.
struct FormatLayout {
  int stride;
  int st;        // byte offset of the base coordinates
  int lightmap;  // -1 when absent
  int color;     // -1 when absent
};

// Indexed by format number, so the order of rows must match the VERTEX_FORMAT values. In the
// fourth row the position fills bytes 0 to 11, the colour starts at 12, the base coordinates at 16
// and the lightmap coordinates at 24, for a stride of 32.
const FormatLayout kLayouts[] = {
    {20, 12, -1, -1}, {28, 12, 20, -1}, {24, 16, -1, 12}, {32, 16, 24, 12}, {40, 24, -1, -1}, {48, 24, 32, -1},
};

const FormatLayout* Layout(int format)
{
  return format >= 0 && format < 6 ? &kLayouts[format] : nullptr;
}


// (numVerts + 1) * stride in 64 bits, so absurd counts cannot wrap.
int64_t PlacedBytes(const Surface* surface, int stride)
{
  // The extra vertex is headroom: 100 vertices of stride 32 are checked as 3232 bytes, although
  // AddDynamic then advances by 3200.
  return (static_cast<int64_t>(surface->numVerts) + 1) * stride;
}

}  // namespace

// Sets only the empty state; the memory comes with Init. In pendingStatic and currentBatch, -1
// stands for none, since 0 is a valid index.
VertexMan::VertexMan()
    : memory(nullptr),
      rawMemory(nullptr),
      zone(TES_ZONE_NOVALID),
      totalSize(0),
      pendingStatic(-1),
      staging(nullptr),
      stagingUsed(0),
      stagingFormat(0),
      stagingVerts(0),
      dynamicBase(nullptr),
      dynamicSize(0),
      currentSlot(0),
      slots(),
      staticBase(nullptr),
      staticMax(0),
      staticUsed(0),
      numStatic(0),
      statics(),
      staticWrite(nullptr),
      numBatches(0),
      currentBatch(-1),
      batches(),
      reportedFull(false)
{
  RegisterNvLayer();
}

// Frees what needs no driver; the driver's memory is gone with its context.
VertexMan::~VertexMan()
{
  free(rawMemory);
  free(staging);
}

int VertexMan::Stride(int format)
{
  const FormatLayout* layout = Layout(format);
  return layout ? layout->stride : 0;
}

bool VertexMan::HasColor(int format)
{
  return format == VERTEX_FORMAT_COLOR_ST || format == VERTEX_FORMAT_COLOR_ST_LIGHTMAP;
}

bool VertexMan::HasLightmap(int format)
{
  return format == VERTEX_FORMAT_ST_LIGHTMAP || format == VERTEX_FORMAT_COLOR_ST_LIGHTMAP;
}

// An index of -1 means the current dynamic slot, here and in ArrayBase and the pointer methods.
int VertexMan::ArrayFormat(int staticIndex) const
{
  return staticIndex == -1 ? slots[currentSlot].format : statics[staticIndex].format;
}

// Tries AGP, then video, then system memory. Asking for video skips AGP, and asking for system
// skips both. Each attempt overwrites zone and gl_bufferLocation, so they end up naming the last
// kind tried.
bool VertexMan::AllocateBlock(int wanted)
{
  if (wanted != TES_ZONE_VIDEO && wanted != TES_ZONE_SYSTEM) {
    memory = static_cast<unsigned char*>(wglAllocateMemoryNV(totalSize, 0.0f, 0.0f, 0.5f));
    zone = TES_ZONE_AGP;
    rvar::gl_bufferLocation.SetString("agp", true);
  }
  if (wanted != TES_ZONE_SYSTEM && memory == nullptr) {
    memory = static_cast<unsigned char*>(wglAllocateMemoryNV(totalSize, 0.0f, 0.0f, 1.0f));
    zone = TES_ZONE_VIDEO;
    rvar::gl_bufferLocation.SetString("video", true);
  }
  if (memory == nullptr) {
    rawMemory = static_cast<unsigned char*>(malloc(static_cast<size_t>(totalSize) + kBlockAlignment));
    if (rawMemory != nullptr) {
      uintptr_t address = reinterpret_cast<uintptr_t>(rawMemory);
      // Rounds up to a multiple of 32: an address with remainder 20 moves on by 12. The outer
      // remainder keeps an aligned address where it is instead of moving it by 32. rawMemory keeps
      // the original pointer because free needs it.
      memory = rawMemory + ((kBlockAlignment - address % kBlockAlignment) % kBlockAlignment);
    }
    zone = TES_ZONE_SYSTEM;
    rvar::gl_bufferLocation.SetString("system", true);
  }
  return memory != nullptr;
}

// zone decides which allocator gets the block back, so it must still be the value AllocateBlock
// set. System memory is freed through rawMemory, as memory may point inside that allocation.
void VertexMan::FreeBlock()
{
  if (zone == TES_ZONE_SYSTEM)
    free(rawMemory);
  else if (memory != nullptr)
    wglFreeMemoryNV(memory);
  rawMemory = nullptr;
  memory = nullptr;
  zone = TES_ZONE_NOVALID;
}

bool VertexMan::Init(int staticSize, int wanted)
{
  // A second Init gives back the earlier block, fences and staging buffer before making new ones.
  if (memory != nullptr) Release();
  BindNvLayer();
  dynamicSize = TES_VMAN_DYNAMICSIZE;
  staticMax = staticSize > 0 ? staticSize : 0;
  totalSize = staticMax + TES_VMAN_DYNAMICSIZE;
  if (!AllocateBlock(wanted)) {
    totalSize = dynamicSize = staticMax = 0;
    // A failed AllocateBlock leaves zone at TES_ZONE_SYSTEM, so it is reset to show that no block
    // is held.
    zone = TES_ZONE_NOVALID;
    return false;
  }
  staging = static_cast<unsigned char*>(malloc(TES_VMAN_STAGINGSIZE + kGuardBytes));
  if (staging == nullptr) {
    FreeBlock();
    totalSize = dynamicSize = staticMax = 0;
    return false;
  }
  memset(staging + TES_VMAN_STAGINGSIZE, kGuardValue, kGuardBytes);
  glVertexArrayRangeNV(totalSize, memory);
  glEnableClientState(GL_VERTEX_ARRAY_RANGE_NV);

  dynamicBase = memory;
  staticBase = memory + dynamicSize;
  // Static vertices are appended, and written over only after ClearStatic's finish.
  DeclareWriteOnceRange(staticBase, staticMax);
  staticWrite = staticBase;
  staticUsed = numStatic = numBatches = 0;
  currentBatch = pendingStatic = -1;
  stagingUsed = stagingVerts = stagingFormat = 0;
  currentSlot = 0;
  reportedFull = false;
  // The slots lie end to end from dynamicBase, so together they must fit in TES_VMAN_DYNAMICSIZE,
  // and each must hold a full staging buffer because Flush copies that much at most.
  for (int i = 0; i < TES_VMAN_NUMSLOTS; ++i) slots[i] = Slot{0, 0, 0, 0, dynamicBase + i * TES_VMAN_SLOTSIZE};

  ReportDiagnostic("### Allocating %d fences\n", TES_VMAN_NUMSLOTS);
  // Flush tests a slot's fence before its first use, and a fence has to have been set before it
  // can be tested. The glFinish after the loop completes them all, so the first round of slots
  // needs no waiting.
  for (Slot& slot : slots) {
    glGenFencesNV(1, &slot.fence);
    glSetFenceNV(slot.fence, GL_ALL_COMPLETED_NV);
  }
  glFinish();
  return true;
}

void VertexMan::Release()
{
  TES_ASSERT_AT(zone != TES_ZONE_NOVALID, "zone!=TES_ZONE_NOVALID", kSourcePath, 147);
  // Comes before the block is freed: it waits for the GPU if static vertices were stored, and it
  // takes the static index back from each stored surface.
  ClearStatic();
  for (Slot& slot : slots) {
    glDeleteFencesNV(1, &slot.fence);
    slot.fence = 0;
  }
  glDisableClientState(GL_VERTEX_ARRAY_RANGE_NV);
  glDisableClientState(GL_VERTEX_ARRAY);
  FreeBlock();
  free(staging);
  staging = nullptr;
  stagingUsed = stagingVerts = 0;
  pendingStatic = -1;
}

// Returns the index of the surface's first vertex relative to the array base that the pointer
// methods will set, or -1 when it cannot join the pending draw.
int VertexMan::AddSurface(Surface* surface, int format)
{
  if (surface->storage == SURF_DYNAMIC) return AddDynamic(surface, format);
  return AddStatic(surface, format);
}

int VertexMan::AddDynamic(Surface* surface, int format)
{
  // One draw reads from one place, so a dynamic surface cannot join a pending static one.
  if (pendingStatic != -1) return -1;
  int stride = Stride(format);
  if (PlacedBytes(surface, stride) + stagingUsed > TES_VMAN_STAGINGSIZE) {
    ReportDiagnostic("### no free space on buffer -> flush\n");
    return -1;
  }
  // The first surface fixes the format for the whole staging buffer, since one stride has to serve
  // all its vertices.
  if (stagingUsed == 0)
    stagingFormat = format;
  else
    TES_ASSERT_AT(stagingFormat == format, "dyn_format==format", kSourcePath, 214);
  CopyVertices(surface, format, staging + stagingUsed);
  stagingUsed += surface->numVerts * stride;
  stagingVerts += surface->numVerts;
  // This is the count before the surface was added: with 100 vertices staged, a surface of 24 gets
  // 100 and leaves stagingVerts at 124.
  return stagingVerts - surface->numVerts;
}

// A static surface is drawn alone, so it is refused while anything else is pending. On first use
// it is stored outside any batch; if it does not fit, it goes through the staging buffer as a
// dynamic one. A surface already stored keeps its first format, whatever format is passed now.
int VertexMan::AddStatic(Surface* surface, int format)
{
  if (pendingStatic != -1 || stagingUsed != 0) return -1;
  if (surface->staticId == -1) {
    if (!CanStore(surface, format, false)) {
      if (!reportedFull) ReportDiagnostic("### static vertex area full\n");
      reportedFull = true;
      return AddDynamic(surface, format);
    }
    StoreStatic(surface, format);
  }
  pendingStatic = surface->staticId;
  return StaticBaseVertex(surface->staticId);
}

// The size is compared in 64 bits, so StoreStatic can compute it again as an int once this has
// returned true.
bool VertexMan::CanStore(const Surface* surface, int format, bool newBatch) const
{
  int64_t bytes = static_cast<int64_t>(surface->numVerts) * Stride(format);
  if (staticBase == nullptr || numStatic >= TES_VMAN_MAXSURFS || bytes > staticMax - staticUsed) return false;
  return !newBatch || numBatches < TES_VMAN_MAXBATCHES;
}

// Needs a successful CanStore beforehand, as it checks no limits itself. The record starts with
// batch -1, and AddStaticSurface fills in the batch afterwards.
void VertexMan::StoreStatic(Surface* surface, int format)
{
  int bytes = surface->numVerts * Stride(format);
  surface->staticId = numStatic;
  statics[numStatic] = StaticRecord{surface, -1, surface->numVerts, bytes, format, staticWrite};
  staticUsed += bytes;
  CopyVertices(surface, format, staticWrite);
  staticWrite += bytes;
  numStatic += 1;
}

// A surface outside a batch has its own address as array base, hence 0. Within a batch the base is
// the batch's start: at stride 28, a surface 1400 bytes in begins at vertex 50.
int VertexMan::StaticBaseVertex(int staticIndex) const
{
  TES_ASSERT_AT(staticIndex != -1, "idx!=-1", kSourcePath, 323);
  const StaticRecord& record = statics[staticIndex];
  if (record.batch == -1) return 0;
  return static_cast<int>((record.address - batches[record.batch].base) / Stride(record.format));
}

// Stores a surface ahead of drawing and groups it with its predecessors. Only the current batch is
// compared, so materials arriving as A, A, B, A make three batches, and sorted input makes fewer.
void VertexMan::AddStaticSurface(Surface* surface, int format)
{
  if (surface->staticId != -1) return;
  bool newBatch = currentBatch == -1 || batches[currentBatch].shaderNum != surface->shaderNum ||
                  batches[currentBatch].lightmapNum != surface->lightmapNum ||
                  batches[currentBatch].fogNum != surface->fogNum || batches[currentBatch].format != format;
  // Checked before numBatches grows, so a refused surface leaves no empty batch behind. The
  // message appears once until ClearStatic or Init resets reportedFull.
  if (!CanStore(surface, format, newBatch)) {
    if (!reportedFull) ReportDiagnostic("### static vertex area full\n");
    reportedFull = true;
    return;
  }
  if (newBatch) {
    currentBatch = numBatches++;
    batches[currentBatch] = Batch{surface->shaderNum, surface->lightmapNum, surface->fogNum, format, staticWrite};
  }
  StoreStatic(surface, format);
  statics[surface->staticId].batch = currentBatch;
}

// Draws already handed to the driver may still read the static vertices about to be written over.
void VertexMan::ClearStatic()
{
  if (staticUsed > 0) glFinish();
  ResetStaging();
  // Writes through the stored surface pointers, so surfaces must stay alive until this has run.
  // With staticId back at -1 they can be stored again.
  for (int i = 0; i < numStatic; ++i) {
    if (statics[i].surface != nullptr) statics[i].surface->staticId = -1;
    statics[i] = StaticRecord{nullptr, -1, 0, 0, 0, nullptr};
  }
  staticUsed = numStatic = 0;
  staticWrite = staticBase;
  numBatches = 0;
  currentBatch = -1;
  reportedFull = false;
}

void VertexMan::ResetStaging()
{
  stagingUsed = 0;
  stagingVerts = 0;
}

// Does nothing for a static draw, whose vertices are already in place. The staging counts are
// kept, because Fence uses them to tell whether a slot was filled.
void VertexMan::Flush()
{
  if (stagingUsed == 0) return;
  currentSlot = (currentSlot + 1) % TES_VMAN_NUMSLOTS;
  Slot& slot = slots[currentSlot];
  // An unfinished fence means the GPU may still be reading this slot from the previous round, and
  // copying now would change vertices under a running draw. It happens only when the GPU lags by
  // the whole ring.
  if (!glTestFenceNV(slot.fence)) {
    ReportDiagnostic("### cpu waiting for the gpu (no free fence)\n");
    glFinishFenceNV(slot.fence);
  }
  memcpy(slot.address, staging, stagingUsed);
  slot.bytes = stagingUsed;
  slot.format = stagingFormat;
  slot.vertexCount = stagingVerts;
}

// Has to follow the draw calls, because the fence covers only commands issued before it. It also
// ends the pending static surface, so new surfaces are accepted again.
void VertexMan::Fence()
{
  pendingStatic = -1;
  if (stagingUsed == 0) return;
  glSetFenceNV(slots[currentSlot].fence, GL_ALL_COMPLETED_NV);
  ResetStaging();
}

const unsigned char* VertexMan::ArrayBase(int staticIndex, int* format) const
{
  if (staticIndex == -1) {
    *format = slots[currentSlot].format;
    return slots[currentSlot].address;
  }
  const StaticRecord& record = statics[staticIndex];
  *format = record.format;
  // Must agree with StaticBaseVertex: surfaces of a batch share the batch's base and differ by
  // their first vertex, so one pointer setup serves them all.
  return record.batch == -1 ? record.address : batches[record.batch].base;
}

void VertexMan::VertexPointer(int staticIndex)
{
  int format = 0;
  const unsigned char* base = ArrayBase(staticIndex, &format);
  const FormatLayout* layout = Layout(format);
  if (layout == nullptr) return;
  glVertexPointer(3, GL_FLOAT, layout->stride, base);
}

void VertexMan::TexCoordPointer(int staticIndex)
{
  int format = 0;
  const unsigned char* base = ArrayBase(staticIndex, &format);
  const FormatLayout* layout = Layout(format);
  if (layout == nullptr) return;
  glTexCoordPointer(2, GL_FLOAT, layout->stride, base + layout->st);
}

// A format without lightmap coordinates (a static surface stored under another material)
// reads its base coordinates, so the array never points at another batch's data.
void VertexMan::LightmapCoordPointer(int staticIndex)
{
  int format = 0;
  const unsigned char* base = ArrayBase(staticIndex, &format);
  const FormatLayout* layout = Layout(format);
  if (layout == nullptr || format > VERTEX_FORMAT_COLOR_ST_LIGHTMAP) return;
  int offset = HasLightmap(format) ? layout->lightmap : layout->st;
  glTexCoordPointer(2, GL_FLOAT, layout->stride, base + offset);
}

// A format without colours draws white instead of reading another batch's colours.
void VertexMan::ColorPointer(int staticIndex)
{
  int format = 0;
  const unsigned char* base = ArrayBase(staticIndex, &format);
  const FormatLayout* layout = Layout(format);
  if (layout == nullptr || format > VERTEX_FORMAT_COLOR_ST_LIGHTMAP) return;
  if (!HasColor(format)) {
    // With the array off, OpenGL takes the current colour set on the next line. This method does
    // not turn the array on again, so a caller drawing a coloured format has to enable it.
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    return;
  }
  glColorPointer(4, GL_UNSIGNED_BYTE, layout->stride, base + layout->color);
}

// Interleaves the separate vertex fields into the chosen layout; out needs room for numVerts
// strides. The formats of stride 40 and 48 get nothing written here, while an unknown format is a
// fatal error.
void VertexMan::CopyVertices(const Surface* surface, int format, void* out)
{
  if (format == VERTEX_FORMAT_STRIDE40 || format == VERTEX_FORMAT_STRIDE48) return;
  const FormatLayout* layout = Layout(format);
  if (layout == nullptr) TES_FATAL_AT(kSourcePath, 574, "DrawSurface: Critical render error!\n");
  unsigned char* dst = static_cast<unsigned char*>(out);
  for (int i = 0; i < surface->numVerts; ++i, dst += layout->stride) {
    const Vertex& v = surface->verts[i];
    memcpy(dst, v.xyz, sizeof v.xyz);
    memcpy(dst + layout->st, v.st, sizeof v.st);
    if (layout->lightmap >= 0) memcpy(dst + layout->lightmap, v.lightmap, sizeof v.lightmap);
    if (layout->color >= 0) memcpy(dst + layout->color, v.rgba, sizeof v.rgba);
  }
}
