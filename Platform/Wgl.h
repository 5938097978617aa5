#pragma once

#include <cstdint>

// The window-system side of the renderer's OpenGL driver, written for the calls the driver
// code makes (context, pixel format, buffer swap, extension lookup) and served over SDL's GL
// context on the program's SDL window. A window handle is the SDL window id.

typedef int BOOL;
typedef unsigned int UINT;
typedef uint32_t DWORD;
typedef uint32_t COLORREF;
typedef float FLOAT;
typedef uint32_t HWND;
typedef void (*PROC)();

struct WglDevice;
struct WglContext;
typedef WglDevice* HDC;
typedef WglContext* HGLRC;

struct LayerPlaneDescriptor;
struct GlyphMetricsFloat;

// The 40-byte pixel-format descriptor.
struct PixelFormatDescriptor {
  uint16_t size;
  uint16_t version;
  uint32_t flags;
  uint8_t pixelType;
  uint8_t colorBits;
  uint8_t redBits, redShift, greenBits, greenShift, blueBits, blueShift;
  uint8_t alphaBits, alphaShift;
  uint8_t accumBits, accumRedBits, accumGreenBits, accumBlueBits, accumAlphaBits;
  uint8_t depthBits;
  uint8_t stencilBits;
  uint8_t auxBuffers;
  uint8_t layerType;
  uint8_t reserved;
  uint32_t layerMask;
  uint32_t visibleMask;
  uint32_t damageMask;
};
static_assert(sizeof(PixelFormatDescriptor) == 40, "pixel-format descriptor is 40 bytes");

enum PixelFormatFlags : uint32_t {
  PFD_DOUBLEBUFFER = 0x01,
  PFD_DRAW_TO_WINDOW = 0x04,
  PFD_SUPPORT_OPENGL = 0x20,
  PFD_GENERIC_FORMAT = 0x40,
  PFD_GENERIC_ACCELERATED = 0x1000,
};
enum { PFD_TYPE_RGBA = 0 };

// The functions bound into the renderer's table under the same names.
namespace wgl_layer {
BOOL wglCopyContext(HGLRC source, HGLRC target, UINT mask);
HGLRC wglCreateContext(HDC dc);
HGLRC wglCreateLayerContext(HDC dc, int layer);
BOOL wglDeleteContext(HGLRC context);
BOOL wglDescribeLayerPlane(HDC dc, int format, int layer, UINT bytes, LayerPlaneDescriptor* out);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
int wglGetLayerPaletteEntries(HDC dc, int layer, int start, int count, COLORREF* colors);
PROC wglGetProcAddress(const char* name);
BOOL wglMakeCurrent(HDC dc, HGLRC context);
BOOL wglRealizeLayerPalette(HDC dc, int layer, BOOL realize);
int wglSetLayerPaletteEntries(HDC dc, int layer, int start, int count, const COLORREF* colors);
BOOL wglShareLists(HGLRC first, HGLRC second);
BOOL wglSwapLayerBuffers(HDC dc, UINT planes);
BOOL wglUseFontBitmapsA(HDC dc, DWORD first, DWORD count, DWORD listBase);
BOOL wglUseFontOutlinesA(HDC dc, DWORD first, DWORD count, DWORD listBase, FLOAT deviation,
                         FLOAT extrusion, int format, GlyphMetricsFloat* metrics);

int ChoosePixelFormat(HDC dc, const PixelFormatDescriptor* wanted);
int DescribePixelFormat(HDC dc, int format, UINT bytes, PixelFormatDescriptor* out);
int GetPixelFormat(HDC dc);
BOOL SetPixelFormat(HDC dc, int format, const PixelFormatDescriptor* wanted);
BOOL SwapBuffers(HDC dc);
}  // namespace wgl_layer

// The device context of a window (null when no SDL window has the id) and its release.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// Functions of an extension the driver lacks and this layer serves itself: the name is added
// to the driver's extension string and wglGetProcAddress returns the functions.
struct WglLayerProc {
  const char* name;
  PROC proc;
};
void WglAddLayerExtension(const char* extension, const WglLayerProc* procs, int count);
// The names the layer adds to the extension string, each preceded by a space ("" for none).
const char* WglLayerExtensionNames();
