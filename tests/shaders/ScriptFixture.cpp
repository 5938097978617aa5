/*
 * Sets up and takes down what a script test needs, and loads scripts into records it owns. The
 * order matters on both sides: fsys points at the in-memory files while the manager lives, and
 * stages go back to the manager before it is destroyed. The lookups turn the image pointers and
 * handles of a record into names and flags that a test can compare.
 */
#include "tests/shaders/ScriptFixture.h"

#include "Engine/source/ShaderScriptLoader.h"
#include "Kernel/include/Kernel.h"

void ScriptFixture::SetUp() {
  fsys = &files;
  shaders.reset(new ShaderMng());
}

void ScriptFixture::TearDown() {
  for (std::unique_ptr<Shader>& record : records) {
    for (Layer* layer : record->layers) shaders->DeleteLayer(layer);
  }
  records.clear();
  shaders.reset();
  // Checked after the manager is gone; a script file left open by a load fails the test here.
  EXPECT_EQ(files.openFiles, 0);
  fsys = nullptr;
}

Shader* ScriptFixture::LoadFirst(const std::string& script) {
  // Each load replaces the text under the same path, so the script of an earlier call is gone
  // while its record stays.
  files.files["scripts/test.shader"] = script;
  // The vector holds pointers, so records handed out earlier stay where they are when it grows.
  records.emplace_back(new Shader());
  Shader* record = records.back().get();
  // As the shader manager makes them: no sky-box sides.
  for (int i = 0; i < 6; ++i) record->farBox[i] = record->nearBox[i] = -1;
  ShaderScriptLoader loader("scripts/test.shader", shaders.get(), shaders.get());
  // Moves the loader to the first definition, whose body Load then reads.
  EXPECT_NE(loader.NextShaderName(), nullptr);
  loader.Load(record);
  return record;
}

std::string ScriptFixture::ImageName(const TexDesc* image) const {
  for (int i = 0; image != nullptr && i < TexMng::MAX_SLOTS; ++i) {
    const TexMng::Slot& slot = shaders->TexMng::GetSlot(i);
    if (slot.image == image) return slot.name;
  }
  return "<none>";
}

int ScriptFixture::ImageFlags(const TexDesc* image) const {
  for (int i = 0; image != nullptr && i < TexMng::MAX_SLOTS; ++i) {
    const TexMng::Slot& slot = shaders->TexMng::GetSlot(i);
    if (slot.image == image) return slot.flags;
  }
  return -1;
}

std::vector<std::string> ScriptFixture::ImageNames() const {
  std::vector<std::string> names;
  for (int i = 0; i < TexMng::MAX_SLOTS; ++i) {
    const TexMng::Slot& slot = shaders->TexMng::GetSlot(i);
    // A slot keeps its name after its last reference is given back, so images that were replaced
    // are listed too.
    if (slot.name != nullptr) names.emplace_back(slot.name);
  }
  return names;
}

std::string ScriptFixture::MaterialName(int handle) const {
  if (handle < 0 || handle >= ShaderMng::MAX_SLOTS) return "<none>";
  const ShaderMng::Slot& slot = shaders->GetSlot(handle);
  return slot.name != nullptr ? slot.name : "<none>";
}
