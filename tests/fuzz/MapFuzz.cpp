// Map loading under libFuzzer: the input is loaded as a map through the world, which is then
// initialised, traced through and freed. Every material it takes and every texture it uploads
// must be given back.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Common/Box3.h"
#include "Common/Report.h"
#include "Common/Shader.h"
#include "Common/TesIEngine.h"
#include "Common/TesIFileSystem.h"
#include "Common/TesIRender.h"
#include "Common/TraceResult.h"
#include "Engine/include/Tex.h"
#include "Engine/source/BSP.h"
#include "Kernel/include/Kernel.h"
#include "tests/support/NullEngine.h"
#include "tests/support/NullRender.h"

// The interfaces that the map code reaches through globals. The fuzzer entry sets fsys, engine and
// render for each input and clears them afterwards; vars and out stay null throughout.
TesIFileSystem* fsys = nullptr;
TesIVarSystem* vars = nullptr;
TesIOutputDev* out = nullptr;
TesIRender* render = nullptr;
TesIEngine* engine = nullptr;

// Reports are swallowed, because a refused map is an ordinary result here. A failed assertion or a
// fatal error aborts, which libFuzzer records as a crash.
void ReportError(const char*, ...) {}
void AssertFailed(const char*, const char*, int) { abort(); }
void FatalError(const char*, int, const char*) { abort(); }

// Touches every pixel, so a lightmap that does not lie in its buffer is caught.
void ColorNormalize(TexDesc* image, float) {
  // The cast on the width makes the whole product a size_t. The XOR below both reads and writes
  // each byte.
  const size_t bytes = static_cast<size_t>(image->width) * image->height * image->bytesPerPixel;
  for (size_t i = 0; i < bytes; ++i) image->pixels[i] = static_cast<unsigned char>(image->pixels[i] ^ 1);
}

namespace {

// The one file "maps/fuzz.bsp", in a block of exactly its size.
class OneFile final : public TesIFileSystem {
 public:
  std::vector<uint8_t> bytes;

  int GetVersion() override { return 1; }
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  void AddSearchPath(const char*) override {}
  void ReadPacks() override {}
  FileData* OpenFile(const char* name, bool) override {
    // An empty input counts as a missing file.
    if (strcmp(name, "maps/fuzz.bsp") != 0 || bytes.empty()) return nullptr;
    FileData* file = new FileData();
    file->size = static_cast<uint32_t>(bytes.size());
    // Each open hands out its own copy, which the caller owns until CloseFile deletes the data and
    // the record.
    file->data = new uint8_t[bytes.size()];
    memcpy(file->data, bytes.data(), bytes.size());
    return file;
  }
  void CloseFile(FileData* file) override {
    delete[] file->data;
    delete file;
  }
  FileStream* OpenStream(const char*) override { return nullptr; }
  void CloseStream(FileStream*) override {}
  FileSearch* FindFirst(const char*, bool) override { return nullptr; }
  void CloseSearch(FileSearch*) override {}
};

// Materials counted by handle; every handle has a record.
class Materials final : public NullEngine {
 public:
  int held = 0;
  Shader shader;

  int LoadShader(const char* name, int, int) override {
    if (strlen(name) >= 64) abort();
    ++held;
    // Handles wrap, so they stay within the 0 to 511 that GetShader accepts: the first load gives
    // 1 and the 512th held gives 0. Repeats do no harm because releases are counted without
    // looking at the handle.
    return held % 512;
  }
  void ReleaseShader(int) override { --held; }
  Shader* GetShader(int handle) override { return handle >= 0 && handle < 512 ? &shader : nullptr; }
};

// Counts uploads against deletions, and reads every pixel of an upload so that a texture reaching
// outside its buffer is caught.
class Textures final : public NullRender {
 public:
  int held = 0;

  int UploadTexture(TexDesc* tex, int) override {
    const size_t bytes = static_cast<size_t>(tex->width) * tex->height * tex->bytesPerPixel;
    unsigned sum = 0;
    for (size_t i = 0; i < bytes; ++i) sum += tex->pixels[i];
    // The name depends on the sum, so the reads above cannot be optimised away. It lies between 1
    // and 256 and is never zero.
    tex->glName = static_cast<int32_t>(1 + (sum & 0xFF));
    ++held;
    return 1;
  }
  void DeleteTexture(TexDesc*) override { --held; }
};

// Runs the queries on a loaded map. Their answers are not checked, apart from the classname; what
// counts is that no call crashes or reads out of bounds.
void Query(BSP& bsp) {
  Box3 box;
  box.min = {-15, -15, -24};
  box.max = {15, 15, 32};
  const Vec3 points[] = {{0, 0, 64}, {0, 0, -64}, {-100, 50, 20}, {120, -90, 8}, {1e6f, -1e6f, 3}};
  // All 25 ordered pairs are traced, including each point with itself, which gives a trace of no
  // length.
  for (const Vec3& a : points) {
    for (const Vec3& b : points) {
      TraceResult result;
      bsp.Trace(&result, &a, &b, &box, TES_MASK_FALLPROBE, 0);
      bsp.TracePoint(&result, &a, &b, -1, bsp.GetModelCount() - 1);
    }
    bsp.PointContents(&a, 0);
  }
  Box3 bounds;
  // Goes one index beyond each end: with 3 models it asks for -1 to 3.
  for (int model = -1; model <= bsp.GetModelCount(); ++model) bsp.GetModelBounds(model, &bounds);
  Entities* entities = bsp.GetEntities();
  for (Entity* e = entities->First(); e != nullptr; e = e->next) {
    Vec3 v;
    entities->VectorForKey(e, "origin", &v);
    entities->VectorForKey(e, "angles", &v);
    // Every entity must yield a classname, whatever the entity text in the input holds.
    if (entities->ValueForKey(e, "classname") == nullptr) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OneFile files;
  files.bytes.assign(data, data + size);
  Materials materials;
  Textures textures;
  fsys = &files;
  engine = &materials;
  render = &textures;
  {
    // The inner scope destroys the map while the interfaces it uses are still set and alive.
    BSP bsp;
    if (bsp.Load("fuzz")) {
      bsp.InitWorld();
      Query(bsp);
    }
    // Also runs after a refused load, so whatever was taken before the failure must be given back
    // too.
    bsp.Free();
    // A count above zero is a leak, and one below zero means something was released more often
    // than it was taken.
    if (materials.held != 0 || textures.held != 0) abort();
  }
  fsys = nullptr;
  engine = nullptr;
  render = nullptr;
  return 0;
}
