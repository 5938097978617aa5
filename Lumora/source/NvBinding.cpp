/*
 * Puts the NV layer between the renderer and the driver's array functions. RegisterNvLayer offers
 * the layer's entry points as extensions; once the start-up has fetched them, BindNvLayer saves
 * the driver's functions in the layer and puts the layer's own in the table. Registering therefore
 * comes before the driver start-up and binding after it.
 */
#include "Lumora/source/NvBinding.h"

#include "Platform/NvLayer.h"
#include "Lumora/source/GLBinding.h"
#include "Lumora/source/RenderVariables.h"

#include <cstring>

namespace {

const char* const kRangeNames[] = {"wglAllocateMemoryNV", "wglFreeMemoryNV", "glVertexArrayRangeNV",
                                   "glFlushVertexArrayRangeNV"};
const char* const kFenceNames[] = {"glDeleteFencesNV", "glGenFencesNV", "glIsFenceNV", "glTestFenceNV",
                                   "glGetFenceivNV", "glFinishFenceNV", "glSetFenceNV"};

template <int N>
void Register(const char* extension, const char* const (&names)[N])
{
  WglLayerProc procs[N];
  for (int i = 0; i < N; ++i) procs[i] = WglLayerProc{names[i], reinterpret_cast<PROC>(NvLayerGetProcAddress(names[i]))};
  WglAddLayerExtension(extension, procs, N);
}

void* DriverProc(const char* name)
{
  return tesGL.wglGetProcAddress ? reinterpret_cast<void*>(wglGetProcAddress(name)) : nullptr;
}

}  // namespace

void RegisterNvLayer()
{
  Register("GL_NV_vertex_array_range", kRangeNames);
  Register("GL_NV_fence", kFenceNames);
}

void BindNvLayer()
{
  // The first test leaves a driver's own NV functions in use. The second stops a repeat run from
  // saving NvVertexPointer as the driver's function, which would make the layer call itself.
  if (tesGLExt.wglAllocateMemoryNV != &NvAllocateMemory || tesGL.glVertexPointer == &NvVertexPointer) return;
  NvDriverFunctions driver = {};
  driver.vertexPointer = tesGL.glVertexPointer;
  driver.texCoordPointer = tesGL.glTexCoordPointer;
  driver.colorPointer = tesGL.glColorPointer;
  driver.normalPointer = tesGL.glNormalPointer;
  driver.finish = tesGL.glFinish;
  driver.getString = tesGL.glGetString;
  driver.getProcAddress = &DriverProc;
  driver.software = strcmp(rvar::gl_acceleration.string, "None") == 0;
  NvLayerBind(driver);
  // Replaced only now that the layer holds the originals copied above.
  tesGL.glVertexPointer = &NvVertexPointer;
  tesGL.glTexCoordPointer = &NvTexCoordPointer;
  tesGL.glColorPointer = &NvColorPointer;
  tesGL.glNormalPointer = &NvNormalPointer;
}

void DeclareWriteOnceRange(const void* pointer, int length)
{
  if (tesGLExt.wglAllocateMemoryNV == &NvAllocateMemory) NvLayerSetWriteOnceRange(pointer, length);
}
