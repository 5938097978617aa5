/*
 * Starts and stops the OpenGL driver, opens and closes frames, and loads the viewport, projection
 * and model-view matrices. CreateRender makes the one live object and copies the import record;
 * Init then starts the driver, sets the default state and reserves vertex memory, and Shutdown
 * releases the memory before it stops the driver. Batches are queued in fields of the same object,
 * so SetView and SetOrigin draw what is queued before they move the view. Both leave the matrix
 * mode at GL_TEXTURE, because the layer drawing loads texture matrices without selecting a mode.
 */
#include "Lumora/source/Lumora.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Common/Report.h"
#include "Common/TesIVarSystem.h"
#include "Lumora/source/Driver.h"
#include "Lumora/source/GLBinding.h"
#include "Lumora/source/RenderReport.h"
#include "Lumora/source/RenderVariables.h"

namespace {

const char* const kSourcePath = "Lumora/source/Lumora";
const int kStaticVertexBytes = 4194304;
const float kNearPlane = 4.0f;
const float kDefaultFarPlane = 3000.0f;

Lumora* instance = nullptr;

// Prints "--- name: value\n" whole, however long the value: the report buffer would cut it.
void PrintSetting(const char* name, const char* value) {
  const int kChunk = 1000;
  size_t length = strlen(value);
  if (length + strlen(name) + 6 < 1024) {
    RenderError("--- %s: %s\n", name, value);
    return;
  }
  RenderError("--- %s: ", name);
  for (size_t at = 0; at < length; at += kChunk) {
    // The precision caps a piece at 1000 characters and the last piece ends at the terminator, so
    // 2500 characters go out as 1000, 1000 and 500.
    RenderError("%.*s", kChunk, value + at);
  }
  RenderError("\n");
}

}  // namespace

Lumora::Lumora()
    : driver(nullptr),
      pending(0),
      staticSurface(-1),
      numBatchIndexes(0),
      vertexFormat(0),
      camera(nullptr),
      shader(nullptr),
      keepEmpty(0),
      skip(1),
      vman(),
      stats(),
      frameIndexes(0),
      lastFrameIndexes(0),
      handedOver(0) {}

int Lumora::GetVersion() {
  return 3;
}

bool Lumora::Init(int windowHandle) {
  RenderError("--- Loaded %s\n", "OpenGL Render Library for T&L cards");
  driver = new DriverState();
  if (!StartDriver(driver)) {
    delete driver;
    driver = nullptr;
    return false;
  }
  TesIVarSystem* vars = renderImport.vars;
  PrintSetting("gl_acceleration", vars->GetString("gl_acceleration"));
  PrintSetting("gl_vendor", vars->GetString("gl_vendor"));
  PrintSetting("gl_renderer", vars->GetString("gl_renderer"));
  PrintSetting("gl_version", vars->GetString("gl_version"));
  PrintSetting("gl_extensions", vars->GetString("gl_extensions"));

  // Comes after StartDriver, since it reads the driver's multitexture flag and needs a live
  // context.
  SetDefaultState();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  RenderError("--- gl_max_texture_size: %s\n", vars->GetString("gl_maxTextureSize"));
  RenderError("--- gl_max_texture_units: %s\n", vars->GetString("gl_maxTextureUnits"));
  if (driver->hasAnisotropy) {
    RenderError("--- gl_max_texture_max_anysotropy: %f\n", driver->maxAnisotropy);
  }

  // A failure here undoes the driver start and puts driver back to null, so a later Shutdown
  // returns at once.
  if (!vman.Init(kStaticVertexBytes, TES_ZONE_AGP)) {
    RenderError("*** Error allocating vertex buffer\n");
    StopDriver(driver);
    delete driver;
    driver = nullptr;
    return false;
  }

  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  ReportGLErrors();
  pending = 0;
  numBatchIndexes = 0;
  staticSurface = -1;
  return true;
}

void Lumora::Shutdown() {
  if (driver == nullptr) {
    return;
  }
  vman.Release();
  curDepthMask = 1;
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Shows the cleared image; the clear after it blanks the buffer that is now at the back.
  SwapDriverBuffers(driver);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFinish();
  StopDriver(driver);
  delete driver;
  driver = nullptr;
}

void Lumora::BeginFrame() {
  // glClear leaves the depth buffer alone while depth writes are masked, and the last layer drawn
  // may have masked them. The cached value changes along with the driver's, or Depth would later
  // leave out a call it needs.
  curDepthMask = 1;
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT | (rvar::r_clear.intValue != 0 ? GL_COLOR_BUFFER_BIT : 0));
  pending = 0;
  numBatchIndexes = 0;
  vman.ResetStaging();
  stats = RenderStats();
  // HandOverEarly splits the new frame by a quarter of this total.
  lastFrameIndexes = frameIndexes;
  frameIndexes = 0;
  handedOver = 0;
}

RenderStats* Lumora::EndFrame() {
  if (pending != 0) {
    Flush();
  }
  if (driver != nullptr) {
    SwapDriverBuffers(driver);
  }
  // Without a shader DrawSurface returns at once, so SetShader has to be called again in the next
  // frame. The returned figures last until BeginFrame zeroes them.
  shader = nullptr;
  return &stats;
}

bool Lumora::SetView(ViewDesc* view, int mode) {
  if (pending != 0) {
    Flush();
  }
  glViewport(view->x, view->y, view->width, view->height);
  glScissor(view->x, view->y, view->width, view->height);
  if (mode == RENDER_VIEW_3D) {
    SetCamera(view->camera);
    return true;
  }
  if (mode == RENDER_VIEW_2D) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A 640 by 480 space with y pointing down, whatever the viewport: in one of 1280 by 960 a unit
    // covers two pixels.
    glOrtho(0.0, 640.0, 480.0, 0.0, 0.0, 1.0);
    glMatrixMode(GL_TEXTURE);
    return true;
  }
  return false;
}

void Lumora::SetCamera(Camera* cam) {
  TES_ASSERT_AT(cam != nullptr, "cam!=NULL", kSourcePath, 1467);
  camera = cam;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Negated so that NaN fails it too. A far distance of 0 becomes 3000, also in the caller's
  // camera.
  if (!(cam->farDist >= kNearPlane)) {
    cam->farDist = kDefaultFarPlane;
  }
  SetPerspective(cam->fov, cam->aspect, kNearPlane, cam->farDist);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(cam->view.m);
  glMatrixMode(GL_TEXTURE);
}

void Lumora::SetPerspective(float fov, float aspect, float zNear, float zFar) {
  double n = zNear;
  double f = zFar;
  // Half the near plane's width. With a field of view of pi/2, aspect 4/3 and near plane 4, x is 4
  // and y is 3, giving m[0] = 1 and m[5] = 4/3.
  double x = tan(fov / 2.0) * n;
  double y = x / aspect;
  GLfloat m[16] = {};
  m[0] = static_cast<GLfloat>(n / x);
  m[5] = static_cast<GLfloat>(n / y);
  m[10] = static_cast<GLfloat>(-(f + n) / (f - n));
  m[11] = -1.0f;
  m[14] = static_cast<GLfloat>(-2.0 * f * n / (f - n));
  glLoadMatrixf(m);
}

void Lumora::SetOrigin(const Vec3* origin) {
  if (pending != 0) {
    Flush();
  }
  RENDER_ASSERT(camera != nullptr, kSourcePath, __LINE__);
  glMatrixMode(GL_MODELVIEW);
  // Reloading the view matrix first keeps successive origins from adding up.
  glLoadMatrixf(camera->view.m);
  glTranslatef(-origin->x, -origin->y, -origin->z);
  glMatrixMode(GL_TEXTURE);
}

void Lumora::ReadPixels(void* buffer, int x, int y, int width, int height) {
  glFlush();
  // Tight rows: the caller's buffer holds width * height * 3 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, buffer);
}

void Lumora::MakeCurrent() {
  if (driver != nullptr) {
    ::MakeCurrent(driver);
  }
}

void Lumora::Reserved() {}

extern "C" void CreateRender(TesIRender** out, const RenderImport* import) {
  if (out == nullptr) {
    return;
  }
  if (instance != nullptr) {
    RenderError("*** Error : Only one Render instance is allowed.\n");
    *out = nullptr;
    return;
  }
  Lumora* render = new (std::nothrow) Lumora();
  *out = render;
  // Copied before the allocation is checked, so that the error message has an output device to go
  // to.
  if (import != nullptr) {
    renderImport = *import;
  }
  if (render == nullptr) {
    RenderError("error allocating memory for render");
    return;
  }
  instance = render;
  if (renderImport.vars != nullptr) {
    RegisterRenderVariables(renderImport.vars);
  }
}

extern "C" void DeleteRender(TesIRender* render) {
  if (render == nullptr || render != instance) {
    return;
  }
  delete instance;
  instance = nullptr;
  if (renderImport.vars != nullptr) {
    UnregisterRenderVariables(renderImport.vars);
  }
}
