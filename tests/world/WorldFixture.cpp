/*
 * Stands in for the engine and renderer while a BSP is loaded and initialised on its own,
 * recording what the world asks of them. Shader handles are indices into slots, which the code
 * here never shortens, so a handle stays good even after its count drops to zero. The order is
 * Load, then Build, then InitWorld, as GetShader gives null until a slot is built.
 */
#include "tests/world/WorldFixture.h"

#include "Kernel/include/Kernel.h"
#include "Platform/CaselessPath.h"

int MaterialEngine::LoadShader(const char* name, int surfaceFlags, int type) {
  log.push_back("load " + std::string(name) + " " + std::to_string(surfaceFlags) + " " + std::to_string(type));
  if (std::string(name) == "noshader") return -1;
  // A name differing only in case shares the slot, which keeps the flags and type of the first
  // request.
  if (Slot* slot = Find(name)) {
    ++slot->refCount;
    return static_cast<int>(slot - slots.data());
  }
  slots.push_back(Slot{name, surfaceFlags, type, 1, false, Shader()});
  return static_cast<int>(slots.size()) - 1;
}

void MaterialEngine::ReleaseShader(int handle) {
  log.push_back("release " + (handle >= 0 && handle < static_cast<int>(slots.size()) ? slots[handle].name : "?"));
  if (handle >= 0 && handle < static_cast<int>(slots.size())) --slots[static_cast<size_t>(handle)].refCount;
}

Shader* MaterialEngine::GetShader(int handle) {
  if (handle < 0 || handle >= static_cast<int>(slots.size()) || !slots[static_cast<size_t>(handle)].built)
    return nullptr;
  // The pointer is good only until LoadShader adds a slot, which may move the vector's storage.
  return &slots[static_cast<size_t>(handle)].shader;
}

void MaterialEngine::Build() {
  for (Slot& slot : slots) {
    if (slot.built) continue;
    slot.built = true;
    slot.shader.surfaceFlags = slot.surfaceFlags;
  }
}

MaterialEngine::Slot* MaterialEngine::Find(const std::string& name) {
  for (Slot& slot : slots)
    if (CompareCaseless(slot.name.c_str(), name.c_str()) == 0) return &slot;
  return nullptr;
}

int MaterialEngine::References() const {
  int total = 0;
  for (const Slot& slot : slots) total += slot.refCount;
  return total;
}

int TextureRender::UploadTexture(TexDesc* tex, int flags) {
  Upload upload{flags, tex->width, tex->height, tex->bytesPerPixel, {}};
  if (tex->pixels != nullptr)
    upload.pixels.assign(tex->pixels, tex->pixels + static_cast<size_t>(tex->width) * tex->height * tex->bytesPerPixel);
  uploads.push_back(upload);
  // Taken after the push, so the first texture is named 1 and uploads[glName - 1] is its record.
  tex->glName = static_cast<int32_t>(uploads.size());
  return 1;
}

WorldTest::WorldTest() {
  fsys = &files;
  out = &output;
  vars = &variables;
  engine = &materials;
  render = &textures;
}

WorldTest::~WorldTest() {
  // Freed here because the members are destroyed after this body, when the globals are already
  // null.
  bsp.Free();
  fsys = nullptr;
  out = nullptr;
  vars = nullptr;
  engine = nullptr;
  render = nullptr;
}

bool WorldTest::Load(const MapWriter& map, const char* name) { return LoadBytes(map.Write(), name); }

bool WorldTest::LoadBytes(const std::vector<uint8_t>& bytes, const char* name) {
  files.files[std::string("maps/") + name + ".bsp"] = std::string(bytes.begin(), bytes.end());
  return bsp.Load(name);
}

void WorldTest::LoadAndInit(const MapWriter& map) {
  ASSERT_TRUE(Load(map)) << output.text;
  materials.Build();
  bsp.InitWorld();
  ASSERT_TRUE(bsp.IsInitialised());
}

Vec3 V(float x, float y, float z) { return Vec3{x, y, z}; }

Box3 PlayerBox() {
  Box3 box;
  box.min = V(-15, -15, -24);
  box.max = V(15, 15, 32);
  return box;
}
