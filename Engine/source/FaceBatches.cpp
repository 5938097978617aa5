/*
 * Groups the sorted faces into runs of equal material, lightmap and fog number, and copies their
 * vertices into chunks that can be drawn in one call. Build does this once for a model; after that
 * AddFace collects the indices of the faces wanted in a frame, and DrawRun submits them and resets
 * the counts. The face records point into the model, which must outlive them.
 */
#include "Engine/source/FaceBatches.h"

#include "Common/TesIRender.h"
#include "Engine/source/BSP.h"
#include "Kernel/include/Modules.h"

namespace {

bool SameRun(const Surface& a, const Surface& b) {
  return a.shaderNum == b.shaderNum && a.lightmapNum == b.lightmapNum && a.fogNum == b.fogNum;
}

// A chunk of 2,000 vertices takes a face of 40 but not one of 41. Build does not test a new chunk,
// so an oversized face gets one to itself.
bool Fits(const FaceBatches::Chunk& chunk, const Surface& face) {
  if (chunk.verts.empty()) return true;
  return chunk.verts.size() + static_cast<size_t>(face.numVerts) <= FaceBatches::MAX_CHUNK_VERTS &&
         chunk.indexes.size() + static_cast<size_t>(face.numIndexes) <= FaceBatches::MAX_CHUNK_INDEXES;
}

}  // namespace

void FaceBatches::Clear() {
  runs.clear();
  faces.clear();
  chunks.clear();
}

FaceBatches::Chunk* FaceBatches::NewChunk(const Surface& first) {
  chunks.push_back(std::make_unique<Chunk>());
  Chunk* chunk = chunks.back().get();
  chunk->surface.storage = SURF_STATIC;
  chunk->surface.type = first.type;
  chunk->surface.shaderNum = first.shaderNum;
  chunk->surface.lightmapNum = first.lightmapNum;
  chunk->surface.fogNum = first.fogNum;
  return chunk;
}

void FaceBatches::Build(const BspModel& model) {
  Clear();
  const Surface* runStart = nullptr;
  Chunk* chunk = nullptr;
  for (int32_t j = 0; j < model.numFaces; ++j) {
    const FaceRef& ref = model.faces[j];
    const Surface* face = ref.surface;
    if (face == nullptr) continue;
    if (runStart == nullptr || !SameRun(*runStart, *face)) {
      runs.push_back(Run{static_cast<int32_t>(faces.size()), 0, static_cast<int32_t>(chunks.size()), 0});
      runStart = face;
      // Forces a new chunk, so no chunk is shared by two runs and the chunks of a run lie side by
      // side. Faces of 1,500, 500 and 100 vertices in one run give chunk 0 with firstVert 0 and
      // 1,500, then chunk 1 with firstVert 0.
      chunk = nullptr;
    }
    Run& run = runs.back();
    if (chunk == nullptr || !Fits(*chunk, *face)) {
      chunk = NewChunk(*face);
      ++run.numChunks;
    }
    faces.push_back(Face{&ref, static_cast<int32_t>(chunks.size()) - 1, static_cast<int32_t>(chunk->verts.size())});
    ++run.numFaces;
    chunk->verts.insert(chunk->verts.end(), face->verts, face->verts + face->numVerts);
    chunk->indexes.resize(chunk->indexes.size() + static_cast<size_t>(face->numIndexes));
  }
  // The pointers are taken only now, because the vectors may move their storage while they grow.
  for (const std::unique_ptr<Chunk>& built : chunks) {
    built->surface.verts = built->verts.data();
    built->surface.numVerts = static_cast<int32_t>(built->verts.size());
    built->surface.indexes = built->indexes.data();
    built->surface.numIndexes = 0;
  }
}

void FaceBatches::AddFace(const Face& face) {
  Chunk& chunk = *chunks[static_cast<size_t>(face.chunk)];
  const Surface& surface = *face.ref->surface;
  int32_t* out = chunk.indexes.data() + chunk.surface.numIndexes;
  // Face indices count from the face's own first vertex: index 2 with firstVert 1,500 becomes
  // 1,502. Build made room for each face once, so a face must not be added twice before its run is
  // drawn.
  for (int32_t k = 0; k < surface.numIndexes; ++k) out[k] = surface.indexes[k] + face.firstVert;
  chunk.surface.numIndexes += surface.numIndexes;
}

void FaceBatches::DrawRun(const Run& run) {
  for (int32_t i = 0; i < run.numChunks; ++i) {
    Chunk& chunk = *chunks[static_cast<size_t>(run.firstChunk + i)];
    if (chunk.surface.numIndexes == 0) continue;
    render->DrawSurface(&chunk.surface);
    chunk.surface.numIndexes = 0;
  }
}
