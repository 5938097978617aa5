#include "Engine/include/Shader.h"

#include <cstring>
#include <new>

#include "Common/Report.h"
#include "Common/TesIFileSystem.h"
#include "Engine/source/ShaderScriptLoader.h"
#include "Kernel/source/Kernel.h"
#include "Platform/CaselessPath.h"

namespace {

const char* const kSourcePath = "Engine/source/Shader";
constexpr int kOutOfSlotsLine = 69;
constexpr int32_t kGlDstColor = 0x0306;

char* CopyName(const char* name) {
  const size_t length = strlen(name) + 1;
  char* copy = new char[length];
  memcpy(copy, name, length);
  return copy;
}

}  // namespace

ShaderMng::ShaderMng() : slots(), count(0) {}

ShaderMng::~ShaderMng() {
  for (Slot& slot : slots) FreeSlot(&slot);
}

int ShaderMng::Load(const char* name, int surfaceFlags, int kind) {
  if (name == nullptr || CompareCaseless(name, "noshader") == 0) {
    ReportError("### warning: trying to load null shader\n");
    return -1;
  }
  for (int i = 0; i < MAX_SLOTS; ++i) {
    if (slots[i].name != nullptr && CompareCaseless(slots[i].name, name) == 0) {
      ++slots[i].refCount;
      return i;
    }
  }
  if (count >= MAX_SLOTS) FatalError(kSourcePath, kOutOfSlotsLine, "Out of shader refs slots!");
  for (int i = 0; i < MAX_SLOTS; ++i) {
    Slot& slot = slots[i];
    if (slot.name != nullptr) continue;
    slot.name = CopyName(name);
    slot.refCount = 1;
    slot.shader = nullptr;
    slot.surfaceFlags = surfaceFlags;
    slot.kind = kind;
    ++count;
    return i;
  }
  ReportError("### warning: returning null shader when loading '%s'\n", name);
  return -1;
}

void ShaderMng::Release(int handle) {
  if (handle < 0) {
    ReportError("### warning: Deleting null shader\n");
    return;
  }
  if (handle >= MAX_SLOTS) {
    ReportError("### warning: Deleting shader %d outside the table\n", handle);
    return;
  }
  Slot& slot = slots[handle];
  if (slot.name == nullptr) ReportError("### warning: Deleting unnamed shader\n");
  if (slot.refCount >= 1) {
    --slot.refCount;
  } else {
    ReportError("### warning: decreasing zero reference counter\n");
  }
}

Shader* ShaderMng::Refuse(int num) {
  // -1 is the handle of no material; other values are mistakes.
  if (num != -1) ReportError("### warning: no shader %d\n", num);
  return nullptr;
}

ShaderMng::Slot* ShaderMng::FindWaiting(const char* name) {
  for (Slot& slot : slots) {
    if (slot.name != nullptr && slot.shader == nullptr && slot.refCount > 0 && CompareCaseless(slot.name, name) == 0) {
      return &slot;
    }
  }
  return nullptr;
}

void ShaderMng::ReadScripts() {
  ReportError("--- Reading Shaders:\n");
  FileSearch* search = fsys->FindFirst("scripts/*.shader", true);
  if (search == nullptr) return;
  for (const char* path = search->First(); path != nullptr; path = search->Next()) {
    ReportError("---    %s\n", path);
    ShaderScriptLoader loader(path, this, this);
    for (const char* name = loader.NextShaderName(); name != nullptr; name = loader.NextShaderName()) {
      Slot* slot = FindWaiting(name);
      if (slot == nullptr) {
        loader.SkipShader();
        continue;
      }
      slot->shader = NewShader();
      slot->shader->surfaceFlags = slot->surfaceFlags;
      loader.Load(slot->shader);
    }
  }
  fsys->CloseSearch(search);
}

void ShaderMng::Reload() {
  ReadScripts();
  for (Slot& slot : slots) {
    if (slot.refCount <= 0) {
      FreeSlot(&slot);
    } else if (slot.name != nullptr && slot.shader == nullptr) {
      slot.shader = NewShader();
      slot.shader->surfaceFlags = slot.surfaceFlags;
      SetDefaultShader(&slot);
    }
  }
  ReportError("ShaderMng: %d shaders in memory\n", count);
}

void ShaderMng::Purge() {
  for (Slot& slot : slots) {
    if (slot.refCount <= 0) continue;
    ReportError("### Deleting: %d - %s\n", slot.refCount, slot.name != nullptr ? slot.name : "");
    FreeSlot(&slot);
  }
  // What the purged materials held (their sky-box sides) is unreferenced now.
  for (Slot& slot : slots) {
    if (slot.name != nullptr && slot.refCount <= 0) FreeSlot(&slot);
  }
}

void ShaderMng::ClearReferences() {
  for (Slot& slot : slots) slot.refCount = 0;
}

Shader* ShaderMng::NewShader() {
  Shader* shader = new (std::nothrow) Shader();
  if (shader == nullptr) FatalError(kSourcePath, __LINE__, "Error Allocating memory for shader!\n");
  for (int i = 0; i < 6; ++i) {
    shader->farBox[i] = -1;
    shader->nearBox[i] = -1;
  }
  return shader;
}

void ShaderMng::SetDefaultShader(Slot* slot) {
  Shader* shader = slot->shader;
  if (slot->kind == KIND_VERTEX_COLOR) {
    shader->flags = SHADER_VERTEXCOLOR | SHADER_DEFAULT;
    Layer* layer = AddStage(shader);
    layer->rgbGen.kind = RGBGEN_VERTEX;
    AddTexture(layer, slot->name, 0);
    return;
  }
  if (slot->kind == KIND_SKY_SIDE) {
    shader->flags = SHADER_DEFAULT;
    Layer* layer = AddStage(shader);
    layer->depthWrite = 0;
    layer->flags = LAYER_NOMIPMAPS | LAYER_NOPICMIP | LAYER_CLAMP;
    layer->rgbGen.kind = RGBGEN_IDENTITYLIGHTING;
    AddTexture(layer, slot->name, TEXFLAG_NOMIPMAPS | TEXFLAG_NOPICMIP | TEXFLAG_CLAMP);
    return;
  }
  shader->flags = SHADER_LIGHTMAP | SHADER_DEFAULT;
  Layer* lightmap = AddStage(shader);
  lightmap->flags = LAYER_NOMIPMAPS | LAYER_NOPICMIP | LAYER_CLAMP | LAYER_LIGHTMAP;
  lightmap->tcGen = TCGEN_LIGHTMAP;
  lightmap->rgbGen.kind = RGBGEN_IDENTITY;
  Layer* texture = AddStage(shader);
  texture->blendSrc = kGlDstColor;
  texture->blendDst = TES_GLCONST_ZERO;
  texture->rgbGen.kind = RGBGEN_IDENTITYLIGHTING;
  AddTexture(texture, slot->name, 0);
}

void ShaderMng::ReleaseSide(int handle) {
  if (handle < 0 || handle >= MAX_SLOTS) return;
  // A purge may have freed the side before the material that holds it.
  Slot& side = slots[handle];
  if (side.name != nullptr && side.refCount > 0) --side.refCount;
}

void ShaderMng::FreeSlot(Slot* slot) {
  if (slot->name == nullptr) return;
  Shader* shader = slot->shader;
  if (shader != nullptr) {
    for (int i = 0; i < TES_SHADER_MAXLAYERS && shader->layers[i] != nullptr; ++i) DeleteLayer(shader->layers[i]);
    // The sky-box sides this material loaded are given back with it.
    for (int i = 0; i < 6; ++i) {
      ReleaseSide(shader->farBox[i]);
      ReleaseSide(shader->nearBox[i]);
    }
    delete shader;
    slot->shader = nullptr;
  }
  delete[] slot->name;
  slot->name = nullptr;
  --count;
  // A freed slot holds no references: a stale count would make the next Reload build a
  // material for a slot without a name.
  slot->refCount = 0;
}
