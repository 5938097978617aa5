#pragma once

#include <string>

struct Shader;
class ShaderMng;

// A material record as text, one line for the record and one for each stage and each
// texture-coordinate modifier: every field the script can set, images and sky-box sides by
// name. Two records that differ in any such field give different texts.
std::string DumpMaterial(const Shader& record, const ShaderMng& shaders);
