/*
 * Emulates the NV vertex array range and fence extensions on top of buffer storage and sync
 * objects, or plain memory where those are lacking. All state sits in one global record: a single
 * memory block, the ranges declared over it, the fence slots and the cached array buffer binding.
 * NvLayerBind fills in the driver functions and must come before allocation. Array pointers then
 * pass through a translation that turns addresses inside a buffer-backed block into offsets, while
 * fences tell the caller when the memory may be written again.
 */
#include "Platform/NvLayer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/ExtensionToken.h"

namespace {

constexpr GLuint64 kWaitStepNs = 1000000000ull;  // one second per wait, repeated
// Both the alignment and the size step of plain blocks; the rounding in AllocatePlain works only
// for a power of two.
constexpr size_t kPlainAlignment = 64;

struct SyncFunctions {
  PFNGLFENCESYNCPROC fenceSync = nullptr;
  PFNGLCLIENTWAITSYNCPROC clientWaitSync = nullptr;
  PFNGLDELETESYNCPROC deleteSync = nullptr;
};

struct BufferFunctions {
  PFNGLGENBUFFERSPROC genBuffers = nullptr;
  PFNGLDELETEBUFFERSPROC deleteBuffers = nullptr;
  PFNGLBINDBUFFERPROC bindBuffer = nullptr;
  PFNGLBUFFERSTORAGEPROC bufferStorage = nullptr;
  PFNGLMAPBUFFERRANGEPROC mapBufferRange = nullptr;
  PFNGLUNMAPBUFFERPROC unmapBuffer = nullptr;
};

struct Block {
  unsigned char* memory = nullptr;
  GLsizei size = 0;
  GLuint buffer = 0;  // 0: plain memory
  // Only the write-once part is read from the buffer; the rest is read as client memory.
  bool split = false;
};

// A slot is used from generation to deletion, and set once NvSetFence has accepted it. A set fence
// without a sync object has nothing to wait for and counts as finished.
struct Fence {
  bool used = false;
  bool set = false;
  GLsync sync = nullptr;
};

struct Layer {
  bool bound = false;
  NvDriverFunctions driver = {};
  bool hasSync = false;
  bool hasBuffers = false;
  NvMemoryKind memoryKind = NV_MEMORY_AUTOMATIC;
  SyncFunctions sync;
  BufferFunctions buffers;
  Block block;
  // The declared ranges are only compared against, never read through, so they may lie outside the
  // block or be null.
  const unsigned char* rangeStart = nullptr;
  GLsizei rangeLength = 0;
  const unsigned char* writeOnceStart = nullptr;
  GLsizei writeOnceLength = 0;
  // Mirrors the driver's GL_ARRAY_BUFFER binding to save repeated calls. Binding that target
  // without going through BindArrayBuffer would make this value stale.
  GLuint boundBuffer = 0;
  std::vector<Fence> fences;
};

Layer layer;

template <typename F>
F Fetch(const char* name)
{
  return reinterpret_cast<F>(layer.driver.getProcAddress(name));
}

// Takes all three functions or none: one missing address leaves hasSync false, which also rules
// out buffers. The extension name is tested first because a driver may return an address for a
// function it doesn't support.
void BindSync(const char* extensions)
{
  layer.hasSync = false;
  layer.sync = SyncFunctions();
  if (layer.driver.getProcAddress == nullptr || !HasExtensionToken(extensions, "GL_ARB_sync")) return;
  layer.sync.fenceSync = Fetch<PFNGLFENCESYNCPROC>("glFenceSync");
  layer.sync.clientWaitSync = Fetch<PFNGLCLIENTWAITSYNCPROC>("glClientWaitSync");
  layer.sync.deleteSync = Fetch<PFNGLDELETESYNCPROC>("glDeleteSync");
  layer.hasSync = layer.sync.fenceSync && layer.sync.clientWaitSync && layer.sync.deleteSync;
}

// A buffer-backed block needs real fences, so buffers are used only together with sync.
void BindBuffers(const char* extensions)
{
  layer.hasBuffers = false;
  layer.buffers = BufferFunctions();
  if (!layer.hasSync || !HasExtensionToken(extensions, "GL_ARB_buffer_storage") ||
      !HasExtensionToken(extensions, "GL_ARB_map_buffer_range") ||
      !HasExtensionToken(extensions, "GL_ARB_vertex_buffer_object"))
    return;
  BufferFunctions& b = layer.buffers;
  b.genBuffers = Fetch<PFNGLGENBUFFERSPROC>("glGenBuffers");
  b.deleteBuffers = Fetch<PFNGLDELETEBUFFERSPROC>("glDeleteBuffers");
  b.bindBuffer = Fetch<PFNGLBINDBUFFERPROC>("glBindBuffer");
  b.bufferStorage = Fetch<PFNGLBUFFERSTORAGEPROC>("glBufferStorage");
  b.mapBufferRange = Fetch<PFNGLMAPBUFFERRANGEPROC>("glMapBufferRange");
  b.unmapBuffer = Fetch<PFNGLUNMAPBUFFERPROC>("glUnmapBuffer");
  layer.hasBuffers = b.genBuffers && b.deleteBuffers && b.bindBuffer && b.bufferStorage &&
                     b.mapBufferRange && b.unmapBuffer;
}

void BindArrayBuffer(GLuint buffer)
{
  if (layer.boundBuffer == buffer || !layer.hasBuffers) return;
  layer.buffers.bindBuffer(GL_ARRAY_BUFFER, buffer);
  layer.boundBuffer = buffer;
}

void* AllocateBuffer(GLsizei size)
{
  // Persistent mapping lets the caller keep writing while the driver draws from the buffer, and
  // coherent mapping makes those writes visible without a flush. That is why
  // NvFlushVertexArrayRange has nothing to do.
  const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
  GLuint buffer = 0;
  layer.buffers.genBuffers(1, &buffer);
  if (buffer == 0) return nullptr;
  BindArrayBuffer(buffer);
  layer.buffers.bufferStorage(GL_ARRAY_BUFFER, size, nullptr, flags);
  void* memory = layer.buffers.mapBufferRange(GL_ARRAY_BUFFER, 0, size, flags);
  BindArrayBuffer(0);
  if (memory == nullptr) {
    layer.buffers.deleteBuffers(1, &buffer);
    return nullptr;
  }
  // Recorded only once mapping has worked, so a failed attempt leaves 0 and the plain fallback is
  // freed with free.
  layer.block.buffer = buffer;
  return memory;
}

void* AllocatePlain(GLsizei size)
{
  // aligned_alloc wants a multiple of the alignment: a size of 100 becomes 163 with the low six
  // bits cleared, which is 128.
  size_t rounded = (static_cast<size_t>(size) + kPlainAlignment - 1) & ~(kPlainAlignment - 1);
  return aligned_alloc(kPlainAlignment, rounded);
}

// The end is exclusive, so a length of 0 contains nothing, even with a null start.
bool Within(const unsigned char* p, const unsigned char* start, GLsizei length)
{
  return p >= start && p < start + length;
}

// The offset to hand the driver for an array pointer, with the right buffer bound.
const void* Translate(const void* pointer)
{
  const unsigned char* p = static_cast<const unsigned char*>(pointer);
  const Block& b = layer.block;
  // An address counts as buffer data only inside both the declared range and the block, and for a
  // split block also inside the write-once part.
  bool inRange = b.buffer != 0 && Within(p, layer.rangeStart, layer.rangeLength) && Within(p, b.memory, b.size) &&
                 (!b.split || Within(p, layer.writeOnceStart, layer.writeOnceLength));
  if (!inRange) {
    // With a buffer bound, GL would read the pointer as an offset, so the binding is cleared for
    // client memory.
    BindArrayBuffer(0);
    return pointer;
  }
  BindArrayBuffer(b.buffer);
  // An address 256 bytes into the block becomes the offset 256.
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(p - b.memory));
}

// Fence ids are slot numbers plus one, which keeps 0 free as an invalid id. The returned pointer
// goes stale when NvGenFences grows the vector.
Fence* FindFence(GLuint id)
{
  if (id == 0 || id > layer.fences.size()) return nullptr;
  Fence& f = layer.fences[id - 1];
  return f.used ? &f : nullptr;
}

void DropSync(Fence& f)
{
  if (f.sync != nullptr && layer.hasSync) layer.sync.deleteSync(f.sync);
  f.sync = nullptr;
}

}  // namespace

// Resets everything but the chosen memory kind. Free the block and delete the fences beforehand,
// as the reset forgets them without releasing anything. Sync is bound before buffers because
// BindBuffers tests hasSync.
void NvLayerBind(const NvDriverFunctions& driver)
{
  NvMemoryKind kind = layer.memoryKind;
  layer = Layer();
  layer.memoryKind = kind;
  layer.driver = driver;
  layer.bound = true;
  const char* extensions =
      driver.getString ? reinterpret_cast<const char*>(driver.getString(GL_EXTENSIONS)) : nullptr;
  BindSync(extensions);
  BindBuffers(extensions);
}

void NvLayerUnbind()
{
  NvMemoryKind kind = layer.memoryKind;
  layer = Layer();
  layer.memoryKind = kind;
}

bool NvLayerIsBound() { return layer.bound; }

// Takes effect at the next allocation; an existing block stays as it is.
void NvLayerUseMemory(NvMemoryKind kind) { layer.memoryKind = kind; }

bool NvLayerBlockIsBuffer() { return layer.block.memory != nullptr && layer.block.buffer != 0; }

bool NvLayerHasSync() { return layer.hasSync; }

void* NvAllocateMemory(GLsizei size, GLfloat readFrequency, GLfloat writeFrequency, GLfloat priority)
{
  // One block exists at a time, so a second request gets null until the first is freed.
  if (!layer.bound || size <= 0 || layer.block.memory != nullptr) return nullptr;
  void* memory = nullptr;
  if (layer.hasBuffers && layer.memoryKind != NV_MEMORY_PLAIN) memory = AllocateBuffer(size);
  // Splitting applies to a buffer under the automatic kind with a software driver; a forced buffer
  // kind is read from the buffer throughout.
  layer.block.split = memory != nullptr && layer.memoryKind == NV_MEMORY_AUTOMATIC && layer.driver.software;
  if (memory == nullptr) memory = AllocatePlain(size);
  if (memory == nullptr) return nullptr;
  layer.block.memory = static_cast<unsigned char*>(memory);
  layer.block.size = size;
  return memory;
}

// Accepts just the address that NvAllocateMemory returned; null or an address inside the block is
// ignored.
void NvFreeMemory(void* pointer)
{
  Block& b = layer.block;
  if (pointer == nullptr || pointer != b.memory) return;
  if (b.buffer != 0) {
    BindArrayBuffer(b.buffer);
    layer.buffers.unmapBuffer(GL_ARRAY_BUFFER);
    // Unbinding before deletion keeps the cached binding true, since GL drops a deleted buffer's
    // binding by itself.
    BindArrayBuffer(0);
    layer.buffers.deleteBuffers(1, &b.buffer);
  } else {
    free(b.memory);
  }
  // A range that starts elsewhere is left declared, while the write-once range is cleared in
  // either case.
  if (layer.rangeStart == b.memory) {
    layer.rangeStart = nullptr;
    layer.rangeLength = 0;
  }
  layer.writeOnceStart = nullptr;
  layer.writeOnceLength = 0;
  b = Block();
}

void NvVertexArrayRange(GLsizei length, const void* pointer)
{
  layer.rangeStart = static_cast<const unsigned char*>(pointer);
  layer.rangeLength = length > 0 ? length : 0;
}

void NvFlushVertexArrayRange() {}

void NvLayerSetWriteOnceRange(const void* pointer, GLsizei length)
{
  layer.writeOnceStart = static_cast<const unsigned char*>(pointer);
  layer.writeOnceLength = length > 0 ? length : 0;
}

// Reuses the lowest free slot before growing: with ids 1, 2 and 3 in use, deleting 2 makes the
// next generated id 2 again.
void NvGenFences(GLsizei n, GLuint* fences)
{
  for (GLsizei i = 0; i < n; ++i) {
    size_t slot = 0;
    while (slot < layer.fences.size() && layer.fences[slot].used) ++slot;
    if (slot == layer.fences.size()) layer.fences.emplace_back();
    layer.fences[slot] = Fence();
    layer.fences[slot].used = true;
    fences[i] = static_cast<GLuint>(slot + 1);
  }
}

void NvDeleteFences(GLsizei n, const GLuint* fences)
{
  for (GLsizei i = 0; i < n; ++i) {
    Fence* f = FindFence(fences[i]);
    if (f == nullptr) continue;
    DropSync(*f);
    *f = Fence();
  }
}

// As in the NV extension, a generated id isn't a fence until it has been set.
GLboolean NvIsFence(GLuint fence)
{
  Fence* f = FindFence(fence);
  return f != nullptr && f->set ? GL_TRUE : GL_FALSE;
}

void NvSetFence(GLuint fence, GLenum condition)
{
  Fence* f = FindFence(fence);
  if (f == nullptr || condition != GL_ALL_COMPLETED_NV) return;
  DropSync(*f);
  // GL reads client arrays during the draw call itself, so plain and split blocks get no sync
  // object and their fences pass at once. Setting a fence again first drops its old sync, so it
  // marks the newest commands.
  if (layer.hasSync && layer.block.buffer != 0 && !layer.block.split) f->sync = layer.sync.fenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  f->set = true;
}

GLboolean NvTestFence(GLuint fence)
{
  Fence* f = FindFence(fence);
  if (f == nullptr || f->sync == nullptr) return GL_TRUE;
  // A timeout of 0 polls without blocking. The flush bit sends the fence to the GPU; without it,
  // repeated polling could wait for commands that were never submitted.
  GLenum result = layer.sync.clientWaitSync(f->sync, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
  // Any other result, a failed wait included, ends the fence, and later tests return true without
  // asking the driver.
  if (result == GL_TIMEOUT_EXPIRED) return GL_FALSE;
  DropSync(*f);
  return GL_TRUE;
}

void NvFinishFence(GLuint fence)
{
  Fence* f = FindFence(fence);
  if (f == nullptr) return;
  if (f->sync == nullptr) {
    // Without sync support the driver's finish is the only way to wait. With support, a missing
    // sync object means there is nothing left to wait for.
    if (!layer.hasSync && layer.driver.finish) layer.driver.finish();
    return;
  }
  // Waits as often as needed in one-second steps; a failed wait also leaves the loop, so an error
  // can't hang it.
  while (layer.sync.clientWaitSync(f->sync, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitStepNs) == GL_TIMEOUT_EXPIRED) {
  }
  DropSync(*f);
}

// Asking for the status runs a real test and may release the sync object. An unknown name leaves
// the output untouched.
void NvGetFenceiv(GLuint fence, GLenum name, GLint* params)
{
  if (name == GL_FENCE_STATUS_NV)
    *params = NvTestFence(fence);
  else if (name == GL_FENCE_CONDITION_NV)
    *params = GL_ALL_COMPLETED_NV;
}

void NvVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
  // Translation comes first because GL records the array buffer bound at the moment of the pointer
  // call. The other three pointer functions depend on the same order.
  const void* p = Translate(pointer);
  layer.driver.vertexPointer(size, type, stride, p);
}

void NvTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
  const void* p = Translate(pointer);
  layer.driver.texCoordPointer(size, type, stride, p);
}

void NvColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
  const void* p = Translate(pointer);
  layer.driver.colorPointer(size, type, stride, p);
}

void NvNormalPointer(GLenum type, GLsizei stride, const void* pointer)
{
  const void* p = Translate(pointer);
  layer.driver.normalPointer(type, stride, p);
}

// Looks up the extension's names in a fixed table and returns null for others instead of asking
// the driver. The four array pointer functions aren't listed, so callers have to use them directly
// to get translated addresses.
void* NvLayerGetProcAddress(const char* name)
{
  struct Entry {
    const char* name;
    void* proc;
  };
  static const Entry entries[] = {
      {"wglAllocateMemoryNV", reinterpret_cast<void*>(&NvAllocateMemory)},
      {"wglFreeMemoryNV", reinterpret_cast<void*>(&NvFreeMemory)},
      {"glVertexArrayRangeNV", reinterpret_cast<void*>(&NvVertexArrayRange)},
      {"glFlushVertexArrayRangeNV", reinterpret_cast<void*>(&NvFlushVertexArrayRange)},
      {"glGenFencesNV", reinterpret_cast<void*>(&NvGenFences)},
      {"glDeleteFencesNV", reinterpret_cast<void*>(&NvDeleteFences)},
      {"glIsFenceNV", reinterpret_cast<void*>(&NvIsFence)},
      {"glTestFenceNV", reinterpret_cast<void*>(&NvTestFence)},
      {"glGetFenceivNV", reinterpret_cast<void*>(&NvGetFenceiv)},
      {"glFinishFenceNV", reinterpret_cast<void*>(&NvFinishFence)},
      {"glSetFenceNV", reinterpret_cast<void*>(&NvSetFence)},
  };
  if (name == nullptr) return nullptr;
  for (const Entry& e : entries)
    if (strcmp(e.name, name) == 0) return e.proc;
  return nullptr;
}
