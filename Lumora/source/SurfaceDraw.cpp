/*
 * Collects surfaces of one shader into a single index batch and draws it once for each layer, or
 * once for two neighbouring layers that fit on two texture units. SetShader picks the vertex
 * format and decides whether to skip, DrawSurface appends vertices to vman and indices to
 * batchIndexes, and Flush passes the batch to StageDrawer. OpenGL calls are left out when a cached
 * field already holds the wanted value, so the fields must change together with the driver's
 * state. A batch has one shader and one lightmap, hence the flush before either changes.
 */
#include "Lumora/source/SurfaceDraw.h"

#include <cmath>

#include "Common/MathUtil.h"
#include "Common/Shader.h"
#include "Common/Surface.h"
#include "Common/TesITimer.h"
#include "Common/TesIVarSystem.h"
#include "Lumora/source/Driver.h"
#include "Lumora/source/Lumora.h"
#include "Lumora/source/RenderReport.h"
#include "Lumora/source/RenderVariables.h"
#include "Lumora/source/GLBinding.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

bool IsPair(const Layer* layer, GLenum src, GLenum dst)
{
  return layer->blendSrc == static_cast<int32_t>(src) && layer->blendDst == static_cast<int32_t>(dst);
}

int LayerCount(const Shader* shader)
{
  // Clamped to the size of the layers array, since the count indexes it.
  int n = shader->numLayers;
  return n < 0 ? 0 : n > TES_SHADER_MAXLAYERS ? TES_SHADER_MAXLAYERS : n;
}

int FormatOf(uint32_t shaderFlags)
{
  bool lightmap = (shaderFlags & SHADER_LIGHTMAP) != 0;
  bool color = (shaderFlags & SHADER_VERTEXCOLOR) != 0;
  if (lightmap) return color ? VERTEX_FORMAT_COLOR_ST_LIGHTMAP : VERTEX_FORMAT_ST_LIGHTMAP;
  return color ? VERTEX_FORMAT_COLOR_ST : VERTEX_FORMAT_ST;
}

WaveForm StretchWave(const TcMod* mod)
{
  WaveForm wave;
  // The wave's kind travels as a float like the other parameters; EvaluateWave turns it into an
  // integer.
  wave.func = mod->params[0];
  wave.base = mod->params[1];
  wave.amplitude = mod->params[2];
  wave.phase = mod->params[3];
  wave.frequency = mod->params[4];
  return wave;
}

float Fraction(double value)
{
  // Rounding down makes -0.25 give 0.75, so scrolling backwards stays continuous. Subtracting in
  // double before narrowing keeps the fraction fine when the time is large.
  return static_cast<float>(value - std::floor(value));
}

// The drawing of one batch: the stages of the current shader over the queued indices.
class StageDrawer {
 public:
  // The time is read once, so the waves, scrolls and animations of a batch all see the same
  // moment.
  explicit StageDrawer(Lumora& r) : r(r), time(renderImport.timer->GetTime()) {}

  void DrawStages()
  {
    // Positions are the same for every layer, so this pointer is set once, ahead of the loop.
    r.vman.VertexPointer(r.staticSurface);
    ReportGLErrors();
    int count = LayerCount(r.shader);
    for (r.stage = 0; r.stage < count; ++r.stage) {
      const Layer* layer = r.shader->layers[r.stage];
      if (layer == nullptr) continue;
      // Unit 0 takes this layer's coordinates and colour whether or not it is merged, so both are
      // set before that choice.
      TexCoords(layer, 0);
      ReportGLErrors();
      Color(layer);
      ReportGLErrors();
      // Merge draws this layer with the next one and advances r.stage itself. Of three layers
      // whose first two merge, the passes are 0 with 1, then 2 alone. The count test keeps the
      // next layer's index in range.
      if (r.driver->hasMultitexture && r.stage + 1 < count && Merge(count)) continue;
      if (r.secondUnitOn) LeaveSecondUnit();
      BindTexture(layer, 0);
      Blend(layer);
      Alpha(layer);
      Depth(layer);
      DrawBatch();
    }
  }

 private:
  void TexCoords(const Layer* layer, int unit)
  {
    // Unit 0 is bit 1 and unit 1 is bit 2, in both texGenOn and texMatrixSet.
    int bit = 1 << unit;
    if (layer->tcGen == TCGEN_ENVIRONMENT) {
      if ((r.texGenOn & bit) == 0) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        r.texGenOn |= bit;
      }
      glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, static_cast<GLfloat>(GL_REFLECTION_MAP));
      glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, static_cast<GLfloat>(GL_REFLECTION_MAP));
    } else {
      if (r.texGenOn & bit) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        r.texGenOn &= ~bit;
      }
      if (layer->tcGen == TCGEN_LIGHTMAP)
        r.vman.LightmapCoordPointer(r.staticSurface);
      else
        r.vman.TexCoordPointer(r.staticSurface);
    }
    TexMatrix(layer, bit);
  }

  // The matrix mode is GL_TEXTURE, so this is the active unit's texture matrix.
  void TexMatrix(const Layer* layer, int bit)
  {
    if (layer->tcMods == nullptr) {
      // The identity is loaded only if an earlier layer left another matrix on this unit.
      if (r.texMatrixSet & bit) {
        glLoadIdentity();
        r.texMatrixSet &= ~bit;
      }
      return;
    }
    r.texMatrixSet |= bit;
    glLoadIdentity();
    for (const TcMod* mod = layer->tcMods; mod != nullptr; mod = mod->next) {
      // Moving by 0.5 before and -0.5 after makes each change turn or scale about the middle of
      // the texture. With a scale of 2, coordinate 0.5 stays 0.5 and 1.0 becomes 1.5. OpenGL
      // multiplies on the right, so the last entry of the list acts on the coordinates first.
      glTranslatef(0.5f, 0.5f, 0.0f);
      switch (mod->type) {
        case TCMOD_ROTATE:
          glRotatef(static_cast<float>(time * mod->params[0]), 0.0f, 0.0f, 1.0f);
          break;
        case TCMOD_SCALE:
          glScalef(mod->params[0], mod->params[1], 1.0f);
          break;
        case TCMOD_SCROLL:
          // Whole repeats are dropped, which leaves a repeating texture unchanged: speed 1 at time
          // 10.25 moves it by 0.25.
          glTranslatef(Fraction(time * mod->params[0]), Fraction(time * mod->params[1]), 0.0f);
          break;
        case TCMOD_STRETCH: {
          WaveForm wave = StretchWave(mod);
          float v = EvaluateWave(&wave, time);
          // Coordinates are divided by the wave, so a value of 2 spreads half the texture over the
          // surface and the image looks twice as large.
          glScalef(1.0f / v, 1.0f / v, 1.0f);
          break;
        }
        default:
          break;
      }
      glTranslatef(-0.5f, -0.5f, 0.0f);
    }
  }

  void Color(const Layer* layer)
  {
    switch (layer->rgbGen.kind) {
      case RGBGEN_IDENTITYLIGHTING: {
        TesIVarSystem* vars = renderImport.vars;
        // Half brightness applies only when hardware gamma is on and r_overBrightBits is exactly
        // 1.
        float v = vars->GetFloat("v_hardwareGamma") != 0.0f && vars->GetFloat("r_overBrightBits") == 1.0f ? 0.5f : 1.0f;
        SetColor(v);
        break;
      }
      case RGBGEN_IDENTITY:
        SetColor(1.0f);
        break;
      case RGBGEN_WAVE: {
        float v = EvaluateWave(&layer->rgbGen.wave, time);
        // A wave of base 0.5 and amplitude 1 runs from -0.5 to 1.5, so it is held to the range of
        // a colour.
        v = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
        SetColor(v);
        break;
      }
      case RGBGEN_VERTEX:
        if (!r.colorArrayOn) glEnableClientState(GL_COLOR_ARRAY);
        r.colorArrayOn = 1;
        ColorArray();
        break;
      default:
        // The colour state stays; an enabled colour array must read this batch's colours, and
        // a batch without colours leaves it off (after the default state it points nowhere).
        if (VertexMan::HasColor(r.vman.ArrayFormat(r.staticSurface))) {
          if (r.colorArrayOn) ColorArray();
        } else {
          ColorArrayOff();
        }
        break;
    }
  }

  // A constant colour: the array off, the colour set when it differs.
  void SetColor(float v)
  {
    // An enabled array would override the constant colour, so it goes off before the early return
    // below.
    ColorArrayOff();
    if (r.colorKnown && r.curColor[0] == v && r.curColor[1] == v && r.curColor[2] == v) return;
    glColor3f(v, v, v);
    r.curColor[0] = r.curColor[1] = r.curColor[2] = v;
    r.colorKnown = 1;
  }

  void ColorArrayOff()
  {
    if (r.colorArrayOn) glDisableClientState(GL_COLOR_ARRAY);
    r.colorArrayOn = 0;
  }

  // The enabled colour array pointed at this batch's colours; a batch without colours turns it
  // off and draws white instead.
  void ColorArray()
  {
    int format = r.vman.ArrayFormat(r.staticSurface);
    r.vman.ColorPointer(r.staticSurface);
    if (!VertexMan::HasColor(format) && format <= VERTEX_FORMAT_COLOR_ST_LIGHTMAP) {
      r.colorArrayOn = 0;
      r.curColor[0] = r.curColor[1] = r.curColor[2] = 1.0f;
      r.colorKnown = 1;
    }
  }

  bool Merge(int count)
  {
    const Layer* a = r.shader->layers[r.stage];
    const Layer* b = r.shader->layers[r.stage + 1];
    // Up to the mode test nothing has been changed, so on false the caller can still draw the
    // layer alone.
    if (b == nullptr) return false;
    GLenum mode = MergeMode(a, b, r.driver->hasTexEnvAdd != 0);
    if (mode == 0) return false;
    BindTexture(a, 0);
    Blend(a);
    Alpha(a);
    Depth(a);
    // Counts the second layer as drawn, so the loop in DrawStages continues after it.
    r.stage += 1;
    // Both selectors are needed: enables, bindings and matrices follow the active unit, while
    // array calls follow the client's.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    if (!r.secondUnitOn) {
      glEnable(GL_TEXTURE_2D);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    r.secondUnitOn = 1;
    TexCoords(b, 1);
    ReportGLErrors();
    // curTexEnv follows the second unit here; the first keeps the GL_MODULATE that SetDefaultState
    // gave it.
    if (static_cast<int32_t>(mode) != r.curTexEnv) {
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
      r.curTexEnv = mode;
    }
    BindTexture(b, 1);
    DrawBatch();
    // The rest of the drawing assumes unit 0 is selected.
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    ReportGLErrors();
    return true;
  }

  // Before a draw of one unit the second is left without texture, coordinate array or
  // generation, so that draw reads none of its arrays; merged draws in a row keep it on.
  void LeaveSecondUnit()
  {
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (r.texGenOn & 2) {
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      r.texGenOn &= ~2;
    }
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
    r.secondUnitOn = 0;
  }

  // Binds on whichever unit is active, so the caller selects the one it names in unit. A layer
  // without a texture binds name 0.
  void BindTexture(const Layer* layer, int unit)
  {
    int32_t name = 0;
    if (layer->flags & LAYER_LIGHTMAP) {
      name = r.lightmapTexture;
    } else if (layer->numTextures > 0) {
      const TexDesc* tex = layer->textures[AnimationFrame(layer, time)];
      name = tex != nullptr ? tex->glName : 0;
    }
    if (name != r.boundTexture[unit]) {
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name));
      r.boundTexture[unit] = name;
    }
    ReportGLErrors();
  }

  void Blend(const Layer* layer)
  {
    if (layer->blendSrc != r.curBlendSrc || layer->blendDst != r.curBlendDst) {
      // One times the source plus zero times the target is plain replacement, so blending is
      // switched off. The cached pair thus also tells whether blending is on, and the enable below
      // is sent only when leaving this pair.
      if (IsPair(layer, GL_ONE, GL_ZERO)) {
        glDisable(GL_BLEND);
      } else {
        if (r.curBlendSrc == GL_ONE && r.curBlendDst == GL_ZERO) glEnable(GL_BLEND);
        glBlendFunc(layer->blendSrc, layer->blendDst);
      }
      r.curBlendSrc = layer->blendSrc;
      r.curBlendDst = layer->blendDst;
    }
    ReportGLErrors();
  }

  void Alpha(const Layer* layer)
  {
    if (layer->alphaFunc != r.curAlphaFunc) {
      // GL_ALWAYS passes every fragment, so the test can be off.
      if (layer->alphaFunc == GL_ALWAYS) {
        glDisable(GL_ALPHA_TEST);
      } else {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(layer->alphaFunc, layer->alphaRef);
      }
      r.curAlphaFunc = layer->alphaFunc;
    }
    ReportGLErrors();
  }

  void Depth(const Layer* layer)
  {
    // The offset belongs to the whole shader, not to the layer. GL_POLYGON_OFFSET_FILL stays
    // enabled, and an amount of 0 stands for no offset.
    float offset = (r.shader->surfaceFlags & SURFFLAG_POLYOFFSET) ? 1.0f : 0.0f;
    if (offset != r.curPolygonOffset) {
      glPolygonOffset(offset, offset);
      r.curPolygonOffset = offset;
    }
    if (layer->depthFunc != r.curDepthFunc) {
      glDepthFunc(layer->depthFunc);
      r.curDepthFunc = layer->depthFunc;
    }
    if (layer->depthWrite != r.curDepthMask) {
      glDepthMask(layer->depthWrite ? GL_TRUE : GL_FALSE);
      r.curDepthMask = layer->depthWrite;
    }
    ReportGLErrors();
  }

  void DrawBatch()
  {
    glDrawElements(GL_TRIANGLES, r.numBatchIndexes, GL_UNSIGNED_INT, r.batchIndexes);
    r.frameIndexes += r.numBatchIndexes;
    // A draw that reads the colour array leaves the current colour undefined.
    if (r.colorArrayOn) r.colorKnown = 0;
    ReportGLErrors();
  }

  Lumora& r;
  double time;
};

}  // namespace

float EvaluateWave(const WaveForm* wave, double time)
{
  float t = static_cast<float>(time * wave->frequency + wave->phase);
  // The position within the current period, from 0 up to 1, for negative times as well.
  float f = t - std::floor(t);
  float value = 0.0f;
  switch (FloatToInt(wave->func)) {
    case WAVE_SIN:
      value = std::sin(2.0f * kPi * f);
      break;
    case WAVE_TRIANGLE:
      // Rises from -1 at f = 0 through 0 at 0.25 to 1 at 0.5, then falls back through 0 at 0.75.
      value = f < 0.5f ? 4.0f * f - 1.0f : 3.0f - 4.0f * f;
      break;
    case WAVE_SQUARE:
      value = f < 0.5f ? 1.0f : -1.0f;
      break;
    case WAVE_SAWTOOTH:
      value = f;
      break;
    case WAVE_INVERSESAWTOOTH:
      value = 1.0f - f;
      break;
    // An unknown kind leaves value at 0, so the result is the base alone.
    default:
      break;
  }
  return value * wave->amplitude + wave->base;
}

// frame = nearest(time * animFreq - 0.5) with ties to even, as a non-negative modulo, so that
// a negative frequency still names one of the layer's textures.
int AnimationFrame(const Layer* layer, double time)
{
  int count = layer->numTextures > TES_LAYER_MAXTEXTURES ? TES_LAYER_MAXTEXTURES : layer->numTextures;
  if (count <= 1) return 0;
  float product = static_cast<float>(time) * layer->animFreq;
  // With 4 textures and frequency 2, time 1.7 gives 3.4 - 0.5 = 2.9 and so frame 3. With frequency
  // -2, time 1.2 gives -2.9, rounded to -3, and adding 4 makes it frame 1.
  int frame = FloatToInt(product - 0.5f) % count;
  return frame < 0 ? frame + count : frame;
}

GLenum MergeMode(const Layer* a, const Layer* b, bool hasTexEnvAdd)
{
  GLenum mode = 0;
  // The first layer replaces the target and the second multiplies it, in either way of writing
  // that, which equals multiplying both textures in one pass.
  if (IsPair(a, GL_ONE, GL_ZERO) && (IsPair(b, GL_DST_COLOR, GL_ZERO) || IsPair(b, GL_ZERO, GL_SRC_COLOR)))
    mode = GL_MODULATE;
  // Adding two layers in turn equals adding their sum once. The second must have identity colour,
  // because a merged pass sets only the first layer's. A result of 0 means the two can't be
  // merged.
  if (hasTexEnvAdd && (IsPair(a, GL_ONE, GL_ZERO) || IsPair(a, GL_ONE, GL_ONE)) && IsPair(b, GL_ONE, GL_ONE) &&
      b->rgbGen.kind == RGBGEN_IDENTITY)
    mode = GL_ADD;
  return mode;
}

void Lumora::SetDefaultState()
{
  skip = 0;
  lightmapTexture = 0;
  stage = 0;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnable(GL_TEXTURE_2D);
  // No texture has the name -1, so the first bind on each unit always reaches the driver.
  boundTexture[0] = -1;
  if (driver->hasMultitexture) {
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glClientActiveTextureARB(GL_TEXTURE0_ARB);
  }
  boundTexture[1] = -1;
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  // This is a real state, not a mark for unknown: Flush takes a negative cull to mean GL_FRONT, as
  // set just above.
  curCull = -1;
  glShadeModel(GL_SMOOTH);
  glEnableClientState(GL_COLOR_ARRAY);
  colorArrayOn = 1;
  colorKnown = 0;
  // Depth wants only 0 or 1, so -1 forces the first glPolygonOffset call.
  curPolygonOffset = -1.0f;
  secondUnitOn = 0;
  if (rvar::gl_dither.intValue != 0)
    glEnable(GL_DITHER);
  else
    glDisable(GL_DITHER);
  glDisable(GL_BLEND);
  curBlendSrc = GL_ONE;
  curBlendDst = GL_ZERO;
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  curTexEnv = GL_MODULATE;
  glDisable(GL_ALPHA_TEST);
  glAlphaFunc(GL_ALWAYS, 1.0f);
  curAlphaFunc = GL_ALWAYS;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  curDepthFunc = GL_LEQUAL;
  curDepthMask = 1;
  glEnable(GL_SCISSOR_TEST);
  glEnable(GL_POLYGON_OFFSET_FILL);
  if (rvar::r_grid.intValue != 0) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDisable(GL_TEXTURE_2D);
  } else {
    glPolygonMode(GL_FRONT, GL_FILL);
  }
  int quality = rvar::r_quality.intValue;
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, quality == 0 ? GL_FASTEST : quality == 1 ? GL_DONT_CARE : GL_NICEST);
  glReadBuffer(GL_BACK);
  glDrawBuffer(GL_BACK);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  // Images, mipmap levels and read-backs are tight rows.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  texMatrixSet = 0;
  texGenOn = 0;
}

void Lumora::SetShader(Shader* newShader, int lightmap, int keep)
{
  // The queued indices belong to the old shader and lightmap, so they are drawn before either
  // field changes.
  if (pending) Flush();
  shader = newShader;
  lightmapTexture = lightmap;
  keepEmpty = keep != 0;
  if (newShader == nullptr) {
    skip = 1;
    return;
  }
  int32_t surfaceFlags = newShader->surfaceFlags;
  // The no-draw flag doesn't count for a sky shader. A shader without layers is skipped unless the
  // caller asked to keep it or it has fog.
  skip = (surfaceFlags & SURFFLAG_SKIP) || ((surfaceFlags & SURFFLAG_NODRAW) && !(surfaceFlags & SURFFLAG_SKY)) ||
         (newShader->numLayers == 0 && !keepEmpty && !(newShader->flags & SHADER_FOG));
  vertexFormat = FormatOf(newShader->flags);
}

void Lumora::DrawSurface(Surface* surface)
{
  if (skip || shader == nullptr) return;
  int numIndexes = surface->numIndexes;
  if (numIndexes > LUMORA_MAX_BATCH_INDEXES) {
    ReportDiagnostic("### too many elems.");
    return;
  }
  if (numIndexes <= 0 || surface->numVerts <= 0) return;
  // Triangles count once per layer: 36 indices under two layers add 24.
  stats.polys += numIndexes / 3 * shader->numLayers;
  stats.elems += numIndexes;
  stats.vertexes += surface->numVerts;
  // With 16000 indices queued, 400 more would pass the array's 16384, so the batch is drawn first
  // and the copy below starts at its beginning.
  if (numBatchIndexes + numIndexes >= LUMORA_MAX_BATCH_INDEXES) {
    ReportDiagnostic("### flushing: (out of bounds)\n");
    Flush();
  }
  int base = vman.AddSurface(surface, vertexFormat);
  if (base == -1) {
    // Drawing the queue may free vertex room, so the surface gets one more try before it is given
    // up.
    Flush();
    base = vman.AddSurface(surface, vertexFormat);
    if (base == -1) {
      ReportDiagnostic("### too large surface.");
      return;
    }
  }
  uint32_t* out = batchIndexes + numBatchIndexes;
  const int32_t* in = surface->indexes;
  const uint32_t offset = static_cast<uint32_t>(base);
  // A surface's indices count from its own first vertex. With base 100, index 3 becomes 103.
  for (int i = 0; i < numIndexes; ++i) out[i] = static_cast<uint32_t>(in[i]) + offset;
  numBatchIndexes += numIndexes;
  pending = 1;
  // Set after any Flush above, since Flush puts it back to -1.
  staticSurface = surface->staticId;
}

void Lumora::AddStaticSurface(Surface* surface, int)
{
  // The vertices are stored in the current shader's format, or in the last one chosen when no
  // shader is set.
  int format = shader != nullptr ? FormatOf(shader->flags) : vertexFormat;
  vman.AddStaticSurface(surface, format);
}

// A pending batch is drawn first: its vertices may be the ones being forgotten.
void Lumora::ClearStaticSurfaces()
{
  if (pending) Flush();
  vman.ClearStatic();
}

// A driver that draws in software starts on what it has been given only when it is flushed,
// and at the swap the whole frame is still to draw. Flushed after each quarter of the indices
// the frame before drew, it draws the first ones while the rest are handed over. A flush has a
// cost of its own, so a frame of little drawing (a quarter under 8,192 indices) is not split.
void Lumora::HandOverEarly()
{
  constexpr int kParts = 4;
  constexpr int kSmallestPart = 8192;
  const int part = lastFrameIndexes / kParts;
  // After a frame of 40,000 indices a part is 10,000, so flushes come near 10,000, 20,000 and
  // 30,000. From 40,000 on nothing more is flushed early. Splitting starts at a previous frame of
  // 32,768.
  if (part < kSmallestPart || frameIndexes - handedOver < part || frameIndexes >= lastFrameIndexes) return;
  glFlush();
  handedOver = frameIndexes;
}

void Lumora::Flush()
{
  // The queue is emptied on this path too, or the same indices would turn up in the next batch.
  if (numBatchIndexes == 0 || skip || shader == nullptr) {
    pending = 0;
    numBatchIndexes = 0;
    staticSurface = -1;
    ReportDiagnostic("### shouldn't happen!\n");
    return;
  }
  pending = 2;
  vman.Flush();
  ReportGLErrors();
  if (shader->cull != curCull) {
    if (shader->cull != 0) {
      glEnable(GL_CULL_FACE);
      glCullFace(shader->cull < 0 ? GL_FRONT : GL_BACK);
    } else {
      glDisable(GL_CULL_FACE);
    }
    curCull = shader->cull;
  }
  StageDrawer(*this).DrawStages();
  ReportGLErrors();
  // Follows the drawing, which has just added this batch to frameIndexes.
  HandOverEarly();
  // Comes behind the draws that read this batch's vertices, because a fence reports on the
  // commands issued before it.
  vman.Fence();
  pending = 0;
  numBatchIndexes = 0;
  staticSurface = -1;
}
