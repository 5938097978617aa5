#pragma once

// Our own GL_NV_vertex_array_range and GL_NV_fence for drivers that lack them, served over
// what the driver has. The vertex memory is one block: a persistently mapped buffer object
// where GL_ARB_buffer_storage and GL_ARB_sync exist, else plain memory used as client arrays.
// Array pointers into the declared range of a buffer-backed block become offsets into that
// buffer. On a software driver only the range's write-once part is read from the buffer and
// the rest as client arrays: there each synchronised flush costs a full pipeline flush, while
// memory that is only appended to, and rewritten only after a finish, needs no fence at all.
// (The range's client-state enable never reaches the driver: the renderer's GL layer filters
// it.) Fences guard a buffer-backed block over GL_ARB_sync. Client memory needs no fence:
// OpenGL reads client arrays before the draw call returns, so such a fence (a plain or split
// block's) is complete at once. Without GL_ARB_sync, waiting for a fence is glFinish.
// Main thread only, with the driver's context current.

#include <GL/gl.h>
#include <GL/glext.h>

// The driver's own entry points the layer runs on.
struct NvDriverFunctions {
  void (*vertexPointer)(GLint size, GLenum type, GLsizei stride, const void* pointer);
  void (*texCoordPointer)(GLint size, GLenum type, GLsizei stride, const void* pointer);
  void (*colorPointer)(GLint size, GLenum type, GLsizei stride, const void* pointer);
  void (*normalPointer)(GLenum type, GLsizei stride, const void* pointer);
  void (*finish)();
  const GLubyte* (*getString)(GLenum name);
  // An extension entry point of the driver; asked only for extensions its string names.
  void* (*getProcAddress)(const char* name);
  // The driver draws in software.
  bool software;
};

// Which memory the vertex block is taken from.
enum NvMemoryKind {
  NV_MEMORY_AUTOMATIC,  // a mapped buffer where the driver gives one, split on a software driver
  NV_MEMORY_PLAIN,      // always plain client memory
  NV_MEMORY_BUFFER,     // a mapped buffer wherever the driver gives one
};

// Binds the layer to a driver whose context is current; frees nothing it had.
void NvLayerBind(const NvDriverFunctions& driver);
void NvLayerUnbind();
bool NvLayerIsBound();
// Chooses the vertex block's memory for the blocks allocated from now on (tests and the
// benchmark draw through both kinds); NV_MEMORY_AUTOMATIC until set.
void NvLayerUseMemory(NvMemoryKind kind);
// True while the block allocated last is a mapped buffer object.
bool NvLayerBlockIsBuffer();
// The stretch of the declared range that is only appended to, where no draw reads, and rewritten
// only after a finish; nothing until set.
void NvLayerSetWriteOnceRange(const void* pointer, GLsizei length);
// True when the fences run over the driver's sync objects.
bool NvLayerHasSync();

// GL_NV_vertex_array_range.
void* NvAllocateMemory(GLsizei size, GLfloat readFrequency, GLfloat writeFrequency, GLfloat priority);
void NvFreeMemory(void* pointer);
void NvVertexArrayRange(GLsizei length, const void* pointer);
void NvFlushVertexArrayRange();

// GL_NV_fence.
void NvGenFences(GLsizei n, GLuint* fences);
void NvDeleteFences(GLsizei n, const GLuint* fences);
GLboolean NvIsFence(GLuint fence);
GLboolean NvTestFence(GLuint fence);
void NvGetFenceiv(GLuint fence, GLenum name, GLint* params);
void NvFinishFence(GLuint fence);
void NvSetFence(GLuint fence, GLenum condition);

// In place of the driver's own: array pointers into a buffer-backed range become offsets.
void NvVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void NvTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void NvColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
void NvNormalPointer(GLenum type, GLsizei stride, const void* pointer);

// The entry points of the two extensions by name (null for another name).
void* NvLayerGetProcAddress(const char* name);
