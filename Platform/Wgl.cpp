/*
 * Answers WGL-style calls with SDL windows and GL contexts. The handles are pointers to records
 * listed in one shared state, and a handle is looked up there before its record is read. A caller
 * takes a device from GetDC, sets pixel format 1 on it, creates a context, makes it current and
 * then swaps. Describing the format needs a live context, so that step may create one early, which
 * the next context creation on the device hands out.
 */
#include "Platform/Wgl.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib-xcb.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/ExtensionToken.h"

// Windows are kept by id and looked up at each use, so a window destroyed meanwhile is seen
// as gone rather than used.
struct WglDevice {
  HWND id;
  // Stays 0 until SetPixelFormat stores 1; wglCreateContext refuses a device that still has 0.
  int format;
  // A context made to read the pixel format back; handed out by the next wglCreateContext.
  WglContext* prepared;
};

struct WglContext {
  SDL_GLContext gl;
  // The window the context was created on. wglMakeCurrent may bind the context to another device's
  // window and leaves this unchanged.
  HWND window;
};

namespace {

struct LayerExtension {
  std::string name;
  std::vector<WglLayerProc> procs;
};

// The layer's own record of live handles and of what wglMakeCurrent last bound. The temporary
// bindings of WithContext and CreateOnWindow are not entered here, so they must restore the
// earlier binding themselves.
struct LayerState {
  std::vector<WglDevice*> devices;
  std::vector<WglContext*> contexts;
  HDC currentDc = nullptr;
  HGLRC currentContext = nullptr;
  std::vector<LayerExtension> extensions;
  std::string names;
  // Whether the driver accepted a swap interval at the last wglMakeCurrent that bound a context;
  // it decides if WGL_EXT_swap_control is listed and if SwapInterval does anything.
  bool swapControl = false;
};

LayerState& State() {
  static LayerState state;
  return state;
}

// Compares the pointer without following it, so it can be asked about a handle that was already
// released.
bool IsDevice(HDC dc) {
  const auto& devices = State().devices;
  return dc != nullptr && std::find(devices.begin(), devices.end(), dc) != devices.end();
}

bool IsContext(HGLRC context) {
  const auto& contexts = State().contexts;
  return context != nullptr && std::find(contexts.begin(), contexts.end(), context) != contexts.end();
}

SDL_Window* WindowOf(HWND id) {
  return SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetWindowFromID(id) : nullptr;
}

// Once the window's display connection is lost nothing can be shown again, and drawing after
// a swap would have the driver ask the dead server for the window's size, take the failed
// answer's garbage for it and draw into buffers of that size.
bool DisplayLost(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version in the structure to know its layout, so it has to be filled in before
  // the query.
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
         xcb_connection_has_error(XGetXCBConnection(info.info.x11.display)) != 0;
}

bool IsOpenGLWindow(HDC dc) {
  if (!IsDevice(dc)) {
    return false;
  }
  SDL_Window* window = WindowOf(dc->id);
  return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) != 0;
}

// Runs work with context current on its window, then makes the previous context current again.
template <typename Work>
bool WithContext(WglContext* context, Work work) {
  SDL_Window* window = WindowOf(context->window);
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  // When the window is gone or cannot be bound, work does not run and the caller gets false.
  if (window == nullptr || SDL_GL_MakeCurrent(window, context->gl) != 0) {
    return false;
  }
  work();
  // With no earlier context both arguments are null, which unbinds the one used for the work.
  SDL_GL_MakeCurrent(previous != nullptr ? previousWindow : nullptr, previous);
  return true;
}

WglContext* CreateOnWindow(HWND id) {
  SDL_Window* window = WindowOf(id);
  if (window == nullptr) {
    return nullptr;
  }
  // SDL makes a new context current as it creates it. The earlier binding is saved here and put
  // back afterwards, so creating a context does not change which one the caller draws with.
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  SDL_GLContext gl = SDL_GL_CreateContext(window);
  if (gl == nullptr) {
    return nullptr;
  }
  SDL_GL_MakeCurrent(previous != nullptr ? previousWindow : nullptr, previous);
  WglContext* context = new WglContext{gl, id};
  State().contexts.push_back(context);
  return context;
}

// Frees the context and its record. A device that still holds it as prepared is not updated here:
// wglDeleteContext clears such pointers first, and ReleaseDC deletes the device right after.
void DestroyContext(WglContext* context) {
  LayerState& s = State();
  if (s.currentContext == context) {
    SDL_GL_MakeCurrent(nullptr, nullptr);
    s.currentContext = nullptr;
    s.currentDc = nullptr;
  }
  SDL_GL_DeleteContext(context->gl);
  s.contexts.erase(std::remove(s.contexts.begin(), s.contexts.end(), context), s.contexts.end());
  delete context;
  // With no context left the last answer about swap control no longer holds; the next
  // wglMakeCurrent asks again.
  if (s.contexts.empty()) {
    s.swapControl = false;
  }
}

// 1 accelerated, 0 software, -1 unknown, from the GLX renderer query of the current context.
int QueryAcceleration() {
  const char* video = SDL_GetCurrentVideoDriver();
  // GLX exists only with the X11 video driver; under any other the answer stays unknown.
  if (video == nullptr || strcmp(video, "x11") != 0) {
    return -1;
  }
  typedef void* (*GetCurrentDisplay)();
  typedef void* (*GetCurrentContext)();
  typedef int (*QueryContext)(void* display, void* context, int attribute, int* value);
  typedef const char* (*QueryExtensionsString)(void* display, int screen);
  typedef int (*QueryRenderer)(int attribute, unsigned int* value);
  // The functions are looked up at run time, so a system without GLX gives null pointers here and
  // the answer -1.
  auto getDisplay = reinterpret_cast<GetCurrentDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
  auto getContext = reinterpret_cast<GetCurrentContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
  auto queryContext = reinterpret_cast<QueryContext>(SDL_GL_GetProcAddress("glXQueryContext"));
  auto queryExtensions =
      reinterpret_cast<QueryExtensionsString>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  if (getDisplay == nullptr || getContext == nullptr || queryContext == nullptr ||
      queryExtensions == nullptr) {
    return -1;
  }
  void* display = getDisplay();
  void* context = getContext();
  const int kGlxScreen = 0x800C;
  int screen = 0;
  // glXQueryContext returns 0 on success, unlike the renderer query below, which returns nonzero.
  if (display == nullptr || context == nullptr || queryContext(display, context, kGlxScreen, &screen) != 0) {
    return -1;
  }
  const char* extensions = queryExtensions(display, screen);
  // A lookup can return a function the driver does not support, so the extension string is checked
  // before the pointer is used.
  if (!HasExtensionToken(extensions, "GLX_MESA_query_renderer")) {
    return -1;
  }
  auto query =
      reinterpret_cast<QueryRenderer>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
  const int kRendererAccelerated = 0x8186;
  unsigned int accelerated = 0;
  if (query == nullptr || !query(kRendererAccelerated, &accelerated)) {
    return -1;
  }
  return accelerated != 0 ? 1 : 0;
}

// Reads from the current context, which is why Describe runs inside WithContext. A failed query
// counts as 0.
int Attribute(SDL_GLattr attribute) {
  int value = 0;
  return SDL_GL_GetAttribute(attribute, &value) == 0 ? value : 0;
}

// Lays the colours out with blue lowest, then green, red and alpha. With 8 bits each, the shifts
// are blue 0, green 8, red 16 and alpha 24, and colorBits is 24 because alpha is not counted.
// Fields not set here stay zero.
void Describe(PixelFormatDescriptor* out) {
  int red = Attribute(SDL_GL_RED_SIZE);
  int green = Attribute(SDL_GL_GREEN_SIZE);
  int blue = Attribute(SDL_GL_BLUE_SIZE);
  *out = PixelFormatDescriptor();
  out->size = sizeof(PixelFormatDescriptor);
  out->version = 1;
  out->flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  if (Attribute(SDL_GL_DOUBLEBUFFER) != 0) {
    out->flags |= PFD_DOUBLEBUFFER;
  }
  // Software rendering is marked generic, an unknown renderer generic accelerated, and a renderer
  // known to be accelerated gets neither flag.
  switch (QueryAcceleration()) {
    case 0:
      out->flags |= PFD_GENERIC_FORMAT;
      break;
    case -1:
      out->flags |= PFD_GENERIC_ACCELERATED;
      break;
    default:
      break;
  }
  out->pixelType = PFD_TYPE_RGBA;
  out->colorBits = static_cast<uint8_t>(red + green + blue);
  out->redBits = static_cast<uint8_t>(red);
  out->redShift = static_cast<uint8_t>(green + blue);
  out->greenBits = static_cast<uint8_t>(green);
  out->greenShift = static_cast<uint8_t>(blue);
  out->blueBits = static_cast<uint8_t>(blue);
  out->alphaBits = static_cast<uint8_t>(Attribute(SDL_GL_ALPHA_SIZE));
  out->alphaShift = static_cast<uint8_t>(red + green + blue);
  out->depthBits = static_cast<uint8_t>(Attribute(SDL_GL_DEPTH_SIZE));
  out->stencilBits = static_cast<uint8_t>(Attribute(SDL_GL_STENCIL_SIZE));
}

// Sets the interval to the value it already has: success shows that the driver takes swap
// intervals, without changing the current one. Needs a current context.
void UpdateSwapControl() {
  int interval = SDL_GL_GetSwapInterval();
  State().swapControl = SDL_GL_SetSwapInterval(interval) == 0;
}

BOOL SwapInterval(int interval) {
  return State().swapControl && SDL_GL_SetSwapInterval(interval) == 0;
}

int GetSwapInterval() {
  return SDL_GL_GetSwapInterval();
}

}  // namespace

// Each call makes a new device with no pixel format, even for a window that already has one, and
// each needs its own ReleaseDC.
HDC GetDC(HWND window) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    return nullptr;
  }
  if (SDL_GetWindowFromID(window) == nullptr) {
    return nullptr;
  }
  HDC dc = new WglDevice{window, 0, nullptr};
  State().devices.push_back(dc);
  return dc;
}

int ReleaseDC(HWND window, HDC dc) {
  if (!IsDevice(dc) || dc->id != window) {
    return 0;
  }
  LayerState& s = State();
  // A prepared context was never handed to the caller, so nobody else would free it.
  if (dc->prepared != nullptr && IsContext(dc->prepared)) {
    DestroyContext(dc->prepared);
  }
  // Only the device is forgotten; a context bound through it stays current.
  if (s.currentDc == dc) {
    s.currentDc = nullptr;
  }
  s.devices.erase(std::remove(s.devices.begin(), s.devices.end(), dc), s.devices.end());
  delete dc;
  return 1;
}

// Adding a name again replaces its functions. The extension name is copied, but the function names
// are kept as pointers, so their strings must outlive the registration.
void WglAddLayerExtension(const char* extension, const WglLayerProc* procs, int count) {
  if (extension == nullptr || extension[0] == '\0') {
    return;
  }
  LayerState& s = State();
  auto found = std::find_if(s.extensions.begin(), s.extensions.end(),
                            [&](const LayerExtension& e) { return e.name == extension; });
  if (found == s.extensions.end()) {
    s.extensions.push_back(LayerExtension{extension, {}});
    // Adding to the vector can move its elements, so the iterator is taken anew.
    found = s.extensions.end() - 1;
  }
  // A null table or a count of 0 or less leaves the list empty, yet the name is still reported by
  // WglLayerExtensionNames.
  found->procs.assign(procs, procs + (procs != nullptr && count > 0 ? count : 0));
}

// Rebuilds one shared string, so the returned pointer holds only until the next call.
const char* WglLayerExtensionNames() {
  LayerState& s = State();
  s.names.clear();
  for (const LayerExtension& extension : s.extensions) {
    s.names += " " + extension.name;
  }
  if (s.swapControl) {
    s.names += " WGL_EXT_swap_control";
  }
  return s.names.c_str();
}

namespace wgl_layer {

// Copying contexts, layer planes, palettes and font lists are not supported: these calls do
// nothing and return 0 or null.
BOOL wglCopyContext(HGLRC, HGLRC, UINT) {
  return 0;
}

HGLRC wglCreateContext(HDC dc) {
  if (!IsOpenGLWindow(dc) || dc->format == 0) {
    return nullptr;
  }
  if (dc->prepared != nullptr) {
    HGLRC context = dc->prepared;
    // Cleared so that the context is handed out once; a second call on the same device creates its
    // own.
    dc->prepared = nullptr;
    if (IsContext(context)) {
      return context;
    }
  }
  return CreateOnWindow(dc->id);
}

HGLRC wglCreateLayerContext(HDC, int) {
  return nullptr;
}

BOOL wglDeleteContext(HGLRC context) {
  if (!IsContext(context)) {
    return 0;
  }
  // A device may still hold this context as prepared, and would otherwise keep a pointer to freed
  // memory.
  for (WglDevice* dc : State().devices) {
    if (dc->prepared == context) {
      dc->prepared = nullptr;
    }
  }
  DestroyContext(context);
  return 1;
}

BOOL wglDescribeLayerPlane(HDC, int, int, UINT, LayerPlaneDescriptor*) {
  return 0;
}

HGLRC wglGetCurrentContext() {
  return State().currentContext;
}

HDC wglGetCurrentDC() {
  return State().currentDc;
}

int wglGetLayerPaletteEntries(HDC, int, int, int, COLORREF*) {
  return 0;
}

// Registered functions come first and so take precedence over the driver's functions of the same
// name. They and the two swap interval functions are found without a context; any other name needs
// one made current through wglMakeCurrent.
PROC wglGetProcAddress(const char* name) {
  if (name == nullptr) {
    return nullptr;
  }
  for (const LayerExtension& extension : State().extensions) {
    for (const WglLayerProc& proc : extension.procs) {
      if (proc.name != nullptr && strcmp(proc.name, name) == 0) {
        return proc.proc;
      }
    }
  }
  if (strcmp(name, "wglSwapIntervalEXT") == 0) {
    return reinterpret_cast<PROC>(&SwapInterval);
  }
  if (strcmp(name, "wglGetSwapIntervalEXT") == 0) {
    return reinterpret_cast<PROC>(&GetSwapInterval);
  }
  if (State().currentContext == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<PROC>(SDL_GL_GetProcAddress(name));
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
  LayerState& s = State();
  // Unbinding ignores the device and succeeds even when nothing was bound.
  if (context == nullptr) {
    if (s.currentContext != nullptr) {
      SDL_GL_MakeCurrent(nullptr, nullptr);
    }
    s.currentContext = nullptr;
    s.currentDc = nullptr;
    return 1;
  }
  // On failure the recorded device and context stay as they were.
  if (!IsOpenGLWindow(dc) || !IsContext(context) ||
      SDL_GL_MakeCurrent(WindowOf(dc->id), context->gl) != 0) {
    return 0;
  }
  s.currentDc = dc;
  s.currentContext = context;
  // Support for swap intervals can only be tested with a context bound, so it is tested after each
  // successful bind.
  UpdateSwapControl();
  return 1;
}

BOOL wglRealizeLayerPalette(HDC, int, BOOL) {
  return 0;
}

int wglSetLayerPaletteEntries(HDC, int, int, int, const COLORREF*) {
  return 0;
}

// Lists are shared only between contexts made to share them, which this layer never does.
BOOL wglShareLists(HGLRC first, HGLRC second) {
  return IsContext(first) && first == second;
}

// The plane mask is ignored; the whole window is swapped.
BOOL wglSwapLayerBuffers(HDC dc, UINT) {
  return SwapBuffers(dc);
}

BOOL wglUseFontBitmapsA(HDC, DWORD, DWORD, DWORD) {
  return 0;
}

BOOL wglUseFontOutlinesA(HDC, DWORD, DWORD, DWORD, FLOAT, FLOAT, int, GlyphMetricsFloat*) {
  return 0;
}

// The window's own format is the one format there is: SDL fixed it when the window was made.
int ChoosePixelFormat(HDC dc, const PixelFormatDescriptor* wanted) {
  return IsOpenGLWindow(dc) && wanted != nullptr ? 1 : 0;
}

int DescribePixelFormat(HDC dc, int format, UINT bytes, PixelFormatDescriptor* out) {
  if (!IsOpenGLWindow(dc)) {
    return 0;
  }
  // Without a descriptor to fill, the answer is the highest format number, 1, and no context is
  // created.
  if (out == nullptr) {
    return 1;
  }
  if (format != 1 || bytes < sizeof(PixelFormatDescriptor)) {
    return 0;
  }
  // The format can only be read with a context current. The one created here is kept, so
  // describing again reuses it until wglCreateContext takes it.
  if (dc->prepared == nullptr) {
    dc->prepared = CreateOnWindow(dc->id);
    if (dc->prepared == nullptr) {
      return 0;
    }
  }
  return WithContext(dc->prepared, [&] { Describe(out); }) ? 1 : 0;
}

int GetPixelFormat(HDC dc) {
  return IsDevice(dc) ? dc->format : 0;
}

// Only format 1 is accepted, and setting it again succeeds without a change.
BOOL SetPixelFormat(HDC dc, int format, const PixelFormatDescriptor*) {
  if (!IsOpenGLWindow(dc) || format != 1 || (dc->format != 0 && dc->format != format)) {
    return 0;
  }
  dc->format = format;
  return 1;
}

BOOL SwapBuffers(HDC dc) {
  SDL_Window* window = IsDevice(dc) ? WindowOf(dc->id) : nullptr;
  // A display already known to be lost is not swapped at all; the second test below catches one
  // lost during the swap.
  if (window == nullptr || DisplayLost(window)) {
    return 0;
  }
  SDL_GL_SwapWindow(window);
  // A swap that found the display gone leaves no context bound, so that the drawing that goes
  // on (the rest of a map load, the shutdown) does nothing.
  if (DisplayLost(window)) {
    LayerState& s = State();
    SDL_GL_MakeCurrent(nullptr, nullptr);
    // The contexts stay listed and still have to be deleted; only the binding is dropped.
    s.currentContext = nullptr;
    s.currentDc = nullptr;
    return 0;
  }
  return 1;
}

}  // namespace wgl_layer
