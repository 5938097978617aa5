/*
 * Starts an OpenGL driver on a window and takes it down again. StartDriver lists the drivers,
 * selects one, creates a context and makes it current, and only then reads the GL strings and
 * fetches extension entries, which depend on that context. After a driver has been chosen, a
 * failure goes through Fail to StopDriver, which releases what was acquired so far. The steps
 * share the DriverState, the tesGL and tesGLExt function tables, and firstContext.
 */
#include "Lumora/source/Driver.h"

#include <strings.h>

#include <cmath>
#include <cstring>

#include "Common/MathUtil.h"
#include "Common/StrUtil.h"
#include "Common/TesIVarSystem.h"
#include "Lumora/source/GLBinding.h"
#include "Lumora/source/RenderReport.h"
#include "Lumora/source/RenderVariables.h"

// The context that later ones share their display lists with. SetupPixelFormat sets it when it is
// null, and StopDriver clears it when that context is deleted.
HGLRC firstContext = nullptr;

namespace {

TesIVarSystem* Vars() {
  return renderImport.vars;
}

// Compares the file name without its directory and ignores case; the first character of the
// constant is left out of the comparison.
bool IsSoftwareName(const GLDriver& driver) {
  return strcasecmp(GetFilename(driver.library.path), GL_SOFTWARE_LIBRARY + 1) == 0;
}

// Gives an empty string when the entry is not loaded or GL returns null, so callers can hand the
// result straight to strcmp and strstr.
const char* String(GLenum name) {
  const GLubyte* text = tesGL.glGetString != nullptr ? glGetString(name) : nullptr;
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Extension entries belong to the current context, so this must run after MakeCurrent. Null means
// the entry was not found.
template <typename F>
F Fetch(const char* name) {
  return reinterpret_cast<F>(wglGetProcAddress(name));
}

// Fetches the entries of an extension into tesGLExt; false when one is missing.
bool FetchVertexArrayRange() {
  tesGLExt.wglAllocateMemoryNV = Fetch<PFNWGLALLOCATEMEMORYNVPROC>("wglAllocateMemoryNV");
  tesGLExt.wglFreeMemoryNV = Fetch<PFNWGLFREEMEMORYNVPROC>("wglFreeMemoryNV");
  tesGLExt.glFlushVertexArrayRangeNV = Fetch<PFNGLFLUSHVERTEXARRAYRANGENVPROC>("glFlushVertexArrayRangeNV");
  tesGLExt.glVertexArrayRangeNV = Fetch<PFNGLVERTEXARRAYRANGENVPROC>("glVertexArrayRangeNV");
  return tesGLExt.wglAllocateMemoryNV && tesGLExt.wglFreeMemoryNV &&
         tesGLExt.glFlushVertexArrayRangeNV && tesGLExt.glVertexArrayRangeNV;
}

bool FetchFence() {
  tesGLExt.glDeleteFencesNV = Fetch<PFNGLDELETEFENCESNVPROC>("glDeleteFencesNV");
  tesGLExt.glGenFencesNV = Fetch<PFNGLGENFENCESNVPROC>("glGenFencesNV");
  tesGLExt.glIsFenceNV = Fetch<PFNGLISFENCENVPROC>("glIsFenceNV");
  tesGLExt.glTestFenceNV = Fetch<PFNGLTESTFENCENVPROC>("glTestFenceNV");
  tesGLExt.glGetFenceivNV = Fetch<PFNGLGETFENCEIVNVPROC>("glGetFenceivNV");
  tesGLExt.glFinishFenceNV = Fetch<PFNGLFINISHFENCENVPROC>("glFinishFenceNV");
  tesGLExt.glSetFenceNV = Fetch<PFNGLSETFENCENVPROC>("glSetFenceNV");
  return tesGLExt.glDeleteFencesNV && tesGLExt.glGenFencesNV && tesGLExt.glIsFenceNV &&
         tesGLExt.glTestFenceNV && tesGLExt.glGetFenceivNV && tesGLExt.glFinishFenceNV &&
         tesGLExt.glSetFenceNV;
}

// Undoes a partial start and returns false, so a caller can report, clean up and leave in one
// return statement.
bool Fail(DriverState* driver, const char* message) {
  RenderError("%s", message);
  StopDriver(driver);
  return false;
}

void ProbeOptionalExtensions(DriverState* driver) {
  // The flag is cleared before the test, so a repeated start does not keep the answer from an
  // earlier driver.
  driver->hasCompiledVertexArray = 0;
  if (HasExtension(driver, "GL_EXT_compiled_vertex_array")) {
    tesGLExt.glLockArraysEXT = Fetch<PFNGLLOCKARRAYSEXTPROC>("glLockArraysEXT");
    tesGLExt.glUnlockArraysEXT = Fetch<PFNGLUNLOCKARRAYSEXTPROC>("glUnlockArraysEXT");
    driver->hasCompiledVertexArray = 1;
    Vars()->SetInt("r_ext_compiled_vertex_array", 1, 0);
  }

  driver->hasSwapControl = 0;
  if (HasExtension(driver, "WGL_EXT_swap_control")) {
    tesGLExt.wglSwapIntervalEXT = Fetch<PFNWGLSWAPINTERVALEXTPROC>("wglSwapIntervalEXT");
    tesGLExt.wglGetSwapIntervalEXT = Fetch<PFNWGLGETSWAPINTERVALEXTPROC>("wglGetSwapIntervalEXT");
    driver->hasSwapControl = 1;
    if (tesGLExt.wglSwapIntervalEXT != nullptr) {
      // Any nonzero setting becomes 1, which makes a swap wait for one vertical retrace; 0 turns
      // the waiting off.
      wglSwapIntervalEXT(Vars()->GetFloat("r_swapInterval") != 0.0f ? 1 : 0);
    }
  }

  driver->hasMultitexture = 0;
  if (HasExtension(driver, "GL_ARB_multitexture")) {
    tesGLExt.glActiveTextureARB = Fetch<PFNGLACTIVETEXTUREARBPROC>("glActiveTextureARB");
    tesGLExt.glClientActiveTextureARB = Fetch<PFNGLCLIENTACTIVETEXTUREARBPROC>("glClientActiveTextureARB");
    // The extension name alone is not enough: both entries must be found, or the texture unit
    // limit below stays at 1.
    driver->hasMultitexture = tesGLExt.glActiveTextureARB && tesGLExt.glClientActiveTextureARB;
  }
  if (driver->hasMultitexture) {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    rvar::gl_maxTextureUnits.SetInt(units);
  } else {
    rvar::gl_maxTextureUnits.SetInt(1);
  }

  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  rvar::gl_maxTextureSize.SetInt(maxSize);

  driver->hasTexEnvAdd = HasExtension(driver, "GL_EXT_texture_env_add");

  driver->hasGammaControl = 0;
  if (Vars()->GetInt("v_hardwareGamma") == 0 && HasExtension(driver, "WGL_3DFX_gamma_control")) {
    tesGLExt.wglSetDeviceGammaRamp3DFX = Fetch<PFNWGLSETDEVICEGAMMARAMP3DFXPROC>("wglSetDeviceGammaRamp3DFX");
    tesGLExt.wglGetDeviceGammaRamp3DFX = Fetch<PFNWGLGETDEVICEGAMMARAMP3DFXPROC>("wglGetDeviceGammaRamp3DFX");
    driver->hasGammaControl = tesGLExt.wglSetDeviceGammaRamp3DFX && tesGLExt.wglGetDeviceGammaRamp3DFX;
  }
  if (driver->hasGammaControl) {
    // The old ramp has to be saved before the new one is set, because StopDriver puts the saved
    // one back.
    SaveGammaRamp(driver);
    // The scale is 2 only when r_overBrightBits is exactly 1; other values leave the curve
    // unscaled.
    SetGammaRamp(driver, Vars()->GetFloat("v_gamma"), Vars()->GetInt("r_overBrightBits") == 1 ? 2.0f : 1.0f);
  }
}

void ProbeLateExtensions(DriverState* driver) {
  driver->hasAnisotropy = 0;
  if (HasExtension(driver, "GL_EXT_texture_filter_anisotropic")) {
    driver->hasAnisotropy = 1;
    // Written only when the extension is present, so maxAnisotropy has a meaning only while
    // hasAnisotropy is 1.
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &driver->maxAnisotropy);
  }
  driver->hasTextureCompression = HasExtension(driver, "GL_ARB_texture_compression");
}

}  // namespace

// Returns an index into drivers, or -1. A file name equal to wanted wins first, even for the
// software driver and whatever allowSoftware says; an unknown name falls through to the general
// search. With the software driver at 0 and another at 1, an empty name gives 1. With the software
// driver alone, the result is 0 if allowed and -1 if not.
int ChooseGLDriver(const GLDriver* drivers, int count, const char* wanted, bool allowSoftware) {
  if (wanted != nullptr && wanted[0] != '\0') {
    for (int i = 0; i < count; ++i) {
      if (strcasecmp(GetFilename(drivers[i].library.path), wanted) == 0) {
        return i;
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    // A driver is passed over only when both its flag and its file name mark it as software; one
    // of the two is not enough.
    if (!((drivers[i].flags & GLDRV_SOFTWARE) && IsSoftwareName(drivers[i]))) {
      return i;
    }
  }
  if (allowSoftware) {
    for (int i = 0; i < count; ++i) {
      if (IsSoftwareName(drivers[i])) {
        return i;
      }
    }
    if (count > 0) {
      return 0;
    }
  }
  return -1;
}

// Returns true only with a current context and both required NV extensions loaded.
bool StartDriver(DriverState* driver) {
  driver->drivers = nullptr;
  driver->driverIndex = -1;
  RenderError("--- Initializing driver\n");
  // These are requests: ChoosePixelFormat looks for the closest match, so the context can end up
  // with other depths.
  driver->colorBits = 16;
  driver->depthBits = 32;
  driver->pixelFormatFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;

  driver->loaderFlags = GetGLLoaderFlags();
  if (Vars()->GetInt("gl_load_glu") == 0) {
    driver->loaderFlags |= GLLOADER_NOGLU;
    SetGLLoaderFlags(driver->loaderFlags);
  }

  driver->driverCount = EnumGLDrivers();
  // With no drivers one unused element is still allocated; driverCount stays as it was, so
  // ChooseGLDriver finds nothing.
  driver->drivers = new GLDriver[driver->driverCount > 0 ? driver->driverCount : 1];
  for (int i = 0; i < driver->driverCount; ++i) {
    GetGLDriverInfo(i, &driver->drivers[i]);
  }

  driver->window = static_cast<HWND>(Vars()->GetInt("wnd_handle"));
  driver->dc = GetDC(driver->window);

  bool allowSoftware = Vars()->GetFloat("gl_allow_software") != 0.0f;
  driver->driverIndex =
      ChooseGLDriver(driver->drivers, driver->driverCount, Vars()->GetString("gl_driver"), allowSoftware);
  // No driver has been selected yet, so this path releases just the device context and the list,
  // without the unloading that Fail would bring.
  if (driver->driverIndex < 0) {
    RenderError("*** No OpenGL driver found\n");
    if (driver->dc != nullptr) {
      ReleaseDC(driver->window, driver->dc);
      driver->dc = nullptr;
    }
    delete[] driver->drivers;
    driver->drivers = nullptr;
    return false;
  }

  // Zero is the success value here, unlike the bool results of the next two steps.
  if (SelectGLDriver(driver->driverIndex) != 0) {
    return Fail(driver, "*** No valid OpenGL driver found\n");
  }
  // The order is fixed: the context is created on a device context that already has its pixel
  // format, and it must exist before it can be made current.
  if (!SetupPixelFormat(driver) || !MakeCurrent(driver)) {
    return Fail(driver, "*** No valid OpenGL driver found\n");
  }

  // This can be judged only now, since SetupPixelFormat sets gl_acceleration and the renderer name
  // needs a current context. "GDI Generic" is the renderer name of the software OpenGL in Windows.
  if (!allowSoftware && (strcmp(rvar::gl_acceleration.string, "None") == 0 ||
                         strcmp(String(GL_RENDERER), "GDI Generic") == 0)) {
    wglMakeCurrent(nullptr, nullptr);
    return Fail(driver, "*** No accelerated OpenGL driver found\n");
  }

  const GLDriver& chosen = driver->drivers[driver->driverIndex];
  RenderError("--- Using %s %s\n", chosen.description, chosen.library.path);

  Vars()->SetString("gl_vendor", String(GL_VENDOR), 0);
  Vars()->SetString("gl_renderer", String(GL_RENDERER), 0);
  Vars()->SetString("gl_version", String(GL_VERSION), 0);
  Vars()->SetString("gl_extensions", String(GL_EXTENSIONS), 0);

  ProbeOptionalExtensions(driver);

  // The vertex array range and the fences are required, unlike the extensions probed above: if a
  // name or an entry is missing, the whole start is undone.
  if (!HasExtension(driver, "GL_NV_vertex_array_range") || !FetchVertexArrayRange()) {
    return Fail(driver, "Error: Vertex Array Range not available, use default render instead.\n");
  }
  if (!HasExtension(driver, "GL_NV_fence") || !FetchFence()) {
    return Fail(driver, "Error: NV_fence not supported, use default render instead.\n");
  }

  ProbeLateExtensions(driver);
  return true;
}

// Creates the context but does not make it current; that is left to MakeCurrent.
bool SetupPixelFormat(DriverState* driver) {
  PixelFormatDescriptor format = {};
  format.size = sizeof(PixelFormatDescriptor);
  format.version = 1;
  format.flags = static_cast<uint32_t>(driver->pixelFormatFlags);
  format.pixelType = PFD_TYPE_RGBA;
  format.colorBits = static_cast<uint8_t>(driver->colorBits);
  format.depthBits = static_cast<uint8_t>(driver->depthBits);

  int index = ChoosePixelFormat(driver->dc, &format);
  // DescribePixelFormat overwrites the request with the format really chosen, so the flags tested
  // below describe the driver and not what was asked for.
  if (index == 0 || !SetPixelFormat(driver->dc, index, &format) ||
      DescribePixelFormat(driver->dc, index, sizeof(format), &format) == 0) {
    return false;
  }
  driver->context = wglCreateContext(driver->dc);
  if (driver->context == nullptr) {
    return false;
  }
  if (firstContext == nullptr) {
    firstContext = driver->context;
  }
  // A generic format without acceleration is "None", which StartDriver rejects unless software is
  // allowed. Generic with acceleration is "MCD", and neither flag is "ICD".
  bool generic = (format.flags & PFD_GENERIC_FORMAT) != 0;
  bool accelerated = (format.flags & PFD_GENERIC_ACCELERATED) != 0;
  const char* acceleration = generic ? (accelerated ? "MCD" : "None") : (accelerated ? "Unknown" : "ICD");
  rvar::gl_acceleration.SetString(acceleration, true);
  return true;
}

// Needs a current context; without an extension string the search runs on an empty text and gives
// false.
bool HasExtension(DriverState* driver, const char* name) {
  return strstr(String(GL_EXTENSIONS), name) != nullptr;
}

void SaveGammaRamp(DriverState* driver) {
  if (tesGLExt.wglGetDeviceGammaRamp3DFX != nullptr) {
    wglGetDeviceGammaRamp3DFX(driver->dc, driver->savedGamma);
  }
}

// Builds one curve for all three channels and records in v_hardwareGamma whether the device took
// it. With gamma 1 and scale 2, entry 64 becomes 128 and is stored as 0x8000, while entry 128
// becomes 256, is cut to 255 and is stored as 0xFF00.
void SetGammaRamp(DriverState* driver, float gamma, float scale) {
  uint16_t ramp[3][256];
  for (int i = 0; i < 256; ++i) {
    float v = static_cast<float>(255.0 * pow(i / 255.0, 1.0 / gamma));
    v *= scale;
    // The negated test also catches NaN, which fails every comparison, and turns it into 0 before
    // the integer conversion.
    if (!(v >= 0.0f)) {
      v = 0.0f;
    }
    if (v > 255.0f) {
      v = 255.0f;
    }
    uint16_t entry = static_cast<uint16_t>(FloatToInt(v) << 8);
    ramp[0][i] = ramp[1][i] = ramp[2][i] = entry;
  }
  bool accepted = tesGLExt.wglSetDeviceGammaRamp3DFX != nullptr &&
                  wglSetDeviceGammaRamp3DFX(driver->dc, ramp);
  Vars()->SetInt("v_hardwareGamma", accepted ? 1 : 0, 0);
}

void RestoreGammaRamp(DriverState* driver) {
  if (tesGLExt.wglSetDeviceGammaRamp3DFX != nullptr) {
    wglSetDeviceGammaRamp3DFX(driver->dc, driver->savedGamma);
  }
}

bool MakeCurrent(DriverState* driver) {
  if (tesGL.wglMakeCurrent == nullptr || !wglMakeCurrent(driver->dc, driver->context)) {
    return false;
  }
  // The first context is left out because it has nothing to share with itself.
  if (firstContext != nullptr && driver->context != firstContext) {
    wglShareLists(driver->context, firstContext);
  }
  return true;
}

void SwapDriverBuffers(DriverState* driver) {
  if (tesGL.SwapBuffers != nullptr) {
    SwapBuffers(driver->dc);
  }
}

// Each handle is tested first, so this also serves a start that stopped halfway. The gamma ramp
// goes back while the device context still exists, the context is released before it is deleted,
// and the driver is unloaded last because the earlier calls go through its function table.
void StopDriver(DriverState* driver) {
  RenderError("--- shuting driver\n");
  if (driver->hasGammaControl) {
    RestoreGammaRamp(driver);
  }
  if (tesGL.wglMakeCurrent != nullptr) {
    wglMakeCurrent(nullptr, nullptr);
  }
  if (driver->context != nullptr && tesGL.wglDeleteContext != nullptr) {
    wglDeleteContext(driver->context);
  }
  // Must come before the context is set to null. Clearing it lets the next SetupPixelFormat make
  // its own context the first one; when both are null, nothing changes.
  if (driver->context == firstContext) {
    firstContext = nullptr;
  }
  driver->context = nullptr;
  if (driver->dc != nullptr) {
    ReleaseDC(driver->window, driver->dc);
  }
  driver->dc = nullptr;
  delete[] driver->drivers;
  driver->drivers = nullptr;
  UnloadGLDriver();
}

// Takes one error per call, and reading it clears it; if GL holds more, they wait for later calls.
// Without a loaded driver it does nothing.
void ReportGLErrors() {
  if (tesGL.glGetError == nullptr) {
    return;
  }
  GLenum error = glGetError();
  switch (error) {
    case GL_NO_ERROR:
      return;
    case GL_INVALID_ENUM:
      RenderError("*** ReportGLErrors: Invalid enum.\n");
      break;
    case GL_INVALID_VALUE:
      RenderError("*** ReportGLErrors: Invalid value.\n");
      break;
    case GL_INVALID_OPERATION:
      RenderError("*** ReportGLErrors: Invalid operation.\n");
      break;
    case GL_STACK_OVERFLOW:
      RenderError("*** ReportGLErrors: Stack overflow.\n");
      break;
    case GL_STACK_UNDERFLOW:
      RenderError("*** ReportGLErrors: Stack underflow.\n");
      break;
    case GL_OUT_OF_MEMORY:
      RenderError("*** ReportGLErrors: Out of memory.\n");
      break;
    default:
      RenderError("*** ReportGLErrors: Unknown error!\n");
      break;
  }
}
