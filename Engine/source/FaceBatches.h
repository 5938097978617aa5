#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Common/Surface.h"

struct BspModel;
struct FaceRef;

// The world's faces grouped for drawing. A run is a stretch of the sorted faces with one
// material, lightmap and area, selected once per frame. The vertices of a run's faces are
// copied once into chunks, each a static surface that the renderer stores the first time it is
// drawn; a frame hands each chunk over once, with the indices of the faces it draws. A frame so
// makes one draw per chunk in place of one per face, and copies no vertex again.
class FaceBatches {
 public:
  // A chunk stays small enough for the renderer's dynamic staging (2,047 vertices of its widest
  // format) and its index batch (16,384), in case its static area is full.
  enum { MAX_CHUNK_VERTS = 2040, MAX_CHUNK_INDEXES = 12288 };

  struct Face {
    const FaceRef* ref;
    int32_t chunk;      // index in chunks
    int32_t firstVert;  // where the face's vertices begin in its chunk
  };
  struct Chunk {
    Surface surface;  // verts and indexes point into the arrays below
    std::vector<Vertex> verts;
    std::vector<int32_t> indexes;  // room for the indices of every face of the chunk
  };
  struct Run {
    int32_t firstFace;  // in faces
    int32_t numFaces;
    int32_t firstChunk;  // in chunks
    int32_t numChunks;
  };

  // Splits the model's faces, sorted by InitWorld, into runs and chunks; what was built before
  // goes. The renderer must have forgotten the chunks it stored (ClearStaticSurfaces).
  void Build(const BspModel& model);
  void Clear();

  // Adds the indices of a face to its chunk for this frame.
  void AddFace(const Face& face);
  // Hands the run's chunks that have indices to the renderer and empties them.
  void DrawRun(const Run& run);

  std::vector<Run> runs;
  std::vector<Face> faces;
  std::vector<std::unique_ptr<Chunk>> chunks;  // a chunk never moves: the renderer keeps its address

 private:
  Chunk* NewChunk(const Surface& first);
};
