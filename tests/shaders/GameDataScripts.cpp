/*
 * Collects the material scripts from the installed data archives and runs the engine's script
 * parser over them one definition at a time. Reading and parsing are separate steps: the caller
 * has to put a script's text on the file system in fsys before asking for it to be parsed. Each
 * parse gets a shader manager of its own, so no material or image carries over from one script to
 * the next.
 */
#include "tests/shaders/GameDataScripts.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "Common/Shader.h"
#include "Engine/include/Shader.h"
#include "Engine/source/ShaderScriptLoader.h"
#include "tools/ZipArchive.h"

namespace {

const char* const dataFolders[] = {"/usr/share/games/openarena/baseoa", "/usr/share/games/openarena/missionpack"};

// 15 is the length of "scripts/" (8) plus ".shader" (7), so the two cannot overlap and size() - 7
// cannot wrap below zero.
bool IsScriptName(const std::string& name) {
  return name.rfind("scripts/", 0) == 0 && name.size() >= 15 && name.compare(name.size() - 7, 7, ".shader") == 0;
}

// A loader that counts the bodies it read to their end.
class CountingLoader : public ShaderScriptLoader {
 public:
  using ShaderScriptLoader::ShaderScriptLoader;
  int bodies = 0;

 protected:
  void EndShader() override { ++bodies; }
};

}  // namespace

std::vector<GameDataScript> ReadGameDataScripts(std::vector<std::string>& errors) {
  std::vector<std::string> packs;
  for (const char* folder : dataFolders) {
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() == ".pk3") packs.push_back(entry.path().string());
    }
  }
  // Directory iteration has no set order; sorting the full paths makes the result repeatable.
  std::sort(packs.begin(), packs.end());
  std::vector<GameDataScript> scripts;
  for (const std::string& pack : packs) {
    ZipArchive archive;
    std::string error;
    if (!archive.Read(pack, error)) errors.push_back(pack + ": " + error);
    for (const ZipEntry& entry : archive.Entries()) {
      if (!IsScriptName(entry.name)) continue;
      std::vector<uint8_t> bytes;
      if (!archive.Extract(entry, bytes)) errors.push_back(pack + ": " + entry.name);
      scripts.push_back({pack, entry.name, std::string(bytes.begin(), bytes.end())});
    }
  }
  return scripts;
}

std::string GameDataScriptPath(const GameDataScript& script) {
  return std::filesystem::path(script.pack).filename().string() + "/" + script.name;
}

int ParseEveryDefinition(const char* path, int* names, const MaterialVisitor& visit) {
  std::unique_ptr<ShaderMng> shaders(new ShaderMng());
  CountingLoader loader(path, shaders.get(), shaders.get());
  for (const char* name = loader.NextShaderName(); name != nullptr; name = loader.NextShaderName()) {
    ++*names;
    const std::string kept = name;
    Shader record;
    // -1 marks a side without a material; 0 would be a valid slot.
    for (int i = 0; i < 6; ++i) record.farBox[i] = record.nearBox[i] = -1;
    loader.Load(&record);
    visit(kept, record, *shaders);
    // The stages go back to the manager here, so visit must not keep pointers to them.
    for (Layer* layer : record.layers) shaders->DeleteLayer(layer);
  }
  return loader.bodies;
}
