/*
 * Creates, fills and destroys the layers of a material. A layer is made by AddStage, which stores
 * it in the shader, and gains images through AddTexture or AddDefaultTexture; DeleteLayer gives
 * the images back and frees the chain of texture modifiers. The adding methods check their arrays'
 * bounds and refuse when full.
 */
#include "Engine/include/Layer.h"

#include <new>

#include "Common/Report.h"
#include "Common/Shader.h"

namespace {

const char* const kSourcePath = "Engine/source/Layer";
constexpr int kAllocationLine = 36;

}  // namespace

Layer* LayerMng::NewLayer() {
  // The nothrow form returns null on failure, so the error is reported by FatalError instead of an
  // exception.
  Layer* layer = new (std::nothrow) Layer();
  if (layer == nullptr) FatalError(kSourcePath, kAllocationLine, "Error Allocating memory for layer!\n");
  return layer;
}

void LayerMng::DeleteLayer(Layer* layer) {
  if (layer == nullptr) return;
  for (TcMod* mod = layer->tcMods; mod != nullptr;) {
    TcMod* next = mod->next;
    delete mod;
    mod = next;
  }
  const int numTextures = layer->numTextures < TES_LAYER_MAXTEXTURES ? layer->numTextures : TES_LAYER_MAXTEXTURES;
  for (int i = 0; i < numTextures; ++i) Release(layer->textures[i]);
  delete layer;
}

Layer* LayerMng::AddStage(Shader* shader) {
  // Checked before allocating, so a full shader returns null without leaking a layer.
  if (shader->numLayers < 0 || shader->numLayers >= TES_SHADER_MAXLAYERS) return nullptr;
  Layer* layer = NewLayer();
  shader->layers[shader->numLayers++] = layer;
  return layer;
}

bool LayerMng::AddTexture(Layer* layer, const char* name, int flags) {
  if (layer->numTextures < 0 || layer->numTextures >= TES_LAYER_MAXTEXTURES) return false;
  TexDesc* image = Load(name, flags);
  if (image == nullptr) return false;
  // The count grows only after a successful load, so a failed image leaves no gap in the array.
  layer->textures[layer->numTextures++] = image;
  return true;
}

void LayerMng::AddDefaultTexture(Layer* layer) {
  if (layer->numTextures < 0 || layer->numTextures >= TES_LAYER_MAXTEXTURES) return;
  layer->textures[layer->numTextures++] = GetDefaultImage();
}
