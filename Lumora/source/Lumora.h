#pragma once

#include <cstdint>

#include "Common/RenderImport.h"
#include "Common/TesIRender.h"
#include "Lumora/source/VertexMan.h"

struct DriverState;
class TesIVarSystem;

enum { LUMORA_MAX_BATCH_INDEXES = 16384 };

// The renderer: one object per CreateRender, on the heap (it is large). The driver side (Init,
// Shutdown, frames, views, read-back) is Lumora.cpp; textures, materials and surfaces are the
// drawing files, which reach the fields and caches below directly.
class Lumora final : public TesIRender {
 public:
  Lumora();
  Lumora(const Lumora&) = delete;
  Lumora& operator=(const Lumora&) = delete;

  int GetVersion() override;
  bool Init(int windowHandle) override;
  void Shutdown() override;
  int UploadTexture(TexDesc* tex, int flags) override;
  void DeleteTexture(TexDesc* tex) override;
  void BeginFrame() override;
  RenderStats* EndFrame() override;
  bool SetView(ViewDesc* view, int mode) override;
  void SetOrigin(const Vec3* origin) override;
  void SetShader(Shader* shader, int lightmapTexture, int keepEmpty) override;
  void AddStaticSurface(Surface* surface, int reserved) override;
  void DrawSurface(Surface* surface) override;
  void ClearStaticSurfaces() override;
  void ReadPixels(void* buffer, int x, int y, int width, int height) override;
  void MakeCurrent() override;
  void Reserved() override;

  // Draws the queued batch once per layer of the current shader.
  void Flush();
  // Hands the driver what it has been given at each quarter of a large frame's drawing.
  void HandOverEarly();
  // The OpenGL state Init sets, with the caches to match.
  void SetDefaultState();
  // The 3-D camera: projection from the camera's field of view, model-view its view matrix.
  void SetCamera(Camera* cam);
  // Loads the perspective matrix of a horizontal field of view (radians).
  static void SetPerspective(float fov, float aspect, float zNear, float zFar);

  DriverState* driver;
  int32_t pending;        // 0 nothing queued, 1 indices queued, 2 drawing
  int32_t staticSurface;  // static index of the queued batch's vertices, -1 dynamic
  int32_t numBatchIndexes;
  uint32_t batchIndexes[LUMORA_MAX_BATCH_INDEXES];
  int32_t vertexFormat;
  Camera* camera;
  Shader* shader;
  int32_t keepEmpty;
  int32_t curDepthFunc;
  int32_t curDepthMask;
  int32_t curBlendSrc;
  int32_t curBlendDst;
  int32_t curCull;
  int32_t curAlphaFunc;
  int32_t curTexEnv;
  int32_t boundTexture[2];
  // The colour array's enable, the current colour while it is known (white alpha, as
  // glColor3f leaves it), the polygon offset (-1 unknown) and whether the second unit is left
  // textured by the last merged draw, so that only changes reach the driver.
  int32_t colorArrayOn;
  int32_t colorKnown;
  float curColor[3];
  float curPolygonOffset;
  int32_t secondUnitOn;
  int32_t lightmapTexture;
  int32_t skip;
  int32_t stage;
  int32_t texMatrixSet;
  int32_t texGenOn;
  VertexMan vman;
  RenderStats stats;
  int32_t frameIndexes;      // indices drawn in this frame, each pass counted
  int32_t lastFrameIndexes;  // and in the frame before
  int32_t handedOver;        // frameIndexes when the driver was last flushed
};

// The library's exports.
extern "C" {
__attribute__((visibility("default"))) void CreateRender(TesIRender** out, const RenderImport* import);
__attribute__((visibility("default"))) void DeleteRender(TesIRender* render);
}
