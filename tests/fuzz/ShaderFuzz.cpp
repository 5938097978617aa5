// The material script reader under libFuzzer: the input is one script. Its definitions are
// parsed into materials (every other one skipped unread), with stages and images through a
// real shader manager, and the records are checked against their bounds.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Common/Report.h"
#include "Common/Shader.h"
#include "Common/TesIFileSystem.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesIVarSystem.h"
#include "Engine/include/Shader.h"
#include "Engine/source/ShaderScriptLoader.h"
#include "Kernel/include/Kernel.h"

TesIFileSystem* fsys = nullptr;
TesIVarSystem* vars = nullptr;
TesIOutputDev* out = nullptr;
TesIRender* render = nullptr;

// Formats every report, so its arguments are read.
void ReportError(const char* format, ...) {
  char text[4096];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
}
void AssertFailed(const char*, const char*, int) { abort(); }
void FatalError(const char*, int, const char*) { abort(); }

// The input file system lists nothing, so no search is ever walked.
const char* FileSearch::First() { return nullptr; }
const char* FileSearch::Next() { return nullptr; }

namespace {

// Serves the input as the one script file.
class InputFiles final : public TesIFileSystem {
 public:
  const uint8_t* data = nullptr;
  size_t size = 0;
  int open = 0;

  int GetVersion() override { return 1; }
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  void AddSearchPath(const char*) override {}
  void ReadPacks() override {}
  FileData* OpenFile(const char*, bool) override {
    if (size == 0) return nullptr;
    FileData* file = new FileData();
    // A block of exactly the input's size, so a read past its end is caught.
    file->data = new uint8_t[size];
    memcpy(file->data, data, size);
    file->size = static_cast<uint32_t>(size);
    ++open;
    return file;
  }
  void CloseFile(FileData* file) override {
    --open;
    delete[] file->data;
    delete file;
  }
  FileStream* OpenStream(const char*) override { return nullptr; }
  void CloseStream(FileStream*) override {}
  FileSearch* FindFirst(const char*, bool) override { return nullptr; }
  void CloseSearch(FileSearch*) override {}
};

// Fog colours at half brightness: both gamma variables read as 1.
class OneVars final : public TesIVarSystem {
 public:
  int GetVersion() override { return 1; }
  int Init() override { return 1; }
  int Shutdown() override { return 1; }
  void List() override {}
  void CreateInt(const char*, int, int) override {}
  void CreateFloat(const char*, float, int) override {}
  void CreateString(const char*, const char*, int) override {}
  bool SetInt(const char*, int, int) override { return false; }
  bool SetFloat(const char*, float, int) override { return false; }
  bool SetString(const char*, const char*, int) override { return false; }
  void Register(Variable*) override {}
  void Unregister(Variable*) override {}
  const char* GetString(const char*) override { return "1"; }
  float GetFloat(const char*) override { return 1.0f; }
  int GetInt(const char*) override { return 1; }
  bool Exists(const char*) override { return true; }
};

// Formats every warning, so its arguments are read.
class FormattingOutput final : public TesIOutputDev {
 public:
  int GetVersion() override { return 1; }
  int Init(const char*) override { return 1; }
  int Shutdown() override { return 1; }
  void Print(const char* format, ...) override {
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
  }
  const char* GetLine(int) override { return ""; }
  const char* GetLastLine() override { return nullptr; }
};

void Check(const Shader& shader) {
  if (shader.numLayers < 0 || shader.numLayers > TES_SHADER_MAXLAYERS) abort();
  for (int i = 0; i < TES_SHADER_MAXLAYERS; ++i) {
    const Layer* layer = shader.layers[i];
    if ((layer != nullptr) != (i < shader.numLayers)) abort();
    if (layer == nullptr) continue;
    if (layer->numTextures < 0 || layer->numTextures > TES_LAYER_MAXTEXTURES) abort();
    for (int t = 0; t < layer->numTextures; ++t) {
      if (layer->textures[t] == nullptr) abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputFiles files;
  files.data = data;
  files.size = size;
  OneVars variables;
  FormattingOutput output;
  fsys = &files;
  vars = &variables;
  out = &output;
  {
    std::vector<Shader> records;
    ShaderMng* shaders = new ShaderMng();
    ShaderScriptLoader loader("scripts/fuzz.shader", shaders, shaders);
    int index = 0;
    for (const char* name = loader.NextShaderName(); name != nullptr; name = loader.NextShaderName()) {
      if (strlen(name) >= Tokenizer::TOKEN_SIZE) abort();
      if (index++ % 2 == 1) {
        loader.SkipShader();
        continue;
      }
      Shader record;
      for (int i = 0; i < 6; ++i) record.farBox[i] = record.nearBox[i] = -1;
      loader.Load(&record);
      Check(record);
      for (Layer* layer : record.layers) shaders->DeleteLayer(layer);
      // Each sky line takes a side slot: keep the table from filling up.
      for (int i = 0; i < 6; ++i) {
        if (record.farBox[i] >= 0) shaders->Release(record.farBox[i]);
        if (record.nearBox[i] >= 0) shaders->Release(record.nearBox[i]);
      }
      shaders->Reload();
    }
    delete shaders;
  }
  if (files.open != 0) abort();
  fsys = nullptr;
  vars = nullptr;
  out = nullptr;
  return 0;
}
