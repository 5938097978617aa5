/*
 * Turns the parser's keyword callbacks for one material body into the fields of a Shader record
 * and its Layer stages. Load sets the record and runs the parse; BeginStage then creates the layer
 * that the stage handlers write to, and EndStage counts it. Handlers act in script order on what
 * is set so far, so the flags and sort in force when a stage line is read decide its result. When
 * a parameter is missing, a handler returns and leaves in place whatever it has already stored.
 */
#include "Engine/source/ShaderScriptLoader.h"

#include <cstring>
#include <string>

#include "Common/Shader.h"
#include "Common/StrUtil.h"
#include "Common/TesIVarSystem.h"
#include "Engine/include/Layer.h"
#include "Engine/include/Shader.h"
#include "Engine/source/GLConstTable.h"
#include "Kernel/include/Modules.h"
#include "Platform/CaselessPath.h"

namespace {

// Sky-box sides in the order of Shader::farBox and Shader::nearBox.
const char* const skySuffixes[6] = {"_ft", "_bk", "_lf", "_rt", "_up", "_dn"};
const int SKY_SIDE_FLAGS = 7;

// The bits of a stage's flags that the texture manager takes.
const uint32_t TEXTURE_FLAGS = LAYER_NOMIPMAPS | LAYER_NOPICMIP | LAYER_CLAMP;

// The draw order is the top byte of the world's face sort key: larger values would turn it
// negative.
const int MAX_SORT = 127;

struct NamedValue {
  const char* name;
  int value;
};

const NamedValue sortNames[] = {
    {"portal", SORT_PORTAL}, {"sky", SORT_SKY},           {"opaque", SORT_OPAQUE},   {"banner", SORT_BANNER},
    {"underwater", SORT_UNDERWATER}, {"additive", SORT_ADDITIVE}, {"nearest", SORT_NEAREST},
};

const NamedValue cullNames[] = {
    {"front", CULL_FRONT}, {"back", CULL_BACK}, {"none", CULL_NONE}, {"disable", CULL_NONE}, {"twosided", CULL_NONE},
};

// numParams counts every value in TcMod::params, including the wave function: stretch has 5, the
// function number and four plain numbers.
struct TcModKind {
  const char* name;
  int32_t type;
  int32_t numParams;
};

const TcModKind tcModKinds[] = {
    {"rotate", TCMOD_ROTATE, 1},       {"scale", TCMOD_SCALE, 2},         {"scroll", TCMOD_SCROLL, 2},
    {"stretch", TCMOD_STRETCH, 5},     {"transform", TCMOD_TRANSFORM, 6}, {"turb", TCMOD_TURB, 4},
};

bool Is(const char* token, const char* word) { return CompareCaseless(token, word) == 0; }

// Returns the first row whose name matches without regard to case, or null. The pointer refers to
// the table itself, so it outlives the token.
const NamedValue* Find(const NamedValue* table, size_t count, const char* token) {
  for (size_t i = 0; i < count; ++i) {
    if (Is(token, table[i].name)) return &table[i];
  }
  return nullptr;
}

float Number(const char* token) { return static_cast<float>(TextToFloat(token)); }

// A colour of 0 to 1 times its scale, truncated into a byte; out-of-range values saturate.
uint8_t ColorByte(float value) {
  // Written as a negated comparison so that NaN also gives 0 and never reaches the cast. Half
  // intensity at scale 255 is 127.5 and becomes 127.
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<uint8_t>(value);
}

// Walks the links rather than the nodes, so an empty list needs no special case. Adding at the
// tail keeps the modifiers in script order.
void Append(Layer* layer, TcMod* mod) {
  TcMod** tail = &layer->tcMods;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = mod;
}

}  // namespace

ShaderScriptLoader::ShaderScriptLoader(const char* fileName, LayerMng* layers, ShaderMng* shaders)
    : ShaderParser(fileName), layers(layers), shaders(shaders), shader(nullptr), layer(nullptr) {}

// A null record returns before anything is read: the body is then still ahead in the file, and the
// next NextShaderName would return its first word.
void ShaderScriptLoader::Load(Shader* record) {
  if (record == nullptr) return;
  shader = record;
  layer = nullptr;
  // Only the stage count is reset. The other fields must already hold their defaults, because
  // handlers read some of them: sky-box handles have to be negative when empty, and BlendFunc
  // compares sort with SORT_OPAQUE.
  shader->numLayers = 0;
  ParseShader();
  shader = nullptr;
  layer = nullptr;
}

// EndStage raises the count, so it is still 0 all through the first stage.
bool ShaderScriptLoader::IsFirstStage() const { return shader->numLayers == 0; }

void ShaderScriptLoader::BeginStage() {
  // In a discarded stage no handler is called, which is why the stage handlers can use layer
  // without a null check.
  if (shader->numLayers >= TES_SHADER_MAXLAYERS) {
    Warn("*** Warning: more than %d stages, skipping the stage in line %d\n", TES_SHADER_MAXLAYERS, Line());
    DiscardStage();
    layer = nullptr;
    return;
  }
  layer = layers->NewLayer();
  // The layer takes the next free slot but is not counted until EndStage.
  shader->layers[shader->numLayers] = layer;
  // The shader bits are copied unconverted, so TEXTURE_FLAGS finds them only while the SHADER_ and
  // LAYER_ constants for mipmaps and picmip share values. A nomipmaps or nopicmip line that
  // follows a stage does not reach that stage.
  layer->flags |= shader->flags & (SHADER_NOMIPMAPS | SHADER_NOPICMIP);
}

void ShaderScriptLoader::EndStage() {
  // A skipped stage has no layer and must not be counted.
  if (layer != nullptr) ++shader->numLayers;
  layer = nullptr;
}

// Takes the current word as the base name and fills six handles: base "env/dusk" loads
// "env/dusk_ft", "env/dusk_bk" and so on. A negative handle marks an empty side.
void ShaderScriptLoader::LoadSkyBox(int* handles) {
  const std::string base = Token();
  for (int i = 0; i < 6; ++i) {
    // A second sky line replaces the sides of the first.
    if (handles[i] >= 0) shaders->Release(handles[i]);
    handles[i] = shaders->Load((base + skySuffixes[i]).c_str(), SKY_SIDE_FLAGS, ShaderMng::KIND_SKY_SIDE);
  }
}

// The parameters are far box, cloud height and near box. A "-" leaves that box's handles as they
// are.
void ShaderScriptLoader::SkyParms() {
  if (!NextParam()) return;
  if (strcmp(Token(), "-") != 0) LoadSkyBox(shader->farBox);
  if (!NextParam()) return;
  shader->cloudHeight = Number(Token());
  if (!NextParam()) return;
  if (strcmp(Token(), "-") != 0) LoadSkyBox(shader->nearBox);
}

void ShaderScriptLoader::Cull() {
  if (!NextParam()) return;
  const NamedValue* mode = Find(cullNames, sizeof(cullNames) / sizeof(cullNames[0]), Token());
  if (mode == nullptr) {
    InvalidToken();
    return;
  }
  shader->cull = mode->value;
}

// Stores count numbers from params[first] on. It stops at the first missing one, which callers
// detect through ParamFound.
void ShaderScriptLoader::ReadDeformParams(int first, int count) {
  for (int i = first; i < first + count; ++i) {
    if (!NextParam()) return;
    shader->deform.params[i] = Number(Token());
  }
}

// For wave, params[0] is a number, params[1] the function and params[2] to params[5] four numbers:
// "wave 100 sin 3 0 0 0.5" puts 100 in params[0], 3 in params[2] and 0.5 in params[5]. Kind and
// flag are set before the numbers are read, so a short line still leaves the deform on.
void ShaderScriptLoader::DeformVertexes() {
  if (!NextParam()) return;
  if (Is(Token(), "wave")) {
    shader->deform.kind = DEFORM_WAVE;
    shader->flags |= SHADER_DEFORM;
    ReadDeformParams(0, 1);
    if (!ParamFound()) return;
    shader->deform.params[1] = ParseWaveFunc();
    if (!ParamFound()) return;
    ReadDeformParams(2, 4);
  } else if (Is(Token(), "bulge")) {
    shader->deform.kind = DEFORM_BULGE;
    shader->flags |= SHADER_DEFORM;
    ReadDeformParams(0, 3);
  } else if (Is(Token(), "autosprite")) {
    shader->deform.kind = DEFORM_AUTOSPRITE;
    shader->flags |= SHADER_DEFORM;
  } else if (Is(Token(), "autosprite2")) {
    shader->deform.kind = DEFORM_AUTOSPRITE2;
    shader->flags |= SHADER_DEFORM;
  } else if (!Is(Token(), "normal") && !Is(Token(), "move")) {
    // The words normal and move are accepted without setting anything; other words are reported.
    InvalidToken();
  }
}

// Colours are scaled by 127 instead of 255 when hardware gamma is on and r_overBrightBits is
// exactly 1, so a component of 0.5 becomes 63 rather than 127. The brackets are read as words of
// their own and their text is not checked.
void ShaderScriptLoader::FogParms() {
  float scale = 255.0f;
  if (vars != nullptr && vars->GetFloat("v_hardwareGamma") != 0.0f && vars->GetFloat("r_overBrightBits") == 1.0f) {
    scale = 127.0f;
  }
  if (!NextParam()) return;  // the opening bracket
  for (int i = 0; i < 3; ++i) {
    if (!NextParam()) return;
    shader->fogColor[i] = ColorByte(Number(Token()) * scale);
  }
  if (!NextParam()) return;  // the closing bracket
  if (!NextParam()) return;
  shader->fogDistance = Number(Token());
  // Reached only once the distance is read, so a short line does not turn fog on. Cull and sort
  // replace earlier settings, and later keywords can replace them again.
  shader->flags |= SHADER_FOG;
  shader->cull = CULL_NONE;
  shader->sort = SORT_BLEND;
}

void ShaderScriptLoader::NoPicMip() { shader->flags |= SHADER_NOPICMIP; }

void ShaderScriptLoader::NoMipMaps() { shader->flags |= SHADER_NOMIPMAPS; }

void ShaderScriptLoader::PolygonOffset() { shader->flags |= SHADER_POLYGONOFFSET; }

void ShaderScriptLoader::Portal() {
  shader->flags |= SHADER_PORTAL;
  shader->sort = SORT_PORTAL;
}

// Names are tried before numbers. The name portal also sets the portal flag, as the portal keyword
// does.
void ShaderScriptLoader::Sort() {
  if (!NextParam()) return;
  if (const NamedValue* named = Find(sortNames, sizeof(sortNames) / sizeof(sortNames[0]), Token())) {
    if (named->value == SORT_PORTAL) shader->flags |= SHADER_PORTAL;
    shader->sort = named->value;
    return;
  }
  const int value = TextToInt(Token());
  if (value <= 0) {
    shader->sort = SORT_OPAQUE;
    InvalidToken();
    return;
  }
  if (value > MAX_SORT) {
    Warn("*** Warning: sort %s is above %d in line %d, using %d\n", Token(), MAX_SORT, Line(), MAX_SORT);
    shader->sort = MAX_SORT;
    return;
  }
  shader->sort = value;
}

// BlendFunc reads this flag, so it affects only the blendfunc lines that come after it.
void ShaderScriptLoader::SurfaceParm() {
  if (!NextParam()) return;
  if (Is(Token(), "nolightmap")) shader->flags |= SHADER_NOLIGHTMAP;
}

// The images a stage held before a new image line replaces them.
void ShaderScriptLoader::ReleaseImages() {
  for (int i = 0; i < layer->numTextures && i < TES_LAYER_MAXTEXTURES; ++i) {
    layers->Release(layer->textures[i]);
    layer->textures[i] = nullptr;
  }
  layer->numTextures = 0;
}

// The texture flags are taken from the layer at this moment, so clamp and mipmap bits must be set
// before the call.
void ShaderScriptLoader::LoadImage(const char* name) {
  ReleaseImages();
  layers->AddTexture(layer, name, static_cast<int>(layer->flags & TEXTURE_FLAGS));
}

void ShaderScriptLoader::Map() {
  if (!NextParam()) return;
  if (!Is(Token(), "$lightmap")) {
    LoadImage(Token());
    return;
  }
  shader->flags |= SHADER_LIGHTMAP;
  // An assignment, not an OR: flags set by earlier lines of the stage are dropped, and those of
  // later lines are added to the lightmap flag.
  layer->flags = LAYER_LIGHTMAP;
  layer->tcGen = TCGEN_LIGHTMAP;
  // No texture is added for the lightmap; the stage is left with an image count of 0.
  ReleaseImages();
  layer->rgbGen.kind = RGBGEN_IDENTITY;
}

void ShaderScriptLoader::ClampMap() {
  // Set before the image loads, because LoadImage passes the layer's flags on.
  layer->flags |= LAYER_CLAMP;
  if (!NextParam()) return;
  LoadImage(Token());
}

// The first word is the frequency and the rest of the line is image names. Images from an earlier
// line are released first, so the new list replaces them.
void ShaderScriptLoader::LoadAnimation(bool clamp) {
  if (!NextParam()) return;
  layer->animFreq = Number(Token());
  if (clamp) layer->flags |= LAYER_CLAMP;
  ReleaseImages();
  while (NextWordOnLine()) {
    // Checked before adding, so the slots stay within the array and the warning names the first
    // image left out.
    if (layer->numTextures >= TES_LAYER_MAXTEXTURES) {
      Warn("*** Warning: more than %d images, skipping %s and the rest of line %d\n", TES_LAYER_MAXTEXTURES, Token(),
           Line());
      SkipLineQuiet();
      return;
    }
    layers->AddTexture(layer, Token(), static_cast<int>(layer->flags & TEXTURE_FLAGS));
  }
}

void ShaderScriptLoader::AnimMap() { LoadAnimation(false); }

void ShaderScriptLoader::ClampAnimMap() { LoadAnimation(true); }

// Works in three steps: set the factors and depth writing, derive the material's draw order from
// the first stage, then choose the colour source for modulating blends. Values set by earlier
// depthwrite or rgbgen lines can be overwritten here, while later ones win.
void ShaderScriptLoader::BlendFunc() {
  if (!NextParam()) return;
  const int one = LookupGLConst("GL_ONE");
  const int zero = LookupGLConst("GL_ZERO");
  const int srcColor = LookupGLConst("GL_SRC_COLOR");
  const int dstColor = LookupGLConst("GL_DST_COLOR");
  if (Is(Token(), "add")) {
    layer->blendSrc = one;
    layer->blendDst = one;
    layer->depthWrite = 0;
  } else if (Is(Token(), "filter")) {
    layer->blendSrc = zero;
    layer->blendDst = srcColor;
    layer->depthWrite = 0;
  } else if (Is(Token(), "blend")) {
    layer->blendSrc = LookupGLConst("GL_SRC_ALPHA");
    layer->blendDst = LookupGLConst("GL_ONE_MINUS_SRC_ALPHA");
    layer->depthWrite = 0;
  } else {
    layer->blendSrc = LookupGLConst(Token());
    if (!NextParam()) return;
    layer->blendDst = LookupGLConst(Token());
    // Explicit factors write depth only for GL_ONE GL_ZERO in the first stage, where the stage
    // simply replaces what is behind it.
    layer->depthWrite = layer->blendSrc == one && layer->blendDst == zero && IsFirstStage() ? 1 : 0;
  }
  const int src = layer->blendSrc;
  const int dst = layer->blendDst;
  // Only a sort still at opaque is changed, so another order set before the stage survives. "add"
  // gives SORT_ADDITIVE, "filter" gives SORT_BLEND, and GL_ONE GL_ZERO stays opaque.
  if (IsFirstStage() && shader->sort == SORT_OPAQUE) {
    if (src == one && dst == one) {
      shader->sort = SORT_ADDITIVE;
    } else if (!(src == one && dst == zero)) {
      shader->sort = SORT_BLEND;
    }
  }
  // These pairs multiply the stage with the framebuffer: the first two give src * dst, the third 2
  // * src * dst.
  if ((src == zero && dst == srcColor) || (src == dstColor && dst == zero) || (src == dstColor && dst == srcColor)) {
    layer->rgbGen.kind = RGBGEN_IDENTITY;
  }
  if ((shader->flags & SHADER_NOLIGHTMAP) != 0 && !IsFirstStage()) layer->rgbGen.kind = RGBGEN_IDENTITY;
}

void ShaderScriptLoader::RgbGen() {
  if (!NextParam()) return;
  if (Is(Token(), "vertex")) {
    shader->flags |= SHADER_VERTEXCOLOR;
    layer->rgbGen.kind = RGBGEN_VERTEX;
  } else if (Is(Token(), "lightingdiffuse")) {
    shader->flags |= SHADER_VERTEXCOLOR;
    layer->rgbGen.kind = RGBGEN_LIGHTINGDIFFUSE;
  } else if (Is(Token(), "oneminusvertex")) {
    shader->flags |= SHADER_VERTEXCOLOR;
    layer->rgbGen.kind = RGBGEN_ONEMINUSVERTEX;
  } else if (Is(Token(), "identity")) {
    layer->rgbGen.kind = RGBGEN_IDENTITY;
  } else if (Is(Token(), "identitylighting")) {
    layer->rgbGen.kind = RGBGEN_IDENTITYLIGHTING;
  } else if (Is(Token(), "wave")) {
    // The numbers fill base, amplitude, phase and frequency in that order. A line that ends early
    // leaves the remaining ones unchanged and gives no warning for them.
    layer->rgbGen.kind = RGBGEN_WAVE;
    WaveForm& wave = layer->rgbGen.wave;
    wave.func = ParseWaveFunc();
    float* const values[] = {&wave.base, &wave.amplitude, &wave.phase, &wave.frequency};
    for (float* value : values) {
      if (!NextWordOnLine()) return;
      *value = Number(Token());
    }
  } else {
    InvalidToken();
  }
}

void ShaderScriptLoader::TcGen() {
  if (!NextParam()) return;
  if (Is(Token(), "environment")) {
    layer->tcGen = TCGEN_ENVIRONMENT;
    layer->flags |= LAYER_ENVIRONMENT;
    // Marks the whole material with the deform flag but leaves deform.kind alone.
    shader->flags |= SHADER_DEFORM;
  } else if (Is(Token(), "base")) {
    layer->tcGen = TCGEN_BASE;
  } else if (Is(Token(), "lightmap")) {
    layer->tcGen = TCGEN_LIGHTMAP;
  } else if (Is(Token(), "vector")) {
    // The vector form is accepted, but its values are skipped and tcGen keeps its value.
    SkipLineQuiet();
  } else {
    InvalidToken();
  }
}

void ShaderScriptLoader::TcMod() {
  if (!NextParam()) return;
  layer->flags |= LAYER_TCMOD;
  shader->flags |= SHADER_TCMOD;
  const TcModKind* kind = nullptr;
  for (const TcModKind& candidate : tcModKinds) {
    if (Is(Token(), candidate.name)) kind = &candidate;
  }
  if (kind == nullptr) {
    InvalidToken();
    SkipLineQuiet();
    return;
  }
  // The struct keyword is needed because inside this class the plain name TcMod means the member
  // function.
  struct TcMod* mod = new struct TcMod();
  mod->type = kind->type;
  mod->numParams = kind->numParams;
  // Linked before its numbers are read, so on a short line the layer still holds the modifier and
  // no early return loses it.
  Append(layer, mod);
  int first = 0;
  // In "stretch sin 1 0.2 0 0.5" the function goes to params[0] and the numbers to params[1] to
  // params[4].
  if (kind->type == TCMOD_STRETCH) {
    mod->params[0] = ParseWaveFunc();
    if (!ParamFound()) return;
    first = 1;
  }
  for (int i = first; i < kind->numParams; ++i) {
    if (!NextParam()) return;
    mod->params[i] = Number(Token());
  }
  SkipLineQuiet();
}

void ShaderScriptLoader::DepthFunc() {
  if (!NextParam()) return;
  if (Is(Token(), "lequal")) {
    layer->depthFunc = LookupGLConst("GL_LEQUAL");
  } else if (Is(Token(), "equal")) {
    layer->depthFunc = LookupGLConst("GL_EQUAL");
  } else {
    InvalidToken();
  }
}

void ShaderScriptLoader::DepthWrite() { layer->depthWrite = 1; }

void ShaderScriptLoader::Detail() { layer->flags |= LAYER_DETAIL; }

// The reference is on a scale of 0 to 1, so the keywords' 128 becomes 0.5.
void ShaderScriptLoader::AlphaFunc() {
  if (!NextParam()) return;
  if (Is(Token(), "gt0")) {
    layer->alphaFunc = LookupGLConst("GL_GREATER");
    layer->alphaRef = 0.0f;
  } else if (Is(Token(), "lt128")) {
    layer->alphaFunc = LookupGLConst("GL_LESS");
    layer->alphaRef = 0.5f;
  } else if (Is(Token(), "ge128")) {
    layer->alphaFunc = LookupGLConst("GL_GEQUAL");
    layer->alphaRef = 0.5f;
  } else {
    InvalidToken();
    return;
  }
  // A depthwrite line has to follow alphafunc to keep depth writing on, since this clears it.
  layer->depthWrite = 0;
}

// Has the effect of depthwrite, but the keyword is still reported as undocumented.
void ShaderScriptLoader::DepthMask() {
  Undocumented();
  layer->depthWrite = 1;
}
