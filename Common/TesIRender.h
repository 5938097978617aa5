#pragma once

#include <cstdint>

#include "Common/Matrix44.h"
#include "Common/TesIModule.h"
#include "Common/Vec3.h"

// The records and the interface that cross between the engine and the renderer library.
// They are compiled from this one header in the program and in the library.

struct Shader;
struct Layer;
struct Surface;

// One image and its texture. Its owner fills it; the renderer reads it and writes glName.
struct TexDesc {
  int32_t glName;         // the OpenGL texture name; 0 while not uploaded
  unsigned char* pixels;  // width x height pixels, rows one after another with no gap
  int32_t width;
  int32_t height;
  int32_t bytesPerPixel;  // 1 alpha, 2 luminance and alpha, 3 RGB, 4 RGBA; anything else RGB
};

// One view of the engine's view stack.
struct Camera {
  Vec3 origin;        // eye position in world units
  Vec3 angles;        // view angles in degrees
  float fov;          // horizontal field of view in radians
  float cosHalfFov;   // cos(fov / 2)
  float aspect;       // width / height
  Matrix44 view;      // world-to-eye matrix, loaded as it stands as the model-view matrix
  Vec3 forward;       // viewing direction in world space
  float forwardDist;  // dot(origin, forward)
  Vec3 up;            // up direction in world space
  float farDist;      // far clipping distance; below 4 or NaN becomes 3000 at SetView
};

// The head of the view stack handed to SetView: viewport and scissor rectangle in window
// pixels (origin at the lower left) and the camera, read for 3-D views only.
struct ViewDesc {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  Camera* camera;
};

// The renderer's counters of the current frame.
struct RenderStats {
  int32_t polys;     // per queued surface: index count / 3 times the shader's layer count
  int32_t elems;     // indices queued
  int32_t vertexes;  // vertices queued
};

// The engine's frame counters: three always 0, the world's material changes, then a copy of
// the renderer's counters.
struct FrameStats {
  int32_t unused[3];
  int32_t shaderChanges;
  int32_t polys;
  int32_t elems;
  int32_t vertexes;
};

static_assert(sizeof(RenderStats) == 12, "RenderStats holds three int32 counters");
static_assert(sizeof(FrameStats) == 28, "FrameStats holds seven int32 counters");

enum RenderViewMode {
  RENDER_VIEW_3D = 0,
  RENDER_VIEW_2D = 1,
};

// The renderer. Slot order is shared by the program and the library. Every call comes from
// the main thread; the object is made by CreateRender and freed by DeleteRender only.
class TesIRender : public TesIModule {
 public:
  int GetType() override { return TES_MODULE_RENDER; }
  int GetVersion() override = 0;
  // Starts the driver on the window named by the variable wnd_handle; the argument is unused.
  virtual bool Init(int windowHandle) = 0;
  virtual void Shutdown() = 0;
  // Creates the record's texture unless its glName is already nonzero; returns 1.
  virtual int UploadTexture(TexDesc* tex, int flags) = 0;
  // Deletes the texture named by a nonzero glName; glName keeps its value.
  virtual void DeleteTexture(TexDesc* tex) = 0;
  virtual void BeginFrame() = 0;
  // Draws what is queued, swaps the buffers; the counters stay valid while the library lives.
  virtual RenderStats* EndFrame() = 0;
  // Viewport and scissor, then the projection of a RenderViewMode; false for other modes.
  virtual bool SetView(ViewDesc* view, int mode) = 0;
  // Model-view = the current camera's view followed by a translation by minus the point.
  virtual void SetOrigin(const Vec3* origin) = 0;
  // keepEmpty is a flag (nonzero: draw a shader without layers); pass 0 or 1, never a pointer.
  virtual void SetShader(Shader* shader, int lightmapTexture, int keepEmpty) = 0;
  virtual void AddStaticSurface(Surface* surface, int reserved) = 0;
  virtual void DrawSurface(Surface* surface) = 0;
  virtual void ClearStaticSurfaces() = 0;
  // The rectangle of the read buffer as tight RGB rows: width * height * 3 bytes.
  virtual void ReadPixels(void* buffer, int x, int y, int width, int height) = 0;
  virtual void MakeCurrent() = 0;
  virtual void Reserved() = 0;

 protected:
  ~TesIRender() = default;
};
