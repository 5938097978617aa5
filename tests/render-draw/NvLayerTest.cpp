/*
 * Runs the NV vertex array range and fence layer against a driver made of plain functions, so
 * these tests need no window or context. The fixture binds the layer to functions that record into
 * the FakeDriver behind the global fake. Each test then calls the NV entry points and checks what
 * reached the driver: the last pointer and the buffer bound with it, the order of sync calls, the
 * number of live sync objects. The extension string, the software flag and the memory kind decide
 * between buffer and plain memory, so a test sets them before it allocates. One block can be live
 * at a time, so each is freed before the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Lumora/source/NvBinding.h"
#include "Platform/NvLayer.h"
#include "Platform/Wgl.h"

namespace {

// A driver with sync objects and buffer storage whose calls are recorded.
struct FakeDriver {
  // Names everything a buffer block needs. Tests force the other paths by binding with a shorter
  // list.
  std::string extensions = "GL_ARB_sync GL_ARB_buffer_storage GL_ARB_map_buffer_range GL_ARB_vertex_buffer_object";
  std::vector<std::string> calls;
  std::deque<GLenum> waits;  // results of glClientWaitSync, then ALREADY_SIGNALED
  // Starts at 1 so that no sync handle is null, which glFenceSync returns for failure.
  int nextSync = 1;
  int liveSyncs = 0;
  GLuint boundBuffer = 0;
  std::vector<unsigned char> storage;
  const void* lastPointer = nullptr;
  // The binding as it stood during the pointer call. OpenGL reads the pointer as an offset if a
  // buffer is bound at that moment, so the pair has to be recorded together; a later bind changes
  // boundBuffer but not this.
  GLuint lastPointerBuffer = 0;
  bool finished = false;
};
// The driver functions are bare function pointers with no context argument, so they find their
// state here. It must be set before the layer is bound or called.
FakeDriver* fake = nullptr;

const GLubyte* FakeGetString(GLenum) { return reinterpret_cast<const GLubyte*>(fake->extensions.c_str()); }
void FakeFinish() { fake->finished = true; }
void FakePointer(GLint, GLenum, GLsizei, const void* p)
{
  fake->lastPointer = p;
  fake->lastPointerBuffer = fake->boundBuffer;
}
void FakeNormalPointer(GLenum, GLsizei, const void* p) { FakePointer(3, 0, 0, p); }
GLsync FakeFenceSync(GLenum, GLbitfield)
{
  fake->calls.push_back("fenceSync");
  fake->liveSyncs++;
  return reinterpret_cast<GLsync>(static_cast<uintptr_t>(fake->nextSync++));
}
GLenum FakeClientWaitSync(GLsync, GLbitfield, GLuint64 timeout)
{
  // A zero timeout is a poll and is recorded as "test"; any other blocks and is recorded as
  // "wait". Both take their result from the same queue, so a test has to queue results in the
  // order the layer will ask.
  fake->calls.push_back(timeout == 0 ? "test" : "wait");
  if (fake->waits.empty()) return GL_ALREADY_SIGNALED;
  GLenum result = fake->waits.front();
  fake->waits.pop_front();
  return result;
}
void FakeDeleteSync(GLsync)
{
  fake->calls.push_back("deleteSync");
  fake->liveSyncs--;
}
// One fixed name, whatever the count; tests recognise the layer's buffer by this 7.
void FakeGenBuffers(GLsizei, GLuint* out) { *out = 7; }
void FakeDeleteBuffers(GLsizei, const GLuint*) { fake->calls.push_back("deleteBuffers"); }
void FakeBindBuffer(GLenum, GLuint buffer)
{
  fake->calls.push_back("bind " + std::to_string(buffer));
  fake->boundBuffer = buffer;
}
// Gives the buffer real memory of the requested size. The mapping returns its address, so the
// block a test gets is writable and the layer's address arithmetic works on true pointers.
void FakeBufferStorage(GLenum, GLsizeiptr size, const void*, GLbitfield) { fake->storage.assign(size_t(size), 0); }
void* FakeMapBufferRange(GLenum, GLintptr, GLsizeiptr, GLbitfield) { return fake->storage.data(); }
GLboolean FakeUnmapBuffer(GLenum)
{
  fake->calls.push_back("unmap");
  return GL_TRUE;
}

// Answers by name even when the extension string leaves the extension out, so a test with a short
// string shows that the layer goes by the string and not by which functions it can find.
void* FakeProc(const char* name)
{
  static const std::map<std::string, void*> procs = {
      {"glFenceSync", reinterpret_cast<void*>(&FakeFenceSync)},
      {"glClientWaitSync", reinterpret_cast<void*>(&FakeClientWaitSync)},
      {"glDeleteSync", reinterpret_cast<void*>(&FakeDeleteSync)},
      {"glGenBuffers", reinterpret_cast<void*>(&FakeGenBuffers)},
      {"glDeleteBuffers", reinterpret_cast<void*>(&FakeDeleteBuffers)},
      {"glBindBuffer", reinterpret_cast<void*>(&FakeBindBuffer)},
      {"glBufferStorage", reinterpret_cast<void*>(&FakeBufferStorage)},
      {"glMapBufferRange", reinterpret_cast<void*>(&FakeMapBufferRange)},
      {"glUnmapBuffer", reinterpret_cast<void*>(&FakeUnmapBuffer)},
  };
  auto found = procs.find(name);
  return found == procs.end() ? nullptr : found->second;
}

class NvLayerTest : public ::testing::Test {
 protected:
  // Binds again over the binding SetUp made, which is how a test changes the extensions or the
  // software flag. Callers may pass driver.extensions itself; the string assigned to itself keeps
  // its value.
  void Bind(const std::string& extensions, bool software = false)
  {
    driver.extensions = extensions;
    fake = &driver;
    NvDriverFunctions functions = {&FakePointer, &FakePointer,   &FakePointer, &FakeNormalPointer,
                                   &FakeFinish,  &FakeGetString, &FakeProc,    software};
    NvLayerBind(functions);
  }
  void SetUp() override { Bind(driver.extensions); }
  void TearDown() override
  {
    // Unbound while fake still points at the driver, so a driver call made on the way out has
    // somewhere to record.
    NvLayerUnbind();
    fake = nullptr;
  }
  FakeDriver driver;
};

// The two extensions' entry points as the driver start-up gets them: offered through the
// window-system layer and fetched from it by name.
struct FetchedEntries {
  template <typename F>
  static F Fetch(const char* name)
  {
    // The lookups run as the object is constructed, so the layer has to be registered before a
    // FetchedEntries is made. F is taken from the member being initialised, which keeps the cast
    // in step with its declared signature.
    return reinterpret_cast<F>(wgl_layer::wglGetProcAddress(name));
  }
  void* (*allocateMemory)(GLsizei, GLfloat, GLfloat, GLfloat) = Fetch<decltype(allocateMemory)>("wglAllocateMemoryNV");
  void (*freeMemory)(void*) = Fetch<decltype(freeMemory)>("wglFreeMemoryNV");
  PFNGLVERTEXARRAYRANGENVPROC vertexArrayRange = Fetch<decltype(vertexArrayRange)>("glVertexArrayRangeNV");
  PFNGLFLUSHVERTEXARRAYRANGENVPROC flushRange = Fetch<decltype(flushRange)>("glFlushVertexArrayRangeNV");
  PFNGLGENFENCESNVPROC genFences = Fetch<decltype(genFences)>("glGenFencesNV");
  PFNGLDELETEFENCESNVPROC deleteFences = Fetch<decltype(deleteFences)>("glDeleteFencesNV");
  PFNGLISFENCENVPROC isFence = Fetch<decltype(isFence)>("glIsFenceNV");
  PFNGLTESTFENCENVPROC testFence = Fetch<decltype(testFence)>("glTestFenceNV");
  PFNGLGETFENCEIVNVPROC getFenceiv = Fetch<decltype(getFenceiv)>("glGetFenceivNV");
  PFNGLFINISHFENCENVPROC finishFence = Fetch<decltype(finishFence)>("glFinishFenceNV");
  PFNGLSETFENCENVPROC setFence = Fetch<decltype(setFence)>("glSetFenceNV");
};

// Matches a whole recorded entry at any position, for checks where the order does not matter.
bool Called(const FakeDriver& driver, const std::string& call)
{
  return std::find(driver.calls.begin(), driver.calls.end(), call) != driver.calls.end();
}

// Each entry fetched by its name does that name's work: a wrong, missing or crossed entry in
// the renderer's lists or in the layer's table shows as a wrong effect on the driver.
TEST_F(NvLayerTest, EntryPointsFetchedByNameDoTheirWork)
{
  RegisterNvLayer();
  const std::string offered = WglLayerExtensionNames();
  // The leading space ties the match to the start of a name in the space-separated list.
  EXPECT_NE(std::string::npos, offered.find(" GL_NV_vertex_array_range")) << offered;
  EXPECT_NE(std::string::npos, offered.find(" GL_NV_fence")) << offered;
  FetchedEntries nv;
  const void* const fetched[] = {reinterpret_cast<void*>(nv.allocateMemory), reinterpret_cast<void*>(nv.freeMemory),
                                 reinterpret_cast<void*>(nv.vertexArrayRange), reinterpret_cast<void*>(nv.flushRange),
                                 reinterpret_cast<void*>(nv.genFences),        reinterpret_cast<void*>(nv.deleteFences),
                                 reinterpret_cast<void*>(nv.isFence),          reinterpret_cast<void*>(nv.testFence),
                                 reinterpret_cast<void*>(nv.getFenceiv),       reinterpret_cast<void*>(nv.finishFence),
                                 reinterpret_cast<void*>(nv.setFence)};
  // All are checked before the first is called, since calling a null entry would crash the run
  // instead of naming the entry.
  for (size_t i = 0; i < std::size(fetched); ++i) ASSERT_NE(nullptr, fetched[i]) << "entry " << i;

  unsigned char* block = static_cast<unsigned char*>(nv.allocateMemory(4096, 0, 0, 0.5f));
  ASSERT_NE(nullptr, block);
  EXPECT_TRUE(NvLayerBlockIsBuffer());
  nv.vertexArrayRange(4096, block);
  nv.flushRange();
  NvVertexPointer(3, GL_FLOAT, 20, block + 100);
  EXPECT_EQ(reinterpret_cast<const void*>(100), driver.lastPointer) << "the range is declared";

  GLuint fence = 0;
  nv.genFences(1, &fence);
  EXPECT_NE(0u, fence);
  EXPECT_FALSE(nv.isFence(fence));
  nv.setFence(fence, GL_ALL_COMPLETED_NV);
  EXPECT_TRUE(nv.isFence(fence));
  EXPECT_EQ(1, driver.liveSyncs);
  // One expired result makes the single poll in testFence fail. The queue is then empty, so the
  // later finishFence is signalled on its first wait and its calls are exactly one wait and one
  // delete.
  driver.waits = {GL_TIMEOUT_EXPIRED};
  EXPECT_FALSE(nv.testFence(fence));
  GLint condition = 0;
  nv.getFenceiv(fence, GL_FENCE_CONDITION_NV, &condition);
  EXPECT_EQ(GL_ALL_COMPLETED_NV, condition);
  driver.calls.clear();
  nv.finishFence(fence);
  EXPECT_EQ((std::vector<std::string>{"wait", "deleteSync"}), driver.calls);
  // Setting the finished fence makes a new sync object, and deleting the fence has to release it:
  // the live count goes from 0 to 1 and back.
  nv.setFence(fence, GL_ALL_COMPLETED_NV);
  nv.deleteFences(1, &fence);
  EXPECT_FALSE(nv.isFence(fence));
  EXPECT_EQ(0, driver.liveSyncs);

  nv.freeMemory(block);
  EXPECT_FALSE(NvLayerBlockIsBuffer());
  EXPECT_TRUE(Called(driver, "unmap"));
  EXPECT_TRUE(Called(driver, "deleteBuffers"));
}

TEST_F(NvLayerTest, OtherNamesAreNotTheLayers)
{
  EXPECT_EQ(nullptr, NvLayerGetProcAddress("glSetFenceAPPLE"));
  EXPECT_EQ(nullptr, NvLayerGetProcAddress(nullptr));
}

TEST_F(NvLayerTest, MemoryKindDecidesTheBlock)
{
  struct Case {
    NvMemoryKind kind;
    bool software;
    bool buffer;
  };
  // The software flag changes none of the results: automatic and buffer both give a buffer, plain
  // does not. What it does change is where pointers are read from, which a later test covers.
  const Case cases[] = {
      {NV_MEMORY_AUTOMATIC, false, true}, {NV_MEMORY_AUTOMATIC, true, true},
      {NV_MEMORY_PLAIN, false, false},    {NV_MEMORY_PLAIN, true, false},
      {NV_MEMORY_BUFFER, false, true},    {NV_MEMORY_BUFFER, true, true},
  };
  for (const Case& c : cases) {
    Bind(driver.extensions, c.software);
    // The kind takes effect at allocation, so it is chosen before the block is made.
    NvLayerUseMemory(c.kind);
    void* block = NvAllocateMemory(4096, 0, 0, 0.5f);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(c.buffer, NvLayerBlockIsBuffer()) << "kind " << c.kind << ", software " << c.software;
    NvFreeMemory(block);
  }
  // Put back by hand so that the choice does not carry over to later tests.
  NvLayerUseMemory(NV_MEMORY_AUTOMATIC);
}

TEST_F(NvLayerTest, BufferBlockTurnsPointersInTheRangeIntoOffsets)
{
  unsigned char* block = static_cast<unsigned char*>(NvAllocateMemory(4096, 0, 0, 0.5f));
  ASSERT_NE(nullptr, block);
  EXPECT_TRUE(NvLayerBlockIsBuffer());
  EXPECT_EQ(nullptr, NvAllocateMemory(64, 0, 0, 1.0f)) << "one block at a time";
  NvVertexArrayRange(4096, block);
  NvVertexPointer(3, GL_FLOAT, 20, block + 100);
  EXPECT_EQ(reinterpret_cast<const void*>(100), driver.lastPointer);
  EXPECT_EQ(7u, driver.lastPointerBuffer);
  // The previous call left buffer 7 bound. The layer has to bind 0 before it passes this address
  // on, or the driver would take it for an offset into the buffer.
  unsigned char outside[16];
  NvTexCoordPointer(2, GL_FLOAT, 8, outside);
  EXPECT_EQ(outside, driver.lastPointer);
  EXPECT_EQ(0u, driver.lastPointerBuffer) << "client memory with no buffer bound";
  // The range is half open: offset 4095 is the last inside it, and 4096 goes through as an
  // ordinary address.
  NvColorPointer(4, GL_UNSIGNED_BYTE, 20, block + 4096);
  EXPECT_EQ(block + 4096, driver.lastPointer) << "one past the range is not in it";
  NvFreeMemory(block);
  EXPECT_FALSE(NvLayerBlockIsBuffer());
  EXPECT_NE(std::find(driver.calls.begin(), driver.calls.end(), "unmap"), driver.calls.end());
  EXPECT_NE(std::find(driver.calls.begin(), driver.calls.end(), "deleteBuffers"), driver.calls.end());
}

// On a software driver only the write-once part of the range is read from the buffer: the
// rest is client memory, so its fences wait for nothing and make no sync object.
TEST_F(NvLayerTest, SoftwareDriverReadsOnlyTheWriteOncePartFromTheBuffer)
{
  Bind(driver.extensions, true);
  unsigned char* block = static_cast<unsigned char*>(NvAllocateMemory(4096, 0, 0, 0.5f));
  ASSERT_NE(nullptr, block);
  NvVertexArrayRange(4096, block);
  // Lies inside the declared range of a buffer block and would become offset 2048 on a hardware
  // driver. Here it stays an address until a write-once part covers it.
  NvVertexPointer(3, GL_FLOAT, 20, block + 2048);
  EXPECT_EQ(block + 2048, driver.lastPointer) << "no write-once part declared yet";
  EXPECT_EQ(0u, driver.lastPointerBuffer);
  // Covers bytes 1024 to 4095. The rows below try both sides of its lower edge and its last byte.
  NvLayerSetWriteOnceRange(block + 1024, 3072);
  struct Row {
    int at;
    bool offset;
  };
  for (const Row& row : {Row{0, false}, Row{1023, false}, Row{1024, true}, Row{4095, true}}) {
    NvTexCoordPointer(2, GL_FLOAT, 20, block + row.at);
    // Offsets count from the start of the block, not of the write-once part: the first byte of
    // that part is 1024, not 0.
    const void* expected = row.offset ? reinterpret_cast<const void*>(static_cast<uintptr_t>(row.at)) : block + row.at;
    EXPECT_EQ(expected, driver.lastPointer) << "byte " << row.at;
    EXPECT_EQ(row.offset ? 7u : 0u, driver.lastPointerBuffer) << "byte " << row.at;
  }
  GLuint fence;
  NvGenFences(1, &fence);
  // Drops the calls made by the allocation and the pointers, leaving just what the fence does.
  driver.calls.clear();
  NvSetFence(fence, GL_ALL_COMPLETED_NV);
  EXPECT_TRUE(NvTestFence(fence));
  NvFinishFence(fence);
  EXPECT_TRUE(driver.calls.empty()) << "no sync object is made or waited for";
  NvDeleteFences(1, &fence);
  NvFreeMemory(block);
}

TEST_F(NvLayerTest, WithoutBufferStorageTheBlockIsPlainMemory)
{
  // Sync objects are offered but buffer storage is not, and that alone rules out a buffer.
  Bind("GL_ARB_sync GL_ARB_vertex_buffer_object");
  unsigned char* block = static_cast<unsigned char*>(NvAllocateMemory(1000, 0, 0, 0.5f));
  ASSERT_NE(nullptr, block);
  EXPECT_FALSE(NvLayerBlockIsBuffer());
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 32);
  // Writes all 1000 bytes, so a memory checker would notice a block shorter than requested.
  memset(block, 1, 1000);
  NvVertexArrayRange(1000, block);
  NvVertexPointer(3, GL_FLOAT, 20, block + 8);
  EXPECT_EQ(block + 8, driver.lastPointer);
  NvFreeMemory(block);
}

TEST_F(NvLayerTest, FencesOverABufferBlockWaitForTheirSync)
{
  // Allocated before the fences are set, because it is the live buffer block that makes them use
  // sync objects.
  void* block = NvAllocateMemory(4096, 0, 0, 0.5f);
  GLuint fences[2];
  NvGenFences(2, fences);
  EXPECT_NE(fences[0], fences[1]);
  EXPECT_FALSE(NvIsFence(fences[0])) << "not a fence until it is set";
  NvSetFence(fences[0], GL_ALL_COMPLETED_NV);
  EXPECT_TRUE(NvIsFence(fences[0]));
  // The expired result answers the poll in NvTestFence. NvGetFenceiv asks next, finds the queue
  // empty and reports the fence complete. Status starts at -1 so that a call that stores nothing
  // is told apart from both answers.
  driver.waits = {GL_TIMEOUT_EXPIRED};
  EXPECT_FALSE(NvTestFence(fences[0]));
  GLint status = -1;
  NvGetFenceiv(fences[0], GL_FENCE_STATUS_NV, &status);
  EXPECT_EQ(GL_TRUE, status);
  NvSetFence(fences[0], GL_ALL_COMPLETED_NV);
  // Two timeouts and then the default signalled result give three waits before the delete:
  // finishing repeats the wait after a timeout instead of giving up.
  driver.waits = {GL_TIMEOUT_EXPIRED, GL_TIMEOUT_EXPIRED};
  driver.calls.clear();
  NvFinishFence(fences[0]);
  EXPECT_EQ((std::vector<std::string>{"wait", "wait", "wait", "deleteSync"}), driver.calls);
  NvSetFence(fences[1], GL_ALL_COMPLETED_NV);
  // The first fence has already been finished and the second is still pending. Three sets made
  // three sync objects in this test, and a live count of 0 means each was deleted once; deleting
  // the first fence's again would give -1.
  NvDeleteFences(2, fences);
  EXPECT_EQ(0, driver.liveSyncs);
  EXPECT_FALSE(NvIsFence(fences[1]));
  GLuint again;
  NvGenFences(1, &again);
  EXPECT_EQ(fences[0], again) << "deleted names are reused";
  NvDeleteFences(1, &again);
  NvFreeMemory(block);
}

TEST_F(NvLayerTest, FencesOverPlainMemoryAreCompleteAtOnce)
{
  NvLayerUseMemory(NV_MEMORY_PLAIN);
  void* block = NvAllocateMemory(4096, 0, 0, 0.5f);
  // The block keeps the kind it was allocated with, so the setting can go back at once and the
  // fences below still see plain memory.
  NvLayerUseMemory(NV_MEMORY_AUTOMATIC);
  GLuint fence;
  NvGenFences(1, &fence);
  NvSetFence(fence, GL_ALL_COMPLETED_NV);
  EXPECT_TRUE(NvTestFence(fence));
  NvFinishFence(fence);
  // The list was not cleared in this test, so it also shows that allocating plain memory makes no
  // buffer calls.
  EXPECT_TRUE(driver.calls.empty()) << "no sync object is made or waited for";
  // Tells this case from a driver without sync objects, where finishing a fence calls glFinish.
  EXPECT_FALSE(driver.finished);
  NvDeleteFences(1, &fence);
  NvFreeMemory(block);
}

TEST_F(NvLayerTest, WithoutSyncWaitingIsFinish)
{
  Bind("GL_ARB_vertex_buffer_object GL_ARB_buffer_storage");
  void* block = NvAllocateMemory(4096, 0, 0, 0.5f);
  EXPECT_FALSE(NvLayerBlockIsBuffer()) << "a buffer needs sync objects beside it";
  GLuint fence;
  NvGenFences(1, &fence);
  NvSetFence(fence, GL_ALL_COMPLETED_NV);
  // With no sync object to ask, a set fence tests as complete. NvFinishFence still has to wait for
  // the driver, and does so through glFinish.
  EXPECT_TRUE(NvTestFence(fence));
  NvFinishFence(fence);
  EXPECT_TRUE(driver.finished);
  NvDeleteFences(1, &fence);
  NvFreeMemory(block);
}

TEST_F(NvLayerTest, UnknownFencesAndConditionsAreIgnored)
{
  GLuint fence;
  NvGenFences(1, &fence);
  // GL_FENCE_STATUS_NV is a query name, not a condition. The call is ignored, so the generated
  // name does not become a fence.
  NvSetFence(fence, GL_FENCE_STATUS_NV);
  EXPECT_FALSE(NvIsFence(fence));
  // This name was not generated. Testing it reports complete, so a caller polling it would not
  // loop forever, and finishing fence 0 simply returns.
  EXPECT_TRUE(NvTestFence(fence + 40));
  NvFinishFence(0);
  NvDeleteFences(1, &fence);
  EXPECT_FALSE(NvIsFence(fence));
}

}  // namespace
