#include "Engine/source/ShaderScriptLoader.h"

ShaderScriptLoader::ShaderScriptLoader(const char*, LayerMng* layers, ShaderMng* shaders)
    : layers(layers), shaders(shaders) {}

const char* ShaderScriptLoader::NextShaderName() { return nullptr; }

void ShaderScriptLoader::SkipShader() {}

void ShaderScriptLoader::Load(Shader*) {}
