/*
 * Logs frame, view and drawing calls by name. SetShader sets the current material, DrawSurface
 * stores it with copies of the vertices and indexes, and EndFrame clears it. BeginFrame zeroes the
 * counts that DrawSurface adds up and EndFrame returns by pointer.
 */
#include "tests/engine/RecordingRender.h"

int RecordingRender::UploadTexture(TexDesc* tex, int) {
  // An image uploaded again keeps its name. Zero marks one without a name, which is why nextName
  // starts at 1.
  if (tex->glName == 0) tex->glName = nextName++;
  ++uploads;
  return 1;
}

void RecordingRender::DeleteTexture(TexDesc* tex) {
  if (tex->glName != 0) ++deletes;
}

void RecordingRender::BeginFrame() {
  calls.push_back("BeginFrame");
  stats = {0, 0, 0};
}

RenderStats* RecordingRender::EndFrame() {
  calls.push_back("EndFrame");
  current = nullptr;
  return &stats;
}

bool RecordingRender::SetView(ViewDesc* view, int mode) {
  calls.push_back(mode == RENDER_VIEW_3D ? "SetView 3D" : mode == RENDER_VIEW_2D ? "SetView 2D" : "SetView ?");
  lastView = *view;
  return mode == RENDER_VIEW_3D || mode == RENDER_VIEW_2D;
}

void RecordingRender::SetShader(Shader* shader, int, int) {
  calls.push_back("SetShader");
  shaders.push_back(shader);
  current = shader;
}

void RecordingRender::DrawSurface(Surface* surface) {
  calls.push_back("DrawSurface");
  Drawn copy;
  copy.shader = current;
  copy.verts.assign(surface->verts, surface->verts + surface->numVerts);
  copy.indexes.assign(surface->indexes, surface->indexes + surface->numIndexes);
  drawn.push_back(copy);
  stats.elems += surface->numIndexes;
  stats.vertexes += surface->numVerts;
  stats.polys += surface->numIndexes / 3;
}

std::string RecordingRender::Calls() const {
  std::string text;
  for (const std::string& call : calls) text += call + "\n";
  return text;
}

// Leaves the upload and delete counts, the stats, the last view and the current material as they
// are.
void RecordingRender::Forget() {
  calls.clear();
  drawn.clear();
  shaders.clear();
}
