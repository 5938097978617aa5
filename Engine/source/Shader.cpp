#include "Engine/include/Shader.h"

#include <cstring>
#include <new>

#include "Common/Report.h"
#include "Common/TesIFileSystem.h"
#include "Engine/source/ShaderScriptLoader.h"
#include "Kernel/include/Modules.h"
#include "Platform/CaselessPath.h"

namespace {

const char* const kSourcePath = "Engine/source/Shader";
constexpr int32_t kGlDstColor = 0x0306;

// The stand-ins, by the default they copy: lightmapped, vertex-coloured, sky side.
const char* const fallbackNames[] = {"$defaultshader", "$defaultvertexshader", "$defaultskyshader"};

int FallbackOf(int kind) {
  if (kind == ShaderMng::KIND_VERTEX_COLOR) return 1;
  if (kind == ShaderMng::KIND_SKY_SIDE) return 2;
  return 0;
}

char* CopyName(const char* name) {
  const size_t length = strlen(name) + 1;
  char* copy = new char[length];
  memcpy(copy, name, length);
  return copy;
}

}  // namespace

ShaderMng::ShaderMng() : slots(), count(0) {
  for (int32_t& fallback : fallbacks) fallback = -1;
}

ShaderMng::~ShaderMng() {
  for (Slot& slot : slots) FreeSlot(&slot);
}

int ShaderMng::Load(const char* name, int surfaceFlags, int kind) {
  if (name == nullptr || CompareCaseless(name, "noshader") == 0) {
    ReportError("### warning: trying to load null shader\n");
    return -1;
  }
  // The whole table is searched for the name before a free slot is taken, so a name never gets two
  // slots. A match keeps the flags and kind of its first load and ignores the new ones. A slot
  // whose count had fallen to zero but was not freed yet comes back into use here.
  for (int i = 0; i < MAX_SLOTS; ++i) {
    if (slots[i].name != nullptr && CompareCaseless(slots[i].name, name) == 0) {
      ++slots[i].refCount;
      return i;
    }
  }
  if (!HasRoomForName()) return LoadFallback(name, surfaceFlags, kind);
  const int handle = TakeSlot(name, surfaceFlags, kind);
  if (handle < 0) ReportError("### warning: returning null shader when loading '%s'\n", name);
  return handle;
}

int ShaderMng::TakeSlot(const char* name, int surfaceFlags, int kind) {
  for (int i = 0; i < MAX_SLOTS; ++i) {
    Slot& slot = slots[i];
    if (slot.name != nullptr) continue;
    // The name is copied, so the caller's string need not outlive the call. A name with a null
    // shader marks the slot as waiting for ReadScripts.
    slot.name = CopyName(name);
    slot.refCount = 1;
    slot.shader = nullptr;
    slot.surfaceFlags = surfaceFlags;
    slot.kind = kind;
    ++count;
    return i;
  }
  return -1;
}

// Names leave a slot free for every stand-in not made yet.
bool ShaderMng::HasRoomForName() const {
  int unmade = 0;
  for (int32_t fallback : fallbacks) unmade += fallback < 0 ? 1 : 0;
  return count + unmade < MAX_SLOTS;
}

int ShaderMng::LoadFallback(const char* name, int surfaceFlags, int kind) {
  ReportError("### warning: no room for shader '%s', using the default shader\n", name);
  int32_t& handle = fallbacks[FallbackOf(kind)];
  if (handle >= 0) {
    ++slots[handle].refCount;
    return handle;
  }
  // A face's sky or nodraw flags must not pass to every face that shares the stand-in; sky
  // sides all ask with the same flags.
  handle = TakeSlot(fallbackNames[FallbackOf(kind)], kind == KIND_SKY_SIDE ? surfaceFlags : 0, kind);
  if (handle < 0) return -1;
  Slot& slot = slots[handle];
  slot.shader = NewShader();
  slot.shader->surfaceFlags = slot.surfaceFlags;
  SetDefaultShader(&slot);
  return handle;
}

bool ShaderMng::IsFallback(const Slot* slot) const {
  for (int32_t fallback : fallbacks) {
    if (fallback == slot - slots) return true;
  }
  return false;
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
  // The count never drops below zero, and reaching zero frees nothing: the slot can still be
  // picked up by a later Load.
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

// Finds a slot that is named, in use and still without a material. Once a script has filled the
// slot it no longer matches, so the first definition of a name wins over later ones.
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
        // The body must be skipped, or its opening brace would be read as the next material's
        // name.
        loader.SkipShader();
        continue;
      }
      slot->shader = NewShader();
      // Set before the script is parsed, so that parsing starts from the flags given to Load.
      slot->shader->surfaceFlags = slot->surfaceFlags;
      loader.Load(slot->shader);
    }
  }
  fsys->CloseSearch(search);
}

void ShaderMng::Reload() {
  ReadScripts();
  // Runs after all the scripts, so a used name still without a material gets the default one.
  // Freeing a material lowers the counts of its sky sides: a side in a later slot is freed in this
  // same pass, one in an earlier slot at the next Reload.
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

// Empties the table. The first pass reports and frees slots that are still referenced, with the
// count left on each, and the second frees the named slots whose count is zero.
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

// The materials stay in memory until the next Reload, so names loaded again before it keep their
// finished materials.
void ShaderMng::ClearReferences() {
  for (Slot& slot : slots) slot.refCount = 0;
}

Shader* ShaderMng::NewShader() {
  Shader* shader = new (std::nothrow) Shader();
  if (shader == nullptr) FatalError(kSourcePath, __LINE__, "Error Allocating memory for shader!\n");
  // -1 marks a side that is not set. Zero is a real handle, and FreeSlot would take a reference
  // from slot 0 for each side left at it.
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
    AddImage(layer, slot, 0);
    return;
  }
  if (slot->kind == KIND_SKY_SIDE) {
    shader->flags = SHADER_DEFAULT;
    Layer* layer = AddStage(shader);
    layer->depthWrite = 0;
    layer->flags = LAYER_NOMIPMAPS | LAYER_NOPICMIP | LAYER_CLAMP;
    layer->rgbGen.kind = RGBGEN_IDENTITYLIGHTING;
    AddImage(layer, slot, TEXFLAG_NOMIPMAPS | TEXFLAG_NOPICMIP | TEXFLAG_CLAMP);
    return;
  }
  shader->flags = SHADER_LIGHTMAP | SHADER_DEFAULT;
  Layer* lightmap = AddStage(shader);
  lightmap->flags = LAYER_NOMIPMAPS | LAYER_NOPICMIP | LAYER_CLAMP | LAYER_LIGHTMAP;
  lightmap->tcGen = TCGEN_LIGHTMAP;
  lightmap->rgbGen.kind = RGBGEN_IDENTITY;
  Layer* texture = AddStage(shader);
  // The second stage multiplies the texture by the lightmap already drawn: the source is scaled by
  // the destination colour and the old destination by zero, so texture 0.5 over light 0.5 gives
  // 0.25.
  texture->blendSrc = kGlDstColor;
  texture->blendDst = TES_GLCONST_ZERO;
  texture->rgbGen.kind = RGBGEN_IDENTITYLIGHTING;
  AddImage(texture, slot, 0);
}

// A default material shows the image of its own name; a stand-in the default image.
void ShaderMng::AddImage(Layer* layer, const Slot* slot, int flags) {
  if (IsFallback(slot)) {
    AddDefaultTexture(layer);
  } else {
    AddTexture(layer, slot->name, flags);
  }
}

void ShaderMng::ReleaseSide(int handle) {
  if (handle < 0 || handle >= MAX_SLOTS) return;
  // A purge may have freed the side before the material that holds it.
  Slot& side = slots[handle];
  if (side.name != nullptr && side.refCount > 0) --side.refCount;
}

// Destroys a slot's material, layers and name and leaves the slot ready for TakeSlot. An unnamed
// slot is left alone, so a repeated call does not lower count twice.
void ShaderMng::FreeSlot(Slot* slot) {
  if (slot->name == nullptr) return;
  Shader* shader = slot->shader;
  if (shader != nullptr) {
    // AddStage fills the layers from index 0 without gaps, so the first null ends them.
    for (int i = 0; i < TES_SHADER_MAXLAYERS && shader->layers[i] != nullptr; ++i) DeleteLayer(shader->layers[i]);
    // The sky-box sides this material loaded are given back with it.
    for (int i = 0; i < 6; ++i) {
      ReleaseSide(shader->farBox[i]);
      ReleaseSide(shader->nearBox[i]);
    }
    delete shader;
    slot->shader = nullptr;
  }
  for (int32_t& fallback : fallbacks) {
    if (fallback == slot - slots) fallback = -1;
  }
  delete[] slot->name;
  slot->name = nullptr;
  --count;
  // A freed slot holds no references: a stale count would make the next Reload build a
  // material for a slot without a name.
  slot->refCount = 0;
}
