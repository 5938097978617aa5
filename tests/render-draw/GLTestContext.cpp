/*
 * Opens an SDL window with an OpenGL context and fills tesGL and tesGLExt from it for the tests.
 * Open makes the context current first, then binds the library functions, then looks up the
 * extensions by name, and passes the finished table to InstallGLLayer last. A swap through the
 * table runs KeepFrameAndSwap, which stores the frame and count that SwappedPixel and Swaps
 * report; GLTestContext::Swap goes straight to SDL and leaves both as they were.
 */
#include "tests/render-draw/GLTestContext.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Lumora/source/GLLayer.h"
#include "Platform/NvLayer.h"
#include "Lumora/source/GLBinding.h"

SDL_Window* GLTestContext::window = nullptr;
SDL_GLContext GLTestContext::context = nullptr;
std::string GLTestContext::error;

namespace {

int frameWidth = 0;
int frameHeight = 0;
int swaps = 0;
std::vector<unsigned char> swapped;  // bottom row first, as OpenGL reads it

BOOL KeepFrameAndSwap(HDC)
{
  swapped.assign(static_cast<size_t>(frameWidth) * frameHeight * 3, 0);
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  // Rows in swapped are packed without gaps. With the default alignment of 4, a frame 10 pixels
  // wide would have its 30-byte rows padded to 32 and run past the end of the vector. The caller's
  // setting is put back after the read.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, frameWidth, frameHeight, GL_RGB, GL_UNSIGNED_BYTE, swapped.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  ++swaps;
  GLTestContext::Swap();
  return 1;
}

PROC ContextProc(const char* name)
{
  // The layer is asked first, so its NV functions win over any the driver has under the same
  // names.
  if (void* layer = NvLayerGetProcAddress(name)) return reinterpret_cast<PROC>(layer);
  return reinterpret_cast<PROC>(SDL_GL_GetProcAddress(name));
}

template <typename F>
void Bind(F& entry, void* module, const char* name, bool* missing)
{
  entry = reinterpret_cast<F>(dlsym(module, name));
  // The flag is set and not cleared here, so one test after all the bindings covers the whole
  // list.
  if (entry == nullptr) *missing = true;
}

bool BindTable(std::string* error)
{
  // The handles are not closed, and the table's pointers into both libraries stay valid.
  void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  void* glu = dlopen("libGLU.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (gl == nullptr || glu == nullptr) {
    *error = "no libGL.so.1 or libGLU.so.1";
    return false;
  }
  bool missing = false;
  memset(&tesGL, 0, sizeof tesGL);
  memset(&tesGLExt, 0, sizeof tesGLExt);
#define TES_BIND_GL(name) Bind(tesGL.name, gl, #name, &missing);
  TES_GL_FUNCTIONS(TES_BIND_GL)
#undef TES_BIND_GL
#define TES_BIND_GLU(name) Bind(tesGL.name, glu, #name, &missing);
  TES_GLU_FUNCTIONS(TES_BIND_GLU)
#undef TES_BIND_GLU
  if (missing) {
    *error = "an OpenGL or GLU entry point is missing";
    return false;
  }
  // These two come from this file instead of libGL, so they are set after the check for missing
  // names.
  tesGL.wglGetProcAddress = &ContextProc;
  tesGL.SwapBuffers = &KeepFrameAndSwap;
  return true;
}

void BindExtensions()
{
#define TES_BIND_EXTENSION(type, name) tesGLExt.name = reinterpret_cast<type>(ContextProc(#name));
  TES_GL_EXTENSION_FUNCTIONS(TES_BIND_EXTENSION)
#undef TES_BIND_EXTENSION
}

}  // namespace

bool GLTestContext::Open(int width, int height)
{
  // A second call keeps the open window and ignores the new size.
  if (context != nullptr) return true;
  if (getenv("DISPLAY") == nullptr) {
    error = "no DISPLAY";
    return false;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  window = SDL_CreateWindow("render-draw", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (window == nullptr || (context = SDL_GL_CreateContext(window)) == nullptr) {
    // Copied before Close, whose SDL calls can replace the message.
    error = SDL_GetError();
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(window, context);
  frameWidth = width;
  frameHeight = height;
  if (!BindTable(&error)) {
    Close();
    return false;
  }
  BindExtensions();
  InstallGLLayer(&tesGL);
  return true;
}

// Also cleans up after a partly failed Open, so either pointer may be null. The context is deleted
// before its window.
void GLTestContext::Close()
{
  if (context != nullptr) SDL_GL_DeleteContext(context);
  if (window != nullptr) SDL_DestroyWindow(window);
  context = nullptr;
  window = nullptr;
  SDL_Quit();
}

bool GLTestContext::HasExtension(const char* name)
{
  const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return list != nullptr && strstr(list, name) != nullptr;
}

void GLTestContext::Swap() { SDL_GL_SwapWindow(window); }

int GLTestContext::Swaps() { return swaps; }

std::array<int, 3> GLTestContext::SwappedPixel(int x, int y)
{
  if (swapped.empty() || x < 0 || y < 0 || x >= frameWidth || y >= frameHeight) return {-1, -1, -1};
  // The stored rows start at the bottom: in a 640 by 480 frame, (2, 0) is in row 479, at byte (479
  // * 640 + 2) * 3 = 919686.
  const unsigned char* p = &swapped[(static_cast<size_t>(frameHeight - 1 - y) * frameWidth + x) * 3];
  return {p[0], p[1], p[2]};
}
