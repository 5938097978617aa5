#pragma once

#include <cstdint>

#include "Lumora/source/GLDriverLoader.h"
#include "Platform/Wgl.h"

// The running OpenGL driver of the renderer: one per successful Init.
struct DriverState {
  uint8_t hasCompiledVertexArray;
  uint8_t hasMultitexture;
  uint8_t hasSwapControl;
  uint8_t hasTexEnvAdd;
  uint8_t hasAnisotropy;
  float maxAnisotropy;
  uint8_t hasTextureCompression;
  int32_t driverCount;
  int32_t driverIndex;
  int32_t loaderFlags;
  GLDriver* drivers;  // owned copy of the listed drivers
  int32_t colorBits;
  int32_t depthBits;
  int32_t pixelFormatFlags;
  HWND window;
  HDC dc;
  HGLRC context;
  uint8_t hasGammaControl;
  uint16_t savedGamma[3][256];  // red, green, blue
};

// The first rendering context the library made; cleared when that context is deleted.
extern HGLRC firstContext;

// Lists, chooses and loads a driver for the window of wnd_handle, makes its context current
// and probes the extensions. False (with its message, the driver stopped) on failure.
bool StartDriver(DriverState* driver);
// The pixel format, the context and gl_acceleration; false when any step fails.
bool SetupPixelFormat(DriverState* driver);
// A plain substring search in the extension string.
bool HasExtension(DriverState* driver, const char* name);
void SaveGammaRamp(DriverState* driver);
void SetGammaRamp(DriverState* driver, float gamma, float scale);
void RestoreGammaRamp(DriverState* driver);
// Makes the context current on the window and shares lists with the first context.
bool MakeCurrent(DriverState* driver);
void SwapDriverBuffers(DriverState* driver);
// Restores the gamma ramp, deletes the context, releases the window and unloads the driver;
// calls only what a partial start has set up.
void StopDriver(DriverState* driver);
// Reads one OpenGL error and prints it.
void ReportGLErrors();

// The index of the driver the choice rules pick among the listed ones, -1 for none.
int ChooseGLDriver(const GLDriver* drivers, int count, const char* wanted, bool allowSoftware);
