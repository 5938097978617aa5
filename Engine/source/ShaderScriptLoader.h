#pragma once

class LayerMng;
class ShaderMng;
struct Shader;

// Reads one material script ("scripts/*.shader"): hands out its material names one after the
// other and fills a material from the body that follows a name, or skips that body.
//
// The script language is not read yet: a script offers no names, so every material gets its
// default.
class ShaderScriptLoader {
 public:
  // The script is read through the file system; images go to layers, sky-box sides are
  // loaded through shaders.
  ShaderScriptLoader(const char* path, LayerMng* layers, ShaderMng* shaders);

  // The next material name, or null at the end of the script.
  const char* NextShaderName();
  // Skips the body that follows the name just handed out.
  void SkipShader();
  // Fills the material from the body that follows the name just handed out.
  void Load(Shader* shader);

  ShaderScriptLoader(const ShaderScriptLoader&) = delete;
  ShaderScriptLoader& operator=(const ShaderScriptLoader&) = delete;

 private:
  LayerMng* layers;
  ShaderMng* shaders;
};
