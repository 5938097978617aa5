#pragma once

#include <cstdint>

struct Surface;

// Memory zones of the vertex block, tried in the order AGP, video, system.
enum VertexZone {
  TES_ZONE_NOVALID = 0,
  TES_ZONE_VIDEO = 1,
  TES_ZONE_AGP = 2,
  TES_ZONE_SYSTEM = 3,
};

// Packed vertex layouts (positions, optional colour at byte 12, st, optional lightmap st).
enum VertexFormat {
  VERTEX_FORMAT_ST = 0,
  VERTEX_FORMAT_ST_LIGHTMAP = 1,
  VERTEX_FORMAT_COLOR_ST = 2,
  VERTEX_FORMAT_COLOR_ST_LIGHTMAP = 3,
  VERTEX_FORMAT_STRIDE40 = 4,
  VERTEX_FORMAT_STRIDE48 = 5,
};

constexpr int TES_VMAN_MAXSURFS = 65536;
constexpr int TES_VMAN_MAXBATCHES = 4096;
constexpr int TES_VMAN_NUMSLOTS = 16;
constexpr int TES_VMAN_SLOTSIZE = 65536;
constexpr int TES_VMAN_STAGINGSIZE = 65536;
constexpr int TES_VMAN_DYNAMICSIZE = TES_VMAN_NUMSLOTS * TES_VMAN_SLOTSIZE;

// Every vertex the renderer draws lives in one block that the card reads directly: a ring of
// sixteen fenced 64 KB slots for dynamic batches, then the static area, where static surfaces
// are stored once, the first time they are drawn. Main thread only.
class VertexMan final {
 public:
  struct Slot {
    uint32_t fence;
    int32_t vertexCount;
    int32_t format;
    int32_t bytes;
    unsigned char* address;
  };
  struct StaticRecord {
    Surface* surface;
    int32_t batch;
    int32_t numVerts;
    int32_t bytes;
    int32_t format;
    unsigned char* address;
  };
  struct Batch {
    int32_t shaderNum;
    int32_t lightmapNum;
    int32_t fogNum;
    int32_t format;
    unsigned char* base;
  };

  VertexMan();
  ~VertexMan();
  VertexMan(const VertexMan&) = delete;
  VertexMan& operator=(const VertexMan&) = delete;

  bool Init(int staticSize, int zone);
  void Release();
  // The first vertex of the surface in the arrays that will be bound, or -1 when it cannot
  // be placed in the current batch now.
  int AddSurface(Surface* surface, int format);
  void AddStaticSurface(Surface* surface, int format);
  void ClearStatic();
  void ResetStaging();
  void Flush();
  void Fence();
  // staticIndex -1 is the dynamic batch.
  void VertexPointer(int staticIndex);
  void TexCoordPointer(int staticIndex);
  void LightmapCoordPointer(int staticIndex);
  void ColorPointer(int staticIndex);
  void CopyVertices(const Surface* surface, int format, void* out);

  // Bytes per vertex of a format; 0 for an unknown one.
  static int Stride(int format);
  static bool HasColor(int format);
  static bool HasLightmap(int format);
  // The format of the arrays of a static index, or of the dynamic slot for -1.
  int ArrayFormat(int staticIndex) const;

  int Zone() const { return zone; }
  int StaticMax() const { return staticMax; }
  int StaticUsed() const { return staticUsed; }
  int NumStatic() const { return numStatic; }
  int NumBatches() const { return numBatches; }
  int StagingUsed() const { return stagingUsed; }
  int StagingVerts() const { return stagingVerts; }
  int CurrentSlot() const { return currentSlot; }
  const Slot& SlotAt(int i) const { return slots[i]; }
  const StaticRecord& StaticAt(int i) const { return statics[i]; }
  const unsigned char* Memory() const { return memory; }
  const unsigned char* Staging() const { return staging; }

 private:
  int AddDynamic(Surface* surface, int format);
  int AddStatic(Surface* surface, int format);
  bool CanStore(const Surface* surface, int format, bool newBatch) const;
  void StoreStatic(Surface* surface, int format);
  int StaticBaseVertex(int staticIndex) const;
  // Data start and format of the arrays of a static index, or of the dynamic slot for -1.
  const unsigned char* ArrayBase(int staticIndex, int* format) const;
  bool AllocateBlock(int zone);
  void FreeBlock();

  unsigned char* memory;
  unsigned char* rawMemory;
  int32_t zone;
  int32_t totalSize;
  int32_t pendingStatic;
  unsigned char* staging;
  int32_t stagingUsed;
  int32_t stagingFormat;
  int32_t stagingVerts;
  unsigned char* dynamicBase;
  int32_t dynamicSize;
  int32_t currentSlot;
  Slot slots[TES_VMAN_NUMSLOTS];
  unsigned char* staticBase;
  int32_t staticMax;
  int32_t staticUsed;
  int32_t numStatic;
  StaticRecord statics[TES_VMAN_MAXSURFS];
  unsigned char* staticWrite;
  int32_t numBatches;
  int32_t currentBatch;
  Batch batches[TES_VMAN_MAXBATCHES];
  bool reportedFull;
};
