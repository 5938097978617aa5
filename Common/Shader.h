#pragma once

// Material records: a Shader with up to eight Layer stages. The engine's shader manager owns
// and fills them; the renderer reads them in place. Both deliverables compile this one header.

#include <cstdint>

struct TexDesc;

// Surface flags of the map that the renderer interprets (Shader::surfaceFlags).
enum SurfaceFlagBits : int32_t {
  SURFFLAG_POLYOFFSET = 0x1,
  SURFFLAG_SKY = 0x4,
  SURFFLAG_NODRAW = 0x80,
  SURFFLAG_SKIP = 0x200,
};

enum CullMode : int32_t {
  CULL_FRONT = 1,
  CULL_NONE = 0,
  CULL_BACK = -1,
};

enum SortKey : int32_t {
  SORT_PORTAL = 1,
  SORT_SKY = 2,
  SORT_OPAQUE = 3,
  SORT_BANNER = 6,
  SORT_BLEND = 7,
  SORT_UNDERWATER = 8,
  SORT_ADDITIVE = 9,
  SORT_NEAREST = 16,
};

enum ShaderFlags : uint32_t {
  SHADER_NOMIPMAPS = 0x1,
  SHADER_NOPICMIP = 0x2,
  SHADER_POLYGONOFFSET = 0x4,
  SHADER_PORTAL = 0x8,
  SHADER_LIGHTMAP = 0x10,
  SHADER_VERTEXCOLOR = 0x20,
  SHADER_TCMOD = 0x40,
  SHADER_DEFORM = 0x80,
  SHADER_DEFAULT = 0x200,
  SHADER_FOG = 0x400,
  SHADER_NOLIGHTMAP = 0x800,
};

// The three low bits of a layer's flags are also the texture upload flags.
enum LayerFlags : uint32_t {
  LAYER_NOMIPMAPS = 0x1,
  LAYER_NOPICMIP = 0x2,
  LAYER_CLAMP = 0x4,
  LAYER_DETAIL = 0x8,
  LAYER_LIGHTMAP = 0x10,
  LAYER_TCMOD = 0x20,
  LAYER_ENVIRONMENT = 0x40,
};

enum TexFlags : int32_t {
  TEXFLAG_NOMIPMAPS = 0x1,
  TEXFLAG_NOPICMIP = 0x2,
  TEXFLAG_CLAMP = 0x4,
};

enum TcGen : int32_t {
  TCGEN_BASE = 0,
  TCGEN_ENVIRONMENT = 1,
  TCGEN_LIGHTMAP = 2,
};

enum RgbGen : int32_t {
  RGBGEN_IDENTITYLIGHTING = 0,
  RGBGEN_IDENTITY = 1,
  RGBGEN_WAVE = 2,
  RGBGEN_VERTEX = 5,
  RGBGEN_ONEMINUSVERTEX = 6,
  RGBGEN_LIGHTINGDIFFUSE = 7,
};

enum TcModType : int32_t {
  TCMOD_ROTATE = 0,
  TCMOD_SCALE = 1,
  TCMOD_SCROLL = 2,
  TCMOD_STRETCH = 3,
  TCMOD_TRANSFORM = 4,
  TCMOD_TURB = 5,
};

enum WaveFunc : int32_t {
  WAVE_NONE = 0,
  WAVE_SIN = 1,
  WAVE_TRIANGLE = 2,
  WAVE_SQUARE = 3,
  WAVE_SAWTOOTH = 4,
  WAVE_INVERSESAWTOOTH = 5,
  WAVE_NOISE = 6,
};

enum DeformType : int32_t {
  DEFORM_NONE = 0,
  DEFORM_WAVE = 1,
  DEFORM_BULGE = 3,
  DEFORM_AUTOSPRITE = 5,
  DEFORM_AUTOSPRITE2 = 6,
};

constexpr int TES_SHADER_MAXLAYERS = 8;
constexpr int TES_LAYER_MAXTEXTURES = 8;
constexpr int TES_TCMOD_MAXPARAMS = 8;

// OpenGL 1.1 values of the defaults below (the engine looks the others up by name).
constexpr int32_t TES_GLCONST_ZERO = 0;
constexpr int32_t TES_GLCONST_ONE = 1;
constexpr int32_t TES_GLCONST_LEQUAL = 0x0203;
constexpr int32_t TES_GLCONST_ALWAYS = 0x0207;

// A periodic function; func holds the WaveFunc number as a float.
struct WaveForm {
  float func = 0.0f;
  float base = 0.0f;
  float amplitude = 0.0f;
  float phase = 0.0f;
  float frequency = 0.0f;
};
static_assert(sizeof(WaveForm) == 20, "WaveForm is five floats");

// One texture-coordinate modifier; a stretch keeps its WaveForm in params 0 to 4.
struct TcMod {
  int32_t type = TCMOD_ROTATE;
  int32_t numParams = 0;
  float params[TES_TCMOD_MAXPARAMS] = {};
  TcMod* next = nullptr;
};

// A colour or alpha source: its kind and the wave of the wave kind.
struct ColorGen {
  int32_t kind = RGBGEN_IDENTITYLIGHTING;
  WaveForm wave;
};

// One stage of a material.
struct Layer {
  uint32_t flags = 0;
  float animFreq = 0.0f;
  int32_t numTextures = 0;
  TexDesc* textures[TES_LAYER_MAXTEXTURES] = {};
  TcMod* tcMods = nullptr;
  int32_t tcGen = TCGEN_BASE;
  ColorGen rgbGen;
  ColorGen alphaGen;
  int32_t alphaFunc = TES_GLCONST_ALWAYS;
  float alphaRef = 1.0f;
  int32_t blendSrc = TES_GLCONST_ONE;
  int32_t blendDst = TES_GLCONST_ZERO;
  int32_t depthFunc = TES_GLCONST_LEQUAL;
  int32_t depthWrite = 1;
};

struct Deform {
  int32_t kind = DEFORM_NONE;
  float params[8] = {};
};

// A material: surface flags of its first request, culling, sort key and stages.
struct Shader {
  int32_t surfaceFlags = 0;
  int32_t cull = CULL_BACK;
  int32_t sort = SORT_OPAQUE;
  uint32_t flags = 0;
  int32_t numLayers = 0;
  Layer* layers[TES_SHADER_MAXLAYERS] = {};
  Deform deform;
  uint8_t fogColor[4] = {};
  float fogDistance = 0.0f;
  float cloudHeight = 0.0f;
  // Sky-box side materials by handle; -1 for none (0 is a handle like any other).
  int32_t farBox[6] = {-1, -1, -1, -1, -1, -1};
  int32_t nearBox[6] = {-1, -1, -1, -1, -1, -1};
};
