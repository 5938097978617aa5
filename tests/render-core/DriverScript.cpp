/*
 * Scripted replacements for the window system and the driver's query functions, all answering from
 * and recording into the one global script. UseDriverScript resets that object and registers
 * Install as the loader's bound hook, so the replacements enter the binding table at the next
 * load. A test therefore calls UseDriverScript first, changes fields of script next, starts the
 * driver, and reads the recorded calls last.
 */
#include "tests/render-core/DriverScript.h"

#include <algorithm>
#include <cstring>

#include "Lumora/source/GLDriverLoader.h"
#include "Lumora/source/RenderReport.h"
#include "Platform/NvLayer.h"

DriverScript script;

namespace {

int Choose(HDC, const PixelFormatDescriptor*) {
  return script.chosenFormat;
}

BOOL SetFormat(HDC, int format, const PixelFormatDescriptor*) {
  return format == 1;
}

int Describe(HDC, int, UINT, PixelFormatDescriptor* out) {
  *out = PixelFormatDescriptor();
  out->size = sizeof(*out);
  out->flags = script.describedFlags;
  return 1;
}

HGLRC CreateContext(HDC) {
  if (script.createContextFails) {
    return nullptr;
  }
  ++script.contextsMade;
  // Handles are plain numbers, 0x1001 for the first context and 0x1002 for the second. They can be
  // compared but must not be dereferenced.
  return reinterpret_cast<HGLRC>(static_cast<uintptr_t>(0x1000 + script.contextsMade));
}

BOOL MakeCurrent(HDC, HGLRC context) {
  // Releasing with a null context works even while makeCurrentFails is set, so the stop after a
  // failed start is still recorded.
  if (context != nullptr && script.makeCurrentFails) {
    return 0;
  }
  script.madeCurrent.push_back(context);
  return 1;
}

BOOL DeleteContext(HGLRC context) {
  script.deleted.push_back(context);
  return 1;
}

BOOL ShareLists(HGLRC first, HGLRC second) {
  script.shared.emplace_back(first, second);
  return 1;
}

BOOL Swap(HDC) {
  ++script.swaps;
  return 1;
}

const GLubyte* String(GLenum name) {
  const std::string* text = nullptr;
  switch (name) {
    case GL_VENDOR:
      text = &script.vendor;
      break;
    case GL_RENDERER:
      text = &script.renderer;
      break;
    case GL_VERSION:
      text = &script.version;
      break;
    case GL_EXTENSIONS:
      text = &script.extensions;
      break;
    default:
      return nullptr;
  }
  // The pointer leads into script's own string, so changing that string or resetting script
  // invalidates it.
  return reinterpret_cast<const GLubyte*>(text->c_str());
}

void Integer(GLenum name, GLint* value) {
  if (name == GL_MAX_TEXTURE_UNITS_ARB) {
    *value = script.maxTextureUnits;
  } else if (name == GL_MAX_TEXTURE_SIZE) {
    *value = script.maxTextureSize;
  }
}

void Float(GLenum name, GLfloat* value) {
  if (name == GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) {
    *value = script.maxAnisotropy;
  }
}

GLenum Error() {
  if (script.errors.empty()) {
    return GL_NO_ERROR;
  }
  // Errors leave the queue oldest first, one per call.
  GLenum error = script.errors.front();
  script.errors.erase(script.errors.begin());
  return error;
}

BOOL SwapInterval(int interval) {
  script.swapIntervals.push_back(interval);
  return 1;
}

BOOL SetRamp(HDC, void* ramp) {
  const uint16_t* entries = static_cast<const uint16_t*>(ramp);
  // The 768 entries are copied before the answer is given, so a refused ramp is recorded too.
  script.lastRampSet.assign(entries, entries + 3 * 256);
  return script.gammaAccepted;
}

// The ramp found on the device: entry i of every channel is i.
BOOL GetRamp(HDC, void* ramp) {
  uint16_t* entries = static_cast<uint16_t*>(ramp);
  for (int i = 0; i < 3 * 256; ++i) {
    entries[i] = static_cast<uint16_t>(i % 256);
  }
  return 1;
}

void Nothing() {}

PROC ProcAddress(const char* name) {
  // This check comes first so that names the NvLayer would supply can be withheld as well.
  if (std::find(script.missingProcs.begin(), script.missingProcs.end(), name) != script.missingProcs.end()) {
    return nullptr;
  }
  if (void* layer = NvLayerGetProcAddress(name)) {
    return reinterpret_cast<PROC>(layer);
  }
  if (strcmp(name, "wglSwapIntervalEXT") == 0) {
    return reinterpret_cast<PROC>(&SwapInterval);
  }
  if (strcmp(name, "wglSetDeviceGammaRamp3DFX") == 0) {
    return reinterpret_cast<PROC>(&SetRamp);
  }
  if (strcmp(name, "wglGetDeviceGammaRamp3DFX") == 0) {
    return reinterpret_cast<PROC>(&GetRamp);
  }
  // Unknown names still get a non-null function; a test that needs one absent must list it in
  // missingProcs.
  return &Nothing;
}

void Install(GLBinding* table) {
  table->ChoosePixelFormat = &Choose;
  table->SetPixelFormat = &SetFormat;
  table->DescribePixelFormat = &Describe;
  table->wglCreateContext = &CreateContext;
  table->wglMakeCurrent = &MakeCurrent;
  table->wglDeleteContext = &DeleteContext;
  table->wglShareLists = &ShareLists;
  table->wglGetProcAddress = &ProcAddress;
  table->SwapBuffers = &Swap;
  table->glGetString = &String;
  table->glGetIntegerv = &Integer;
  table->glGetFloatv = &Float;
  table->glGetError = &Error;
}

}  // namespace

void UseDriverScript() {
  script = DriverScript();
  SetGLDriverBoundHook(&Install);
}

void DropDriverScript() {
  SetGLDriverBoundHook(nullptr);
}

RenderImportScope::RenderImportScope(CaptureOutput* out, FakeVarSystem* vars) {
  renderImport = RenderImport{out, vars, nullptr};
}

RenderImportScope::~RenderImportScope() {
  // The record is cleared, not put back to an earlier value, so scopes must not be nested.
  renderImport = RenderImport{nullptr, nullptr, nullptr};
}
