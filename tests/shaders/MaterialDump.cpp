/*
 * Turns a parsed material record into text that two builds can be compared by. The record's own
 * fields come first, then its sky-box sides, then its stages in order with their
 * texture-coordinate modifiers. Pointers and slot numbers are looked up in the manager and written
 * as names, because the raw values could differ between runs with the same result. The manager
 * must therefore be the one that parsed the record, and the stages must still be alive.
 */
#include "tests/shaders/MaterialDump.h"

#include <cstdarg>
#include <cstdio>

#include "Common/Shader.h"
#include "Engine/include/Shader.h"

namespace {

// One call adds at most 511 characters, as vsnprintf cuts the rest. Image and material names can
// be long, so they are appended to the string directly instead of passing through here.
void Append(std::string& text, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  text += buffer;
}

// Finds the slot by comparing image pointers. "-" means the stage has no image there, "?" an image
// that no slot holds.
std::string ImageName(const TexDesc* image, const ShaderMng& shaders) {
  for (int i = 0; image != nullptr && i < TexMng::MAX_SLOTS; ++i) {
    // The qualifier picks the image slots; plain GetSlot on the manager gives the material slots.
    const TexMng::Slot& slot = shaders.TexMng::GetSlot(i);
    if (slot.image == image) return slot.name;
  }
  return image == nullptr ? "-" : "?";
}

// Negative handles, such as the -1 of a side that was not given, come out as "-".
std::string MaterialName(int handle, const ShaderMng& shaders) {
  if (handle < 0 || handle >= ShaderMng::MAX_SLOTS) return "-";
  const char* name = shaders.GetSlot(handle).name;
  return name != nullptr ? name : "?";
}

void AppendWave(std::string& text, const char* label, const ColorGen& gen) {
  Append(text, " %s %d %g %g %g %g %g", label, gen.kind, gen.wave.func, gen.wave.base, gen.wave.amplitude,
         gen.wave.phase, gen.wave.frequency);
}

void AppendLayer(std::string& text, int index, const Layer& layer, const ShaderMng& shaders) {
  Append(text, "  stage %d flags 0x%x animFreq %g images", index, layer.flags, layer.animFreq);
  for (int i = 0; i < layer.numTextures && i < TES_LAYER_MAXTEXTURES; ++i) {
    text += " " + ImageName(layer.textures[i], shaders);
  }
  Append(text, " tcGen %d", layer.tcGen);
  AppendWave(text, "rgbGen", layer.rgbGen);
  AppendWave(text, "alphaGen", layer.alphaGen);
  Append(text, " alphaFunc 0x%x %g blend 0x%x 0x%x depthFunc 0x%x depthWrite %d\n", layer.alphaFunc, layer.alphaRef,
         layer.blendSrc, layer.blendDst, layer.depthFunc, layer.depthWrite);
  // Follows the list from its head, so the text also shows a change in the order of the modifiers.
  for (const TcMod* mod = layer.tcMods; mod != nullptr; mod = mod->next) {
    Append(text, "    tcMod %d", mod->type);
    for (int i = 0; i < mod->numParams && i < TES_TCMOD_MAXPARAMS; ++i) Append(text, " %g", mod->params[i]);
    text += "\n";
  }
}

}  // namespace

std::string DumpMaterial(const Shader& record, const ShaderMng& shaders) {
  std::string text;
  Append(text, "  cull %d sort %d flags 0x%x deform %d", record.cull, record.sort, record.flags, record.deform.kind);
  for (float param : record.deform.params) Append(text, " %g", param);
  Append(text, " fog %u %u %u %g cloudHeight %g\n", record.fogColor[0], record.fogColor[1], record.fogColor[2],
         record.fogDistance, record.cloudHeight);
  text += "  farBox";
  for (int side : record.farBox) text += " " + MaterialName(side, shaders);
  text += " nearBox";
  for (int side : record.nearBox) text += " " + MaterialName(side, shaders);
  text += "\n";
  for (int i = 0; i < record.numLayers && i < TES_SHADER_MAXLAYERS; ++i) {
    if (record.layers[i] != nullptr) AppendLayer(text, i, *record.layers[i], shaders);
  }
  return text;
}
