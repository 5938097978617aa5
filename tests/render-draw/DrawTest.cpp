/*
 * Drives the renderer through whole draws and checks the OpenGL calls and state that result, with
 * some direct checks of the functions that merge blend modes, pick animation frames and evaluate
 * waves. A typical test builds a material, draws a quad through the fixture and reads the
 * recording: the call stream shows what was sent, the draw list shows the state each draw saw. The
 * renderer's cached state lasts from one draw to the next within a test, so the order of draws and
 * of table rows often matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "Lumora/source/SurfaceDraw.h"
#include "tests/render-draw/DrawFixture.h"

namespace {

using DrawTest = LumoraFixture;

TEST_F(DrawTest, ShadersThatDrawNothingAreSkipped)
{
  struct Row {
    const char* name;
    int32_t surfaceFlags;
    uint32_t flags;
    int layers;
    int keepEmpty;
    bool drawn;
    int draws;
  };
  // Drawn here means queued and flushed, not that OpenGL was called. A shader without layers that
  // is kept, by the argument or by its fog flag, still counts six elements and moves the vertex
  // slot on, yet makes no draw call.
  const Row rows[] = {
      {"plain", 0, 0, 1, 0, true, 1},
      {"skip", SURFFLAG_SKIP, 0, 1, 0, false, 0},
      {"nodraw", SURFFLAG_NODRAW, 0, 1, 0, false, 0},
      {"nodraw sky", SURFFLAG_NODRAW | SURFFLAG_SKY, 0, 1, 0, true, 1},
      {"no layers", 0, 0, 0, 0, false, 0},
      {"no layers kept", 0, 0, 0, 1, true, 0},
      {"no layers fog", 0, SHADER_FOG, 0, 0, true, 0},
  };
  for (const Row& row : rows) {
    Material m(row.layers, row.surfaceFlags, row.flags);
    Quad quad;
    int slot = r->vman.CurrentSlot();
    r->stats = RenderStats();
    gl.draws.clear();
    r->SetShader(&m.shader, 0, row.keepEmpty);
    r->DrawSurface(&quad.surface);
    r->SetShader(nullptr, 0, 0);
    EXPECT_EQ(row.drawn ? 6 : 0, r->stats.elems) << row.name;
    EXPECT_EQ(row.drawn, r->vman.CurrentSlot() != slot) << row.name << ": the batch was flushed";
    EXPECT_EQ(row.draws, static_cast<int>(gl.draws.size())) << row.name;
  }
  Quad quad;
  r->DrawSurface(&quad.surface);
  EXPECT_EQ(0, r->pending) << "a null shader queues nothing";
}

TEST_F(DrawTest, DrawingAfterTheFrameWithoutAShaderQueuesNothing)
{
  Material m(1);
  Quad quad;
  r->BeginFrame();
  r->SetShader(&m.shader, 0, 0);
  r->DrawSurface(&quad.surface);
  // The test sets no null shader, so both the flush and the loss of the current shader have to
  // come from ending the frame.
  r->EndFrame();
  EXPECT_EQ(1u, gl.draws.size()) << "the frame's end drew its batch";
  r->DrawSurface(&quad.surface);
  EXPECT_EQ(0, r->pending) << "the last frame's shader is not current any more";
}

TEST_F(DrawTest, CountersAddEveryQueuedSurface)
{
  Material m(3);
  Quad a, b;
  DrawWith(&m.shader, {&a.surface, &b.surface});
  EXPECT_EQ(12, r->stats.polys) << "two triangles times three layers, twice";
  // Elements and vertices count once per surface, however many layers are drawn: 6 + 6 and 4 + 4.
  EXPECT_EQ(12, r->stats.elems);
  EXPECT_EQ(8, r->stats.vertexes);
  ASSERT_EQ(3u, gl.draws.size()) << "both surfaces share one batch: one draw per layer";
  EXPECT_EQ(12, gl.draws[0].count);
}

TEST_F(DrawTest, IndicesAreRebasedOnEachSurfacesFirstVertex)
{
  Material m(1);
  Quad a, b;
  r->SetShader(&m.shader, 0, 0);
  r->DrawSurface(&a.surface);
  r->DrawSurface(&b.surface);
  // The queue is copied before the null shader flushes it. Four vertices lie ahead of the second
  // quad, so its indices 0, 1, 2 become 4, 5, 6.
  std::vector<uint32_t> queued(r->batchIndexes, r->batchIndexes + r->numBatchIndexes);
  std::vector<uint32_t> expected = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
  EXPECT_EQ(expected, queued);
  r->SetShader(nullptr, 0, 0);
}

TEST_F(DrawTest, FullBatchIsDrawnBeforeTheNextSurface)
{
  Material m(1);
  // A batch holds 16384 indices. Two quads of 10000 do not fit together, so the first is drawn
  // alone and the second starts a new batch; 16384 just fits, and 16385 fits no batch and is
  // dropped with a message.
  Quad big1(10000), big2(10000), tooBig(16385), exact(16384);
  DrawWith(&m.shader, {&big1.surface, &big2.surface});
  EXPECT_TRUE(import.out.Printed("### flushing: (out of bounds)\n"));
  ASSERT_EQ(2u, gl.draws.size());
  EXPECT_EQ(10000, gl.draws[0].count);
  EXPECT_EQ(10000, gl.draws[1].count);

  gl.draws.clear();
  DrawWith(&m.shader, {&tooBig.surface});
  EXPECT_TRUE(import.out.Printed("### too many elems."));
  EXPECT_TRUE(gl.draws.empty());

  DrawWith(&m.shader, {&exact.surface});
  ASSERT_EQ(1u, gl.draws.size());
  EXPECT_EQ(16384, gl.draws[0].count);
}

TEST_F(DrawTest, SurfaceTooLargeForTheStagingBufferIsDropped)
{
  Material m(1);
  std::vector<Vertex> verts(4000);
  std::vector<int32_t> indexes = {0, 1, 2};
  Surface big;
  big.verts = verts.data();
  big.numVerts = 4000;
  big.indexes = indexes.data();
  // Three indices keep the element limit out of play, so the drop comes from the 4000 vertices.
  big.numIndexes = 3;
  DrawWith(&m.shader, {&big});
  EXPECT_TRUE(import.out.Printed("### too large surface."));
  EXPECT_TRUE(gl.draws.empty());
}

TEST_F(DrawTest, CullModeChangesOnlyWhenTheShaderDiffers)
{
  struct Row {
    int cull;
    std::vector<std::string> calls;
  };
  // Each row starts from the state the row before it left, so the order matters. A repeated value
  // expects no call, while the change from 1 to -1 sends the enable again together with the other
  // face.
  const Row rows[] = {
      {1, {"glEnable(2884)", "glCullFace(1029)"}},
      {1, {}},
      {-1, {"glEnable(2884)", "glCullFace(1028)"}},
      {0, {"glDisable(2884)"}},
      {0, {}},
  };
  for (const Row& row : rows) {
    Material m(1);
    m.shader.cull = row.cull;
    Quad quad;
    gl.ClearCalls();
    DrawWith(&m.shader, {&quad.surface});
    // Other capabilities use the same enable calls, so only those for 2884, face culling, are kept
    // beside glCullFace.
    std::vector<std::string> culling;
    for (const std::string& call : gl.Stream({"glEnable", "glDisable", "glCullFace"}))
      if (call.find("(2884)") != std::string::npos || call.rfind("glCullFace", 0) == 0) culling.push_back(call);
    EXPECT_EQ(row.calls, culling) << "cull " << row.cull;
  }
}

TEST_F(DrawTest, BlendAlphaAndDepthFollowTheirCaches)
{
  struct Row {
    int32_t src, dst, alphaFunc, depthFunc, depthWrite;
    std::vector<std::string> calls;
  };
  // Each row lists only what differs from the row before; the first equals the default state and
  // expects nothing. The third changes the blend factors without enabling blending again. The last
  // turns blending and the alpha test off without sending new factors or a new function, because
  // GL_ONE, GL_ZERO and GL_ALWAYS have the same effect as having them disabled.
  const Row rows[] = {
      {GL_ONE, GL_ZERO, GL_ALWAYS, GL_LEQUAL, 1, {}},
      {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ALWAYS, GL_LEQUAL, 0,
       {"glEnable(3042)", "glBlendFunc(770,771)", "glDepthMask(0)"}},
      {GL_ONE, GL_ONE, GL_GREATER, GL_LEQUAL, 0, {"glBlendFunc(1,1)", "glEnable(3008)", "glAlphaFunc(516,0)"}},
      {GL_ONE, GL_ONE, GL_GREATER, GL_EQUAL, 0, {"glDepthFunc(514)"}},
      {GL_ONE, GL_ZERO, GL_ALWAYS, GL_LEQUAL, 1,
       {"glDisable(3042)", "glDisable(3008)", "glDepthFunc(515)", "glDepthMask(1)"}},
  };
  for (const Row& row : rows) {
    Material m(1);
    m[0].blendSrc = row.src;
    m[0].blendDst = row.dst;
    m[0].alphaFunc = row.alphaFunc;
    m[0].alphaRef = 0.0f;
    m[0].depthFunc = row.depthFunc;
    m[0].depthWrite = row.depthWrite;
    Quad quad;
    gl.ClearCalls();
    DrawWith(&m.shader, {&quad.surface});
    // Culling shares glEnable and glDisable with the states under test, so its calls are left out.
    std::vector<std::string> state;
    for (const std::string& call :
         gl.Stream({"glEnable", "glDisable", "glBlendFunc", "glAlphaFunc", "glDepthFunc", "glDepthMask"}))
      if (call.find("(2884)") == std::string::npos) state.push_back(call);
    EXPECT_EQ(row.calls, state) << row.src << "," << row.dst;
  }
}

TEST_F(DrawTest, PolygonOffsetFollowsEachShader)
{
  Material offset(1, SURFFLAG_POLYOFFSET), plain(1);
  Quad quad;
  DrawWith(&offset.shader, {&quad.surface});
  DrawWith(&plain.shader, {&quad.surface});
  // The default state leaves polygon offset for fills enabled, so a plain shader has to set the
  // values back to zero or it would inherit the offset.
  EXPECT_EQ((std::vector<std::string>{"glPolygonOffset(1,1)", "glPolygonOffset(0,0)"}),
            gl.Stream({"glPolygonOffset"}));
}

TEST_F(DrawTest, UnchangedStateReachesOpenGLOnce)
{
  Material first(2), again(1);
  first.SetTextures(0, {5});
  first.SetTextures(1, {6});
  again.SetTextures(0, {6});
  // The last stage of the first material leaves exactly what the second one needs: texture 6 and
  // the same blend, alpha, depth and cull settings. Its source-alpha blend cannot share a pass
  // with the stage before it, so the two stages draw one after the other.
  for (Material* m : {&first, &again}) {
    Layer& last = (*m)[m->shader.numLayers - 1];
    last.blendSrc = GL_SRC_ALPHA;
    last.blendDst = GL_ONE_MINUS_SRC_ALPHA;
    last.alphaFunc = GL_GEQUAL;
    last.alphaRef = 0.5f;
    last.depthFunc = GL_EQUAL;
    last.depthWrite = 0;
    m->shader.cull = CULL_NONE;
  }
  Quad quad;
  DrawWith(&first.shader, {&quad.surface});
  // Calls that hand over a batch, such as glDrawElements, are not in this set because every draw
  // has to make them.
  const std::set<std::string> cached = {"glEnable", "glDisable", "glBlendFunc", "glAlphaFunc", "glDepthFunc",
                                        "glDepthMask", "glBindTexture", "glTexEnvi", "glCullFace",
                                        "glPolygonOffset", "glColor3f", "glEnableClientState",
                                        "glDisableClientState"};
  EXPECT_EQ(2, gl.Count("glBindTexture"));
  EXPECT_EQ(1, gl.Count("glBlendFunc"));
  gl.ClearCalls();
  for (int i = 0; i < 3; ++i) DrawWith(&again.shader, {&quad.surface});
  EXPECT_EQ(std::vector<std::string>(), gl.Stream(cached)) << "the same state again makes no call";
  EXPECT_EQ(3, gl.Count("glDrawElements"));
}

// The constant colour is set only when it changes, and again after a draw that read the colour
// array, which leaves the current colour undefined.
TEST_F(DrawTest, ConstantColourIsSetAgainAfterAColourArrayDraw)
{
  Material white(1), again(1), half(1), vertexColour(1, 0, SHADER_VERTEXCOLOR);
  white[0].rgbGen.kind = RGBGEN_IDENTITY;
  again[0].rgbGen.kind = RGBGEN_IDENTITY;
  half[0].rgbGen.kind = RGBGEN_WAVE;
  half[0].rgbGen.wave.base = 0.5f;
  vertexColour[0].rgbGen.kind = RGBGEN_VERTEX;
  Quad quad;
  gl.ClearCalls();
  // Five draws give three colour calls: the first sets 1, the second finds it already set, the
  // third sets 0.5, the fourth reads the array instead, and the fifth sets 1 again.
  for (Material* m : {&white, &again, &half, &vertexColour, &white})
    DrawWith(&m->shader, {&quad.surface});
  EXPECT_EQ((std::vector<std::string>{"glColor3f(1,1,1)", "glColor3f(0.5,0.5,0.5)", "glColor3f(1,1,1)"}),
            gl.Stream({"glColor3f"}));
  // The leading disable is there because the default state leaves the colour array on.
  EXPECT_EQ((std::vector<std::string>{"glDisableClientState(32886)", "glEnableClientState(32886)",
                                      "glDisableClientState(32886)"}),
            gl.Stream({"glEnableClientState", "glDisableClientState"}));
  EXPECT_TRUE(gl.draws[3].colorArray);
  EXPECT_FALSE(gl.draws[4].colorArray);
}

// The driver is handed what it has after each quarter of the indices the frame before drew,
// never at the end of the frame, and not at all when a quarter is under 8,192 indices.
TEST_F(DrawTest, EachQuarterOfALargeFramesDrawingIsHandedOverEarly)
{
  Material m(1);
  struct Row {
    int indexes;  // a batch's
    int batches;
    std::vector<int> flushedAfter;
  };
  // Each row is one frame, and its quarter comes from the row before. The first row has no earlier
  // frame. It draws 8 x 4096 = 32768 indices, so the second row flushes at each 8192, after
  // batches 2, 4 and 6, but not at the fourth quarter. The third row reaches 8192 only with its
  // last batch. Its own total of 8192 gives a quarter of 2048, too small for any flush in the
  // fourth row. The last row follows 40960 indices, a quarter of 10240, which each batch of 16000
  // passes.
  const Row rows[] = {
      {4096, 8, {}},  {4096, 8, {2, 4, 6}}, {1024, 8, {8}}, {1024, 8, {}},
      {8192, 4, {}},  {8192, 5, {1, 2, 3}}, {16000, 2, {1, 2}},
  };
  for (const Row& row : rows) {
    Quad quad(row.indexes);
    r->BeginFrame();
    std::vector<int> flushedAfter;
    for (int i = 1; i <= row.batches; ++i) {
      // Cleared for each batch, so that a flush is tied to the batch that caused it.
      gl.ClearCalls();
      DrawWith(&m.shader, {&quad.surface});
      if (gl.Count("glFlush") != 0) flushedAfter.push_back(i);
    }
    EXPECT_EQ(row.flushedAfter, flushedAfter) << row.batches << " batches of " << row.indexes;
  }
}

TEST(MergeModeTest, PairsThatShareOnePass)
{
  struct Row {
    int32_t aSrc, aDst, bSrc, bDst;
    int bRgbGen;
    bool envAdd;
    GLenum mode;
  };
  // A mode of 0 means the pair needs two passes. Both multiplying forms of the second stage give
  // the same product, so they merge over an opaque first stage, but not over an adding one: (dst +
  // a) * b is not dst + a * b. Adding needs the driver's add mode and an identity colour on the
  // second stage, because the add environment has no place for that stage's own colour factor, and
  // identity lighting can be 0.5.
  const Row rows[] = {
      {GL_ONE, GL_ZERO, GL_DST_COLOR, GL_ZERO, RGBGEN_IDENTITY, false, GL_MODULATE},
      {GL_ONE, GL_ZERO, GL_ZERO, GL_SRC_COLOR, RGBGEN_IDENTITY, true, GL_MODULATE},
      {GL_ONE, GL_ZERO, GL_ONE, GL_ONE, RGBGEN_IDENTITY, true, GL_ADD},
      {GL_ONE, GL_ONE, GL_ONE, GL_ONE, RGBGEN_IDENTITY, true, GL_ADD},
      {GL_ONE, GL_ZERO, GL_ONE, GL_ONE, RGBGEN_IDENTITY, false, 0},
      {GL_ONE, GL_ZERO, GL_ONE, GL_ONE, RGBGEN_IDENTITYLIGHTING, true, 0},
      {GL_ONE, GL_ONE, GL_DST_COLOR, GL_ZERO, RGBGEN_IDENTITY, true, 0},
      {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR, GL_ZERO, RGBGEN_IDENTITY, true, 0},
      {GL_ONE, GL_ZERO, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, RGBGEN_IDENTITY, true, 0},
  };
  for (const Row& row : rows) {
    Layer a, b;
    a.blendSrc = row.aSrc;
    a.blendDst = row.aDst;
    b.blendSrc = row.bSrc;
    b.blendDst = row.bDst;
    b.rgbGen.kind = row.bRgbGen;
    EXPECT_EQ(row.mode, MergeMode(&a, &b, row.envAdd))
        << row.aSrc << "," << row.aDst << " + " << row.bSrc << "," << row.bDst << " add " << row.envAdd;
  }
}

// Gives two stages that can share a pass: the lightmap, then texture 9 multiplied onto it.
// Returning by value works because a copied material points into its own stages and images.
Material LightmapThenTexture()
{
  Material m(2, 0, SHADER_LIGHTMAP);
  m[0].flags = LAYER_LIGHTMAP;
  m[0].tcGen = TCGEN_LIGHTMAP;
  m[1].blendSrc = GL_DST_COLOR;
  m[1].blendDst = GL_ZERO;
  m.SetTextures(1, {9});
  return m;
}

TEST_F(DrawTest, LightmapAndTextureDrawInOnePassOnTwoUnits)
{
  Material m = LightmapThenTexture();
  Quad quad;
  // The 3 is the lightmap's texture name, so it is what unit 0 should have bound.
  DrawWith(&m.shader, {&quad.surface}, 3);
  ASSERT_EQ(1u, gl.draws.size());
  const RecordingGL::Draw& d = gl.draws[0];
  EXPECT_EQ(3u, d.bound[0]) << "the lightmap on unit 0";
  EXPECT_EQ(9u, d.bound[1]) << "the texture on unit 1";
  EXPECT_TRUE(d.texture2D[1]);
  EXPECT_TRUE(d.texCoordArray[1]);
  EXPECT_FALSE(d.blend) << "the pass blends as the first stage";
  EXPECT_EQ(0, gl.Count("glTexEnvi")) << "the modulate mode is already set";
  EXPECT_EQ(0, gl.activeUnit);
  EXPECT_EQ(0, gl.clientUnit);
  gl.ClearCalls();
  DrawWith(&m.shader, {&quad.surface}, 3);
  EXPECT_EQ(0, gl.Count("glEnable") + gl.Count("glDisable") + gl.Count("glEnableClientState") +
                   gl.Count("glDisableClientState"))
      << "merged draws in a row keep unit 1 on";
  Material single(1);
  DrawWith(&single.shader, {&quad.surface});
  EXPECT_FALSE(gl.draws.back().texture2D[1]) << "a draw of one unit finds unit 1 off";
  EXPECT_FALSE(gl.draws.back().texCoordArray[1]);
  EXPECT_EQ(0, gl.activeUnit);
  EXPECT_EQ(0, gl.clientUnit);

  // The renderer reads this record through its pointer, so the next draw already falls back to two
  // passes, with the second blended over the first.
  driver.hasMultitexture = 0;
  gl.draws.clear();
  DrawWith(&m.shader, {&quad.surface}, 3);
  ASSERT_EQ(2u, gl.draws.size()) << "without multitexture each stage draws alone";
  EXPECT_EQ(3u, gl.draws[0].bound[0]);
  EXPECT_EQ(9u, gl.draws[1].bound[0]);
  EXPECT_TRUE(gl.draws[1].blend);
}

TEST_F(DrawTest, AddingMergeSwitchesTheSecondUnitsEnvironment)
{
  Material add(2), modulate = LightmapThenTexture();
  add.SetTextures(0, {4});
  add.SetTextures(1, {5});
  add[1].blendSrc = GL_ONE;
  add[1].blendDst = GL_ONE;
  // Set explicitly because an adding stage with identity lighting would not merge, as the table of
  // pairs shows.
  add[1].rgbGen.kind = RGBGEN_IDENTITY;
  Quad quad;
  DrawWith(&add.shader, {&quad.surface});
  DrawWith(&modulate.shader, {&quad.surface});
  // The second unit starts out in modulate mode, so only the adding pair has to switch it, to 260
  // (GL_ADD), and the multiplying pair switches it back to 8448 (GL_MODULATE).
  EXPECT_EQ((std::vector<std::string>{"glTexEnvi(8960,8704,260)", "glTexEnvi(8960,8704,8448)"}),
            gl.Stream({"glTexEnvi"}));
  EXPECT_EQ(2u, gl.draws.size());
}

TEST(AnimationFrameTest, FramesFollowTimeWithTiesToEven)
{
  Layer layer;
  layer.animFreq = 2.0f;
  layer.numTextures = 4;
  // The frames match time times frequency, less one half, rounded to the nearest whole number with
  // ties to even, then wrapped at the texture count. At 1.0 this is 1.5, giving 2; at 1.5 it is
  // 2.5, also 2; at 2.0 it is 3.5, giving 4, which wraps to 0.
  const std::pair<double, int> rows[] = {{0.0, 0}, {0.25, 0}, {0.5, 0}, {0.75, 1}, {1.0, 2},
                                         {1.25, 2}, {1.5, 2}, {1.75, 3}, {2.0, 0}, {2.6, 1}};
  for (auto [time, frame] : rows) EXPECT_EQ(frame, AnimationFrame(&layer, time)) << "time " << time;

  layer.numTextures = 1;
  EXPECT_EQ(0, AnimationFrame(&layer, 0.75));
  // A count of zero has to give frame 0 instead of a remainder by zero.
  layer.numTextures = 0;
  EXPECT_EQ(0, AnimationFrame(&layer, 0.75));
}

TEST(AnimationFrameTest, NegativeOrHugeInputsStayAmongTheTextures)
{
  Layer layer;
  layer.numTextures = 3;
  // A negative product can leave a negative remainder, and NaN or a product near 1e30 does not fit
  // an integer. The test asks only for a valid index from 0 to 2, not for a particular frame.
  for (float freq : {-2.0f, -0.5f, NAN, 1e30f})
    for (double time : {0.3, 1.7, 12.9}) {
      layer.animFreq = freq;
      int frame = AnimationFrame(&layer, time);
      EXPECT_GE(frame, 0) << freq << " at " << time;
      EXPECT_LT(frame, 3) << freq << " at " << time;
    }
  layer.animFreq = 1.0f;
  // A layer's count can be larger than its number of image slots, so the frame has to stay below
  // the slot count too.
  layer.numTextures = 40;
  EXPECT_LT(AnimationFrame(&layer, 30.7), TES_LAYER_MAXTEXTURES);
}

// The default state enables the colour array without a pointer; a kind that keeps the colour
// state over vertices without colours must not draw from it.
TEST_F(DrawTest, KeptColourStateWithoutVertexColoursLeavesTheArrayOff)
{
  for (int kind : {3, 4, int(RGBGEN_ONEMINUSVERTEX), int(RGBGEN_LIGHTINGDIFFUSE)}) {
    // Each kind starts from the default state again, since the draw before has already turned the
    // array off and would hide a failure.
    r->SetDefaultState();
    Material m(1);
    m[0].rgbGen.kind = kind;
    Quad quad;
    DrawWith(&m.shader, {&quad.surface});
    EXPECT_FALSE(gl.draws.back().colorArray) << "kind " << kind;
  }
}

TEST(EvaluateWaveTest, EachFunctionOverOnePeriod)
{
  struct Row {
    int func;
    float values[4];  // at f = 0, 0.25, 0.5, 0.75
  };
  // The triangle starts at its lowest point, a quarter period behind the sine. Noise is expected
  // to add nothing, the same as no function.
  const Row rows[] = {
      {WAVE_SIN, {0.0f, 1.0f, 0.0f, -1.0f}},  {WAVE_TRIANGLE, {-1.0f, 0.0f, 1.0f, 0.0f}},
      {WAVE_SQUARE, {1.0f, 1.0f, -1.0f, -1.0f}}, {WAVE_SAWTOOTH, {0.0f, 0.25f, 0.5f, 0.75f}},
      {WAVE_INVERSESAWTOOTH, {1.0f, 0.75f, 0.5f, 0.25f}}, {WAVE_NOISE, {0.0f, 0.0f, 0.0f, 0.0f}},
      {WAVE_NONE, {0.0f, 0.0f, 0.0f, 0.0f}},
  };
  for (const Row& row : rows) {
    WaveForm wave;
    wave.func = static_cast<float>(row.func);
    wave.amplitude = 1.0f;
    wave.frequency = 0.5f;
    wave.phase = 1.0f;  // whole periods change nothing
    // At frequency 0.5, half a second is a quarter period: i = 3 gives time 1.5, which is 0.75 of
    // a period on top of the whole one from the phase.
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(row.values[i], EvaluateWave(&wave, i * 0.5), 1e-5) << "func " << row.func << " at " << i * 0.25;
  }
  WaveForm square;
  square.func = 2.9f;  // rounded to the nearest function number
  square.base = 0.5f;
  square.amplitude = 0.5f;
  square.frequency = 1.0f;
  // Rounding 2.9 gives 3 where truncation would give 2. The square wave then yields 0.5 + 0.5 = 1
  // in the first half of the period and 0.5 - 0.5 = 0 in the second.
  EXPECT_FLOAT_EQ(1.0f, EvaluateWave(&square, 0.2));
  EXPECT_FLOAT_EQ(0.0f, EvaluateWave(&square, 0.7));
}

TEST_F(DrawTest, TexCoordModifiersComposeFirstNodeOutermost)
{
  struct Row {
    const char* name;
    std::vector<TcMod> mods;
    double time;
    float point[2], expected[2];
  };
  auto Mod = [](int type, std::vector<float> params) {
    TcMod mod;
    mod.type = type;
    mod.numParams = static_cast<int32_t>(params.size());
    for (size_t i = 0; i < params.size(); ++i) mod.params[i] = params[i];
    return mod;
  };
  // Scrolls keep only the fraction: -0.25 * 1.25 = -0.3125 becomes 0.6875. Rotation, scale and
  // stretch work around the centre (0.5, 0.5), so scaling 1 by 2 gives 0.5 + 0.5 * 2 = 1.5, and a
  // stretch wave of 2 divides the distance, giving 0.75. Turbulence leaves the matrix alone. In
  // the last row the scale, second in the list, is applied first: 1 becomes 1.5, then 1.75; the
  // other order would give 2.
  const Row rows[] = {
      {"scroll", {Mod(TCMOD_SCROLL, {0.5f, -0.25f})}, 1.25, {0, 0}, {0.625f, 0.6875f}},
      {"rotate", {Mod(TCMOD_ROTATE, {45.0f})}, 2.0, {1.0f, 0.5f}, {0.5f, 1.0f}},
      {"scale", {Mod(TCMOD_SCALE, {2.0f, 3.0f})}, 0.0, {1.0f, 1.0f}, {1.5f, 2.0f}},
      {"stretch", {Mod(TCMOD_STRETCH, {WAVE_SAWTOOTH, 2.0f, 0.0f, 0.0f, 1.0f})}, 0.0, {1.0f, 1.0f}, {0.75f, 0.75f}},
      {"turb", {Mod(TCMOD_TURB, {1, 2, 3, 4})}, 3.0, {0.3f, 0.7f}, {0.3f, 0.7f}},
      {"scale then scroll", {Mod(TCMOD_SCROLL, {0.25f, 0.0f}), Mod(TCMOD_SCALE, {2.0f, 2.0f})}, 1.0, {1.0f, 1.0f},
       {1.75f, 1.5f}},
  };
  for (const Row& row : rows) {
    std::vector<TcMod> mods = row.mods;
    // The rows hold unlinked nodes, so the links are made in this copy, which has to stay in place
    // until the draw is done.
    for (size_t i = 0; i + 1 < mods.size(); ++i) mods[i].next = &mods[i + 1];
    Material m(1);
    m[0].tcMods = mods.data();
    import.timer.time = row.time;
    Quad quad;
    gl.draws.clear();
    DrawWith(&m.shader, {&quad.surface});
    ASSERT_EQ(1u, gl.draws.size());
    float out[2];
    // The matrix is judged by where it sends a point, not by its elements.
    RecordingGL::Apply(gl.draws[0].texMatrix[0], row.point[0], row.point[1], out);
    EXPECT_NEAR(row.expected[0], out[0], 1e-5) << row.name;
    EXPECT_NEAR(row.expected[1], out[1], 1e-5) << row.name;
  }
  Material still(1);
  Quad quad;
  DrawWith(&still.shader, {&quad.surface});
  EXPECT_TRUE(RecordingGL::IsIdentity(gl.draws.back().texMatrix[0])) << "a stage without modifiers resets the matrix";
}

// Each texture unit keeps its own texture matrix and coordinate generation.
TEST_F(DrawTest, TextureMatrixOfTheSecondUnitDoesNotLeak)
{
  TcMod scroll;
  scroll.type = TCMOD_SCROLL;
  // The product with the time must not be a whole number, or the scroll would wrap to zero and
  // look like an identity matrix.
  scroll.params[0] = 0.3f;
  import.timer.time = 1.0;
  Material scrolled = LightmapThenTexture(), single(1), still = LightmapThenTexture();
  scrolled[1].tcMods = &scroll;
  Quad quad;
  DrawWith(&scrolled.shader, {&quad.surface}, 2);
  EXPECT_FALSE(RecordingGL::IsIdentity(gl.draws.back().texMatrix[1]));
  // Draws with unit 0 alone. If both units shared one record of the matrix state, this draw would
  // mark it as reset and the next one would leave unit 1 scrolling.
  DrawWith(&single.shader, {&quad.surface});
  DrawWith(&still.shader, {&quad.surface}, 2);
  EXPECT_TRUE(RecordingGL::IsIdentity(gl.draws.back().texMatrix[1])) << "unit 1 still scrolls";
  EXPECT_TRUE(RecordingGL::IsIdentity(gl.draws.back().texMatrix[0]));
}

TEST_F(DrawTest, CoordinateGenerationOfOneUnitLeavesTheOtherAlone)
{
  // Makes a pair that merges into one pass, so that stage 0 lands on unit 0 and stage 1 on unit 1.
  auto MakePair = [](int tcGenA, int tcGenB) {
    Material m(2);
    m[0].tcGen = tcGenA;
    m[1].tcGen = tcGenB;
    m[1].blendSrc = GL_DST_COLOR;
    m[1].blendDst = GL_ZERO;
    return m;
  };
  Material envBase = MakePair(TCGEN_ENVIRONMENT, TCGEN_BASE);
  Material baseEnv = MakePair(TCGEN_BASE, TCGEN_ENVIRONMENT);
  Material baseBase = MakePair(TCGEN_BASE, TCGEN_BASE);
  Material single(1);
  Quad quad;

  // Generated coordinates take the place of the coordinate array, so on a unit one should be on
  // while the other is off. Each draw with generation is followed by one that needs the array back
  // on the same unit.
  DrawWith(&envBase.shader, {&quad.surface});
  EXPECT_TRUE(gl.draws.back().genS[0]);
  EXPECT_FALSE(gl.draws.back().texCoordArray[0]);
  EXPECT_FALSE(gl.draws.back().genS[1]);
  DrawWith(&single.shader, {&quad.surface});
  EXPECT_FALSE(gl.draws.back().genS[0]) << "unit 0 still generates reflection coordinates";
  EXPECT_TRUE(gl.draws.back().texCoordArray[0]);

  DrawWith(&baseEnv.shader, {&quad.surface});
  EXPECT_TRUE(gl.draws.back().genS[1]);
  EXPECT_FALSE(gl.draws.back().texCoordArray[1]);
  DrawWith(&baseBase.shader, {&quad.surface});
  EXPECT_FALSE(gl.draws.back().genS[1]) << "unit 1 still generates reflection coordinates";
  EXPECT_TRUE(gl.draws.back().texCoordArray[1]);
  EXPECT_FALSE(gl.Enabled(GL_TEXTURE_GEN_S, 1));
  // One set-up makes two calls, for S and for T, so the two units together account for four.
  EXPECT_EQ(2, gl.Count("glTexGenf") / 2);
}

TEST_F(DrawTest, EnvironmentStageGeneratesReflectionCoordinates)
{
  Material m(1);
  m[0].tcGen = TCGEN_ENVIRONMENT;
  Quad quad;
  DrawWith(&m.shader, {&quad.surface});
  // Both S (8192) and T (8193) need the reflection mode, since each coordinate is generated
  // separately.
  EXPECT_EQ((std::vector<std::string>{"glTexGenf(8192,9472,34066)", "glTexGenf(8193,9472,34066)"}),
            gl.Stream({"glTexGenf"}));
  EXPECT_TRUE(gl.draws[0].genS[0]);
  EXPECT_FALSE(gl.draws[0].texCoordArray[0]);
}

TEST_F(DrawTest, StageTexturesAndLightmaps)
{
  struct Row {
    const char* name;
    uint32_t layerFlags;
    std::vector<int32_t> names;
    float animFreq;
    double time;
    GLuint bound;
  };
  // The lightmap flag wins over the stage's own image 7 and binds the 12 passed to the draw. The
  // animated row is at 1.2 - 0.5 = 0.7, which rounds to frame 1, the second name, 8; the negative
  // frequency is expected to land on the same image.
  const Row rows[] = {
      {"single", 0, {7}, 0.0f, 0.0, 7},
      {"lightmap", LAYER_LIGHTMAP, {7}, 0.0f, 0.0, 12},
      {"no texture", 0, {}, 0.0f, 0.0, 0},
      {"animated", 0, {7, 8, 9}, 1.0f, 1.2, 8},
      {"negative frequency", 0, {7, 8, 9}, -1.0f, 1.2, 8},
  };
  for (const Row& row : rows) {
    Material m(1);
    m[0].flags = row.layerFlags;
    m[0].animFreq = row.animFreq;
    m.SetTextures(0, row.names);
    import.timer.time = row.time;
    Quad quad;
    gl.draws.clear();
    DrawWith(&m.shader, {&quad.surface}, 12);
    ASSERT_EQ(1u, gl.draws.size()) << row.name;
    EXPECT_EQ(row.bound, gl.draws[0].bound[0]) << row.name;
  }
  Material missing(1);
  // The count claims one image but no slot has been filled. The draw before bound texture 8, so a
  // 0 here shows that the binding was really changed.
  missing[0].numTextures = 1;
  Quad quad;
  DrawWith(&missing.shader, {&quad.surface});
  EXPECT_EQ(0u, gl.draws.back().bound[0]) << "a stage whose image slot is empty binds nothing";
}

TEST_F(DrawTest, ColourSources)
{
  struct Row {
    const char* name;
    int kind;
    const char* hardwareGamma;
    const char* overBrightBits;
    float wave[5];
    bool array;
    float grey;
  };
  // Identity lighting is halved only when both variables are 1, and plain identity ignores them.
  // The clock stands at 0.5, so the first wave gives 0.25 + 0.5 = 0.75, the second 2.5, cut to 1,
  // and the square wave -2 - 1 = -3, raised to 0.
  const Row rows[] = {
      {"identity lighting", RGBGEN_IDENTITYLIGHTING, "0", "1", {}, false, 1.0f},
      {"identity lighting halved", RGBGEN_IDENTITYLIGHTING, "1", "1", {}, false, 0.5f},
      {"identity lighting, ramp not doubled", RGBGEN_IDENTITYLIGHTING, "1", "0", {}, false, 1.0f},
      {"identity", RGBGEN_IDENTITY, "1", "1", {}, false, 1.0f},
      {"wave", RGBGEN_WAVE, "0", "1", {WAVE_SAWTOOTH, 0.25f, 1.0f, 0.0f, 1.0f}, false, 0.75f},
      {"wave clamped", RGBGEN_WAVE, "0", "1", {WAVE_SAWTOOTH, 2.0f, 1.0f, 0.0f, 1.0f}, false, 1.0f},
      {"wave clamped below", RGBGEN_WAVE, "0", "1", {WAVE_SQUARE, -2.0f, 1.0f, 0.0f, 1.0f}, false, 0.0f},
      {"vertex", RGBGEN_VERTEX, "0", "1", {}, true, -1.0f},
  };
  import.timer.time = 0.5;
  for (const Row& row : rows) {
    Material m(1, 0, row.kind == RGBGEN_VERTEX ? uint32_t(SHADER_VERTEXCOLOR) : 0u);
    m[0].rgbGen.kind = row.kind;
    m[0].rgbGen.wave = WaveForm{row.wave[0], row.wave[1], row.wave[2], row.wave[3], row.wave[4]};
    import.vars.created["v_hardwareGamma"] = row.hardwareGamma;
    import.vars.created["r_overBrightBits"] = row.overBrightBits;
    Quad quad;
    DrawWith(&m.shader, {&quad.surface});
    const RecordingGL::Draw& d = gl.draws.back();
    EXPECT_EQ(row.array, d.colorArray) << row.name;
    // A negative grey marks the row that has no constant colour; there the layout of the colour
    // array is checked instead.
    if (row.grey >= 0.0f) {
      EXPECT_FLOAT_EQ(row.grey, d.rgba[0]) << row.name;
    } else {
      EXPECT_EQ(24, d.color.stride) << row.name;
    }
  }
}

// A kind that keeps the colour state keeps the array on, but it must read this batch.
TEST_F(DrawTest, KeptColourArrayReadsTheCurrentBatch)
{
  Material vertex(1, 0, SHADER_VERTEXCOLOR), diffuse(1, 0, SHADER_VERTEXCOLOR | SHADER_LIGHTMAP);
  vertex[0].rgbGen.kind = RGBGEN_VERTEX;
  diffuse[0].rgbGen.kind = RGBGEN_LIGHTINGDIFFUSE;
  Quad a, b;
  DrawWith(&vertex.shader, {&a.surface});
  // This batch has another vertex layout at another address, so a colour pointer left from the
  // first draw would read the wrong bytes.
  DrawWith(&diffuse.shader, {&b.surface});
  const RecordingGL::Draw& d = gl.draws.back();
  EXPECT_TRUE(d.colorArray);
  // The lightmap flag makes a vertex 32 bytes, against 24 for plain vertex colours in the test
  // before. The colour starts 12 bytes into the vertex in the current slot.
  EXPECT_EQ(32, d.color.stride);
  EXPECT_EQ(r->vman.SlotAt(r->vman.CurrentSlot()).address + 12, d.color.address);
}

TEST_F(DrawTest, StaticSurfaceDrawsFromTheStaticArea)
{
  Material m(1);
  Quad stored(6, SURF_STATIC), other(6, SURF_STATIC);
  DrawWith(&m.shader, {&stored.surface, &other.surface});
  EXPECT_EQ(2u, gl.draws.size()) << "each static surface is a batch of its own";
  // Ids are given in the order of first drawing, and the last vertex pointer belongs to the second
  // surface, id 1.
  EXPECT_EQ(0, stored.surface.staticId);
  EXPECT_EQ(1, other.surface.staticId);
  EXPECT_EQ(r->vman.StaticAt(1).address, gl.vertexPointer.address);
  EXPECT_EQ(-1, r->staticSurface);
  // Clearing resets the surfaces' ids, as the next test checks, so it has to run while the quads
  // still exist.
  r->ClearStaticSurfaces();
}

TEST_F(DrawTest, ClearingStaticSurfacesDrawsThePendingBatchFirst)
{
  Material m(1);
  Quad stored(6, SURF_STATIC);
  r->SetShader(&m.shader, 0, 0);
  r->DrawSurface(&stored.surface);
  // The surface is still only queued at this point, so its batch has to be drawn before the static
  // area is emptied. The id of -1 afterwards marks it as not stored.
  r->ClearStaticSurfaces();
  EXPECT_EQ(1u, gl.draws.size());
  EXPECT_EQ(0, r->pending);
  EXPECT_EQ(-1, stored.surface.staticId);
}

TEST_F(DrawTest, DefaultStateKeepsPixelRowsTight)
{
  // Set-up cleared the recording after its own call, so the stream below holds the calls of this
  // one run.
  r->SetDefaultState();
  std::vector<std::string> stores = gl.Stream({"glPixelStorei"});
  // An alignment of 1 leaves no padding between rows. With OpenGL's initial value of 4, a row of
  // five 3-byte pixels would take 16 bytes instead of 15.
  EXPECT_EQ((std::vector<std::string>{"glPixelStorei(3317,1)", "glPixelStorei(3333,1)"}), stores);
  EXPECT_EQ(0, r->texMatrixSet);
  EXPECT_EQ(0, r->texGenOn);
  // No texture has the name -1, so the first bind on a unit differs from the cache even when it
  // binds 0.
  EXPECT_EQ(-1, r->boundTexture[0]);
  EXPECT_EQ(-1, r->boundTexture[1]);
  EXPECT_TRUE(gl.Enabled(GL_TEXTURE_2D, 0));
  EXPECT_FALSE(gl.Enabled(GL_TEXTURE_2D, 1));
  EXPECT_TRUE(gl.Enabled(GL_POLYGON_OFFSET_FILL));
}

}  // namespace
