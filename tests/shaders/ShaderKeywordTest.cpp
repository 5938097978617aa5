/*
 * Feeds short material scripts to the parser and checks both the record it fills and the exact
 * warnings it prints. Most tests are tables: each row has a script body, the expected output and a
 * function that examines the record. Other tests cover what depends on more than one line, such as
 * the order of stages, replaced images and full tables. Loads within a test share one manager and
 * one captured output, so image and material slots add up until the test ends, and output has to
 * be cleared where a row is to be judged alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Common/Shader.h"
#include "Common/TesIVarSystem.h"
#include "Kernel/include/Kernel.h"
#include "tests/shaders/ScriptFixture.h"

namespace {

// OpenGL 1.1 values.
constexpr int kZero = 0;
constexpr int kOne = 1;
constexpr int kSrcColor = 0x0300;
constexpr int kSrcAlpha = 0x0302;
constexpr int kOneMinusSrcAlpha = 0x0303;
constexpr int kOneMinusDstAlpha = 0x0305;
constexpr int kDstColor = 0x0306;
constexpr int kLess = 0x0201;
constexpr int kEqual = 0x0202;
constexpr int kLequal = 0x0203;
constexpr int kGreater = 0x0204;
constexpr int kGequal = 0x0206;
constexpr int kAlways = 0x0207;

using Check = std::function<void(const Shader&)>;

// One table row. An empty printed text is a check of its own: it demands that the body causes no
// output at all.
struct KeywordCase {
  const char* body;
  const char* printed;  // every warning, byte for byte
  Check check;
};

class ShaderKeywordTest : public ScriptFixture {
 protected:
  void Run(const std::vector<KeywordCase>& cases) {
    for (const KeywordCase& c : cases) {
      ForgetPrinted();
      const Shader* shader = LoadBody(c.body);
      // Names the body in failures from here on, including those inside the check function, which
      // does not know its row.
      SCOPED_TRACE(c.body);
      EXPECT_EQ(Printed(), c.printed);
      c.check(*shader);
    }
  }
  // Copies the whole array of 8, not just the parameters in use, so a comparison also proves that
  // the unused ones are 0.
  std::vector<float> Params(const struct TcMod* mod) { return std::vector<float>(mod->params, mod->params + 8); }
  std::vector<float> Params(const Deform& deform) { return std::vector<float>(deform.params, deform.params + 8); }
};

// For keywords that are accepted, or reported, but must leave the record at its defaults.
void ExpectUntouched(const Shader& s) {
  EXPECT_EQ(s.cull, CULL_BACK);
  EXPECT_EQ(s.sort, SORT_OPAQUE);
  EXPECT_EQ(s.flags, 0u);
  EXPECT_EQ(s.numLayers, 0);
}

TEST_F(ShaderKeywordTest, ShaderKeywordsFillTheRecord) {
  // Each of these helpers returns a check. The inner function captures by value, because the
  // helper's parameters no longer exist when the check is called.
  auto cull = [](int expected) { return [expected](const Shader& s) { EXPECT_EQ(s.cull, expected); }; };
  // Leaving out the flags demands 0, so a sort row also proves that the keyword set no flag. Only
  // the portal rows name one.
  auto sort = [](int expected, uint32_t flags = 0) {
    return [expected, flags](const Shader& s) {
      EXPECT_EQ(s.sort, expected);
      EXPECT_EQ(s.flags, flags);
    };
  };
  auto flags = [](uint32_t expected) { return [expected](const Shader& s) { EXPECT_EQ(s.flags, expected); }; };
  // The sort rows mark out the numbers that are taken: 12 is stored as it is, 0 and -4 are refused
  // like an unknown word and leave the opaque sort, and 500 is lowered to 127 with a warning of
  // its own. Undocumented commands print one warning each, and their parameters are dropped
  // without a "skipping" line.
  Run({
      {"cull front\n", "", cull(CULL_FRONT)},
      {"cull back\n", "", cull(CULL_BACK)},
      {"cull none\n", "", cull(CULL_NONE)},
      {"cull disable\n", "", cull(CULL_NONE)},
      {"cull TwoSided\n", "", cull(CULL_NONE)},
      {"cull sideways\n", "*** Warning: invalid token: sideways in line 3\n", cull(CULL_BACK)},
      {"deformVertexes wave 100 sin 1 2 0.5 3\n", "",
       [&](const Shader& s) {
         EXPECT_EQ(s.deform.kind, DEFORM_WAVE);
         EXPECT_EQ(s.flags, SHADER_DEFORM);
         // The wave's function goes in as a number between the first value and the other four, so
         // this line fills params[0] to params[5] and leaves the last two at 0.
         EXPECT_EQ(Params(s.deform), (std::vector<float>{100, WAVE_SIN, 1, 2, 0.5f, 3, 0, 0}));
       }},
      {"deformVertexes wave 10\n", "*** Warning: parameter expected in line 3\n",
       [&](const Shader& s) {
         // A line that ends early still sets the deform, and a single warning stands for all the
         // parameters that are missing.
         EXPECT_EQ(s.deform.kind, DEFORM_WAVE);
         // Parameters the script does not give are 0.
         EXPECT_EQ(Params(s.deform), (std::vector<float>{10, 0, 0, 0, 0, 0, 0, 0}));
       }},
      {"deformVertexes wave 10 square 1\n", "*** Warning: parameter expected in line 3\n",
       [&](const Shader& s) { EXPECT_EQ(Params(s.deform), (std::vector<float>{10, WAVE_SQUARE, 1, 0, 0, 0, 0, 0})); }},
      {"deformVertexes wave 10 wobble 1 2 3 4\n", "*** Warning: invalid token: wobble in line 3\n",
       [&](const Shader& s) { EXPECT_EQ(Params(s.deform), (std::vector<float>{10, 0, 1, 2, 3, 4, 0, 0})); }},
      {"deformVertexes bulge 3 4 5\n", "",
       [&](const Shader& s) {
         EXPECT_EQ(s.deform.kind, DEFORM_BULGE);
         EXPECT_EQ(s.flags, SHADER_DEFORM);
         // Three values without a wave function, stored from params[0] on.
         EXPECT_EQ(Params(s.deform), (std::vector<float>{3, 4, 5, 0, 0, 0, 0, 0}));
       }},
      {"deformVertexes autosprite\n", "",
       [](const Shader& s) {
         EXPECT_EQ(s.deform.kind, DEFORM_AUTOSPRITE);
         EXPECT_EQ(s.flags, SHADER_DEFORM);
       }},
      {"deformVertexes AutoSprite2\n", "",
       [](const Shader& s) {
         // The mixed case in the script shows that the deform's name is compared without regard to
         // case.
         EXPECT_EQ(s.deform.kind, DEFORM_AUTOSPRITE2);
         EXPECT_EQ(s.flags, SHADER_DEFORM);
       }},
      {"deformVertexes normal 1 2\n", "*** Warning: skipping 1 in line 3\n*** Warning: skipping 2 in line 3\n",
       [](const Shader& s) {
         // The word itself is known and gives no "invalid token", but it has no effect, and its
         // parameters are reported one by one as skipped.
         EXPECT_EQ(s.deform.kind, DEFORM_NONE);
         ExpectUntouched(s);
       }},
      {"deformVertexes move 0 3\n", "*** Warning: skipping 0 in line 3\n*** Warning: skipping 3 in line 3\n",
       ExpectUntouched},
      {"deformVertexes text0\n", "*** Warning: invalid token: text0 in line 3\n",
       [](const Shader& s) { EXPECT_EQ(s.deform.kind, DEFORM_NONE); }},
      {"nopicmip\n", "", flags(SHADER_NOPICMIP)},
      {"nomipmaps\n", "", flags(SHADER_NOMIPMAPS)},
      {"polygonOffset\n", "", flags(SHADER_POLYGONOFFSET)},
      {"portal\n", "", sort(SORT_PORTAL, SHADER_PORTAL)},
      {"sort portal\n", "", sort(SORT_PORTAL, SHADER_PORTAL)},
      {"sort sky\n", "", sort(SORT_SKY)},
      {"sort opaque\n", "", sort(SORT_OPAQUE)},
      {"sort banner\n", "", sort(SORT_BANNER)},
      {"sort underwater\n", "", sort(SORT_UNDERWATER)},
      {"sort Additive\n", "", sort(SORT_ADDITIVE)},
      {"sort nearest\n", "", sort(SORT_NEAREST)},
      {"sort 12\n", "", sort(12)},
      {"sort 0\n", "*** Warning: invalid token: 0 in line 3\n", sort(SORT_OPAQUE)},
      {"sort decal\n", "*** Warning: invalid token: decal in line 3\n", sort(SORT_OPAQUE)},
      {"sort -4\n", "*** Warning: invalid token: -4 in line 3\n", sort(SORT_OPAQUE)},
      {"sort 500\n", "*** Warning: sort 500 is above 127 in line 3, using 127\n", sort(127)},
      {"surfaceParm nolightmap\n", "", flags(SHADER_NOLIGHTMAP)},
      {"surfaceparm nodraw\nsurfaceparm trans\n", "", ExpectUntouched},
      {"tessSize 64\nq3map_backshader x\nq3map_globaltexture\nq3map_sun 1 1 1 100 45 45\n"
       "q3map_surfaceLight 100\nq3map_lightImage x.tga\nq3map_lightSubdivide 64\nqer_editorimage x.tga\n"
       "qer_nocarve\nqer_trans 0.5\n",
       "", ExpectUntouched},
      {"backsided\ncloudParms 512 full\nentityMergable\nfogGen 1\nfogOnly\nlight 1\nlightning\n"
       "q3map_backsplash 5 8\nq3map_flare x\nsky env/x\n",
       "*** Warning: Undocumented command backsided appears in line 3\n"
       "*** Warning: Undocumented command cloudParms appears in line 4\n"
       "*** Warning: Undocumented command entityMergable appears in line 5\n"
       "*** Warning: Undocumented command fogGen appears in line 6\n"
       "*** Warning: Undocumented command fogOnly appears in line 7\n"
       "*** Warning: Undocumented command light appears in line 8\n"
       "*** Warning: Undocumented command lightning appears in line 9\n"
       "*** Warning: Undocumented command q3map_backsplash appears in line 10\n"
       "*** Warning: Undocumented command q3map_flare appears in line 11\n"
       "*** Warning: Undocumented command sky appears in line 12\n",
       ExpectUntouched},
  });
}

TEST_F(ShaderKeywordTest, SkyParmsLoadsTheSidesOfEachBox) {
  const Shader* both = LoadBody("skyParms env/far 512 env/near\n");
  // The order of the suffixes is the order of the array: farBox[0] is "_ft" and farBox[5] is
  // "_dn".
  const char* suffixes[] = {"_ft", "_bk", "_lf", "_rt", "_up", "_dn"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(MaterialName(both->farBox[i]), std::string("env/far") + suffixes[i]);
    EXPECT_EQ(MaterialName(both->nearBox[i]), std::string("env/near") + suffixes[i]);
    // A side is a slot of its own kind in the material table, not just an image.
    EXPECT_EQ(shaders->GetSlot(both->farBox[i]).kind, ShaderMng::KIND_SKY_SIDE);
    EXPECT_EQ(shaders->GetSlot(both->farBox[i]).surfaceFlags, 7);
  }
  EXPECT_EQ(both->cloudHeight, 512.0f);

  const Shader* none = LoadBody("skyParms - 128 -\n");
  for (int i = 0; i < 6; ++i) {
    // A "-" in place of a base name means that box is not wanted, and its sides keep the -1 the
    // fixture gave them.
    EXPECT_EQ(none->farBox[i], -1);
    EXPECT_EQ(none->nearBox[i], -1);
  }
  EXPECT_EQ(none->cloudHeight, 128.0f);
  // Six far sides and six near ones from the first body; the second body, with "-" for both boxes,
  // adds none.
  EXPECT_EQ(shaders->GetCount(), 12);
  EXPECT_EQ(Printed(), "");

  // A base name longer than any fixed buffer keeps all of itself.
  const std::string longName = "env/" + std::string(200, 'n');
  // The base name has 4 + 200 characters and the suffix adds 3, so the slot's name must come to
  // 207.
  const Shader* longSides = LoadBody("skyParms " + longName + " 0 -\n");
  EXPECT_EQ(MaterialName(longSides->farBox[5]), longName + "_dn");

  // A second line gives back the sides of the first.
  const Shader* twice = LoadBody("skyParms env/a 0 -\nskyParms env/b 0 -\n");
  EXPECT_EQ(MaterialName(twice->farBox[0]), "env/b_ft");
  // Looks through the whole table, since a released side can no longer be reached from the record.
  // Its slot still carries the name, but no reference is left on it.
  for (int i = 0; i < ShaderMng::MAX_SLOTS; ++i) {
    if (MaterialName(i) == "env/a_ft") {
      EXPECT_EQ(shaders->GetSlot(i).refCount, 0);
    }
  }

  ForgetPrinted();
  // Both the height and the near box are missing, yet the warning appears once.
  LoadBody("skyParms env/far\n");
  EXPECT_EQ(Printed(), "*** Warning: parameter expected in line 3\n");
}

// A component of 0.5 is 127.5 on the scale of 255 and is stored as 127. It is halved to 63 only
// when both variables are 1; with either of them at 0 the full value stays, so 0.25 becomes 63 and
// 1 becomes 255.
TEST_F(ShaderKeywordTest, FogColourFollowsTheGammaVariables) {
  struct {
    float hardwareGamma;
    float overBrightBits;
    const char* body;
    uint8_t colour[3];
  } cases[] = {
      {1, 1, "fogParms ( 0.5 0.5 0.5 ) 512\n", {63, 63, 63}},
      {0, 1, "fogParms ( 0.5 0.5 0.5 ) 512\n", {127, 127, 127}},
      {1, 0, "fogParms ( 0.5 0.25 1 ) 512\n", {127, 63, 255}},
      // Colours outside 0 to 1 saturate instead of wrapping in the byte.
      {0, 0, "fogParms ( 2 -1 1e30 ) 512\n", {255, 0, 255}},
  };
  for (const auto& c : cases) {
    // Both variables are set before the load because the colour is worked out while the line is
    // parsed. A later change would not reach the record.
    vars->CreateFloat("v_hardwareGamma", c.hardwareGamma, 0);
    vars->CreateFloat("r_overBrightBits", c.overBrightBits, 0);
    const Shader* s = LoadBody(c.body);
    SCOPED_TRACE(c.body);
    // Compares four bytes: the three colours and a fourth one that the keyword leaves at 0.
    EXPECT_EQ(std::vector<uint8_t>(s->fogColor, s->fogColor + 4),
              (std::vector<uint8_t>{c.colour[0], c.colour[1], c.colour[2], 0}));
    EXPECT_EQ(s->fogDistance, 512.0f);
    // A complete line does more than store the fog: it also turns culling off and moves the
    // material to the blend sort.
    EXPECT_EQ(s->flags, SHADER_FOG);
    EXPECT_EQ(s->cull, CULL_NONE);
    EXPECT_EQ(s->sort, SORT_BLEND);
  }
  // The output was not cleared between the rows, so this covers all of them.
  EXPECT_EQ(Printed(), "");

  // r_overBrightBits is still 0 from the last row, so 0.5 is stored as 127.
  vars->CreateFloat("v_hardwareGamma", 0, 0);
  const Shader* shortLine = LoadBody("fogParms ( 0.5 0.5 0.5 )\n");
  EXPECT_EQ(Printed(), "*** Warning: parameter expected in line 3\n");
  // The distance is missing. The colour is stored before that is noticed, but the flag, the
  // culling and the sort are set only for a complete line.
  EXPECT_EQ(shortLine->fogColor[0], 127);
  EXPECT_EQ(shortLine->flags, 0u);
  EXPECT_EQ(shortLine->cull, CULL_BACK);
  EXPECT_EQ(shortLine->sort, SORT_OPAQUE);
}

TEST_F(ShaderKeywordTest, StageKeywordsFillTheStage) {
  // The explicit return type keeps this a reference; without it the stage would be copied. EXPECT
  // is used because the ASSERT macros need a function that returns nothing.
  auto first = [](const Shader& s) -> const Layer& {
    EXPECT_EQ(s.numLayers, 1);
    return *s.layers[0];
  };
  auto image = [&](const Layer& l, int i) { return ImageName(l.textures[i]); };
  // Checks what one blendFunc line settles together: the two factors, the depth write, the
  // record's sort and the colour source. The filter pair and the pairs that begin with
  // GL_DST_COLOR expect the identity colour where no rgbGen line follows; add and blend expect
  // identityLighting.
  auto blend = [&](int src, int dst, int depthWrite, int sortKey, int rgbGen) {
    return [=](const Shader& s) {
      const Layer& l = first(s);
      EXPECT_EQ(l.blendSrc, src);
      EXPECT_EQ(l.blendDst, dst);
      EXPECT_EQ(l.depthWrite, depthWrite);
      EXPECT_EQ(s.sort, sortKey);
      EXPECT_EQ(l.rgbGen.kind, rgbGen);
    };
  };
  // The second value is the record's flags, not the stage's: colours that depend on the vertices
  // must also set SHADER_VERTEXCOLOR on the material.
  auto rgbGen = [&](int kind, uint32_t flags) {
    return [=](const Shader& s) {
      EXPECT_EQ(first(s).rgbGen.kind, kind);
      EXPECT_EQ(s.flags, flags);
    };
  };
  // Keeps the stage's flags apart from the record's. "tcGen environment" sets one on each, while
  // "tcGen lightmap" sets none, unlike "map $lightmap", which marks both the stage and the record.
  auto tcGen = [&](int kind, uint32_t layerFlags, uint32_t flags) {
    return [=](const Shader& s) {
      EXPECT_EQ(first(s).tcGen, kind);
      EXPECT_EQ(first(s).flags, layerFlags);
      EXPECT_EQ(s.flags, flags);
    };
  };
  // An alpha test turns the depth write off, and the order of the lines counts: "depthWrite" after
  // alphaFunc turns it on again, while before it the keyword is overruled. GT0 compares with 0,
  // and LT128 and GE128 with 0.5.
  auto alpha = [&](int func, float ref, int depthWrite) {
    return [=](const Shader& s) {
      EXPECT_EQ(first(s).alphaFunc, func);
      EXPECT_EQ(first(s).alphaRef, ref);
      EXPECT_EQ(first(s).depthWrite, depthWrite);
    };
  };
  // An unknown function keeps the default, and a second depthFunc line replaces the first.
  auto depth = [&](int func, int write) {
    return [=](const Shader& s) {
      EXPECT_EQ(first(s).depthFunc, func);
      EXPECT_EQ(first(s).depthWrite, write);
    };
  };
  // An unknown blend factor gives no warning. The lookup answers 0, which is the value of GL_ZERO,
  // so "GL_ONE GL_NO_SUCH_FACTOR" ends as the opaque pair with depth write on. A missing second
  // factor comes to the same value, but with a warning.
  Run({
      {"{\n}\n", "",
       [&](const Shader& s) {
         // An empty stage is kept and shows the defaults that the other rows start from: no
         // blending, an alpha test that passes everything, a less-or-equal depth test and depth
         // write on.
         const Layer& l = first(s);
         EXPECT_EQ(l.flags, 0u);
         EXPECT_EQ(l.numTextures, 0);
         EXPECT_EQ(l.blendSrc, kOne);
         EXPECT_EQ(l.blendDst, kZero);
         EXPECT_EQ(l.alphaFunc, kAlways);
         EXPECT_EQ(l.alphaRef, 1.0f);
         EXPECT_EQ(l.depthFunc, kLequal);
         EXPECT_EQ(l.depthWrite, 1);
       }},
      {"{\nmap textures/base/wall.tga\n}\n", "",
       [&](const Shader& s) {
         EXPECT_EQ(first(s).numTextures, 1);
         // The slot's name has lost the ".tga" of the script.
         EXPECT_EQ(image(first(s), 0), "textures/base/wall");
         EXPECT_EQ(s.flags, 0u);
       }},
      {"nomipmaps\n{\nmap $lightmap\n}\n", "",
       [&](const Shader& s) {
         // The lightmap is a mark on the stage and not an image, so the image count stays 0. The
         // material's nomipmaps does not show in the flags of such a stage, although it stays in
         // the record's.
         const Layer& l = first(s);
         EXPECT_EQ(l.flags, LAYER_LIGHTMAP);
         EXPECT_EQ(l.tcGen, TCGEN_LIGHTMAP);
         EXPECT_EQ(l.rgbGen.kind, RGBGEN_IDENTITY);
         EXPECT_EQ(l.numTextures, 0);
         EXPECT_EQ(l.textures[0], nullptr);
         EXPECT_EQ(s.flags, SHADER_NOMIPMAPS | SHADER_LIGHTMAP);
       }},
      {"{\nmap\n}\n", "*** Warning: parameter expected in line 4\n",
       [&](const Shader& s) { EXPECT_EQ(first(s).numTextures, 0); }},
      {"{\nclampMap gfx/x.tga\n}\n", "",
       [&](const Shader& s) {
         // Clamping is noted twice, on the stage and in the request for the image.
         EXPECT_EQ(first(s).flags, LAYER_CLAMP);
         EXPECT_EQ(image(first(s), 0), "gfx/x");
         EXPECT_EQ(ImageFlags(first(s).textures[0]), TEXFLAG_CLAMP);
       }},
      {"{\nanimMap 5 a.tga b.tga c.tga\n}\n", "",
       [&](const Shader& s) {
         const Layer& l = first(s);
         // The first parameter is the frequency and the rest are images. A line with a frequency
         // and no image is accepted without a warning; a line with neither is not.
         EXPECT_EQ(l.animFreq, 5.0f);
         EXPECT_EQ(l.numTextures, 3);
         // The names are one letter each, so joining them checks all three and their order in one
         // comparison.
         EXPECT_EQ(image(l, 0) + image(l, 1) + image(l, 2), "abc");
         EXPECT_EQ(l.flags, 0u);
       }},
      {"{\nanimMap 5\n}\n", "", [&](const Shader& s) { EXPECT_EQ(first(s).numTextures, 0); }},
      {"{\nanimMap\n}\n", "*** Warning: parameter expected in line 4\n",
       [&](const Shader& s) { EXPECT_EQ(first(s).animFreq, 0.0f); }},
      {"{\nclampAnimMap 2 clamped0 clamped1\n}\n", "",
       [&](const Shader& s) {
         EXPECT_EQ(first(s).flags, LAYER_CLAMP);
         EXPECT_EQ(first(s).numTextures, 2);
         // Looks at the second image, to show that the clamp flag goes with later frames as well
         // as the first.
         EXPECT_EQ(ImageFlags(first(s).textures[1]), TEXFLAG_CLAMP);
       }},
      {"{\nblendFunc add\n}\n", "", blend(kOne, kOne, 0, SORT_ADDITIVE, RGBGEN_IDENTITYLIGHTING)},
      {"{\nblendFunc filter\n}\n", "", blend(kZero, kSrcColor, 0, SORT_BLEND, RGBGEN_IDENTITY)},
      {"{\nblendFunc Blend\n}\n", "", blend(kSrcAlpha, kOneMinusSrcAlpha, 0, SORT_BLEND, RGBGEN_IDENTITYLIGHTING)},
      {"{\nblendFunc GL_ONE GL_ZERO\n}\n", "", blend(kOne, kZero, 1, SORT_OPAQUE, RGBGEN_IDENTITYLIGHTING)},
      {"{\nblendFunc GL_ONE GL_ONE\n}\n", "", blend(kOne, kOne, 0, SORT_ADDITIVE, RGBGEN_IDENTITYLIGHTING)},
      {"{\nblendfunc gl_dst_color gl_zero\n}\n", "", blend(kDstColor, kZero, 0, SORT_BLEND, RGBGEN_IDENTITY)},
      {"{\nblendFunc GL_DST_COLOR GL_SRC_COLOR\n}\n", "", blend(kDstColor, kSrcColor, 0, SORT_BLEND, RGBGEN_IDENTITY)},
      {"{\nblendFunc GL_ZERO GL_SRC_COLOR\n}\n", "", blend(kZero, kSrcColor, 0, SORT_BLEND, RGBGEN_IDENTITY)},
      {"{\nblendFunc GL_ONE GL_NO_SUCH_FACTOR\n}\n", "", blend(kOne, kZero, 1, SORT_OPAQUE, RGBGEN_IDENTITYLIGHTING)},
      {"{\nblendFunc GL_SRC_ALPHA\n}\n", "*** Warning: parameter expected in line 4\n",
       blend(kSrcAlpha, kZero, 1, SORT_OPAQUE, RGBGEN_IDENTITYLIGHTING)},
      {"sort banner\n{\nblendFunc blend\n}\n", "", blend(kSrcAlpha, kOneMinusSrcAlpha, 0, SORT_BANNER, 0)},
      {"{\nblendFunc filter\nrgbGen vertex\n}\n", "", blend(kZero, kSrcColor, 0, SORT_BLEND, RGBGEN_VERTEX)},
      {"{\nblendFunc add\ndepthWrite\n}\n", "", blend(kOne, kOne, 1, SORT_ADDITIVE, 0)},
      {"{\nrgbGen vertex\n}\n", "", rgbGen(RGBGEN_VERTEX, SHADER_VERTEXCOLOR)},
      {"{\nrgbGen lightingDiffuse\n}\n", "", rgbGen(RGBGEN_LIGHTINGDIFFUSE, SHADER_VERTEXCOLOR)},
      {"{\nrgbGen oneMinusVertex\n}\n", "", rgbGen(RGBGEN_ONEMINUSVERTEX, SHADER_VERTEXCOLOR)},
      {"{\nrgbGen identity\n}\n", "", rgbGen(RGBGEN_IDENTITY, 0)},
      {"{\nrgbGen identityLighting\n}\n", "", rgbGen(RGBGEN_IDENTITYLIGHTING, 0)},
      {"{\nrgbGen exactVertex\n}\n", "*** Warning: invalid token: exactVertex in line 4\n",
       rgbGen(RGBGEN_IDENTITYLIGHTING, 0)},
      {"{\nrgbGen wave sin 0.5 0.25 0 2\n}\n", "",
       [&](const Shader& s) {
         // The function is compared as a float so that the whole wave fits in one vector. The
         // values come in the script's order: function, base, amplitude, phase, frequency.
         const WaveForm& w = first(s).rgbGen.wave;
         EXPECT_EQ(first(s).rgbGen.kind, RGBGEN_WAVE);
         EXPECT_EQ(std::vector<float>({w.func, w.base, w.amplitude, w.phase, w.frequency}),
                   (std::vector<float>{WAVE_SIN, 0.5f, 0.25f, 0, 2}));
       }},
      {"{\nrgbGen wave InverseSawtooth 1\n}\n", "",
       [&](const Shader& s) {
         // Values that are missing from a colour wave become 0 without a warning, unlike those of
         // a deformVertexes wave.
         const WaveForm& w = first(s).rgbGen.wave;
         EXPECT_EQ(std::vector<float>({w.func, w.base, w.amplitude, w.phase, w.frequency}),
                   (std::vector<float>{WAVE_INVERSESAWTOOTH, 1, 0, 0, 0}));
       }},
      {"{\nrgbGen wave noise 0 1 0 1\nrgbGen wave triangle 0 1 0 1\nrgbGen wave sawtooth 0 1 0 1\n}\n", "",
       [&](const Shader& s) { EXPECT_EQ(first(s).rgbGen.wave.func, WAVE_SAWTOOTH); }},
      {"{\nalphaGen lightingSpecular\nalphaGen wave sin 0 1 0 1\n}\n", "",
       [&](const Shader& s) { EXPECT_EQ(first(s).alphaGen.kind, 0); }},
      {"{\ntcGen environment\n}\n", "", tcGen(TCGEN_ENVIRONMENT, LAYER_ENVIRONMENT, SHADER_DEFORM)},
      {"{\ntcGen lightmap\n}\n", "", tcGen(TCGEN_LIGHTMAP, 0, 0)},
      {"{\ntcGen lightmap\ntcGen base\n}\n", "", tcGen(TCGEN_BASE, 0, 0)},
      {"{\ntcGen vector ( 1 0 0 ) ( 0 1 0 )\n}\n", "", tcGen(TCGEN_BASE, 0, 0)},
      {"{\ntcGen texture\n}\n", "*** Warning: invalid token: texture in line 4\n", tcGen(TCGEN_BASE, 0, 0)},
      {"{\ndepthFunc equal\n}\n", "", depth(kEqual, 1)},
      {"{\ndepthFunc equal\ndepthFunc lequal\n}\n", "", depth(kLequal, 1)},
      {"{\ndepthFunc greater\n}\n", "*** Warning: invalid token: greater in line 4\n", depth(kLequal, 1)},
      {"{\ndetail\n}\n", "", [&](const Shader& s) { EXPECT_EQ(first(s).flags, LAYER_DETAIL); }},
      {"{\nalphaFunc GT0\n}\n", "", alpha(kGreater, 0.0f, 0)},
      {"{\nalphaFunc lt128\n}\n", "", alpha(kLess, 0.5f, 0)},
      {"{\nalphaFunc GE128\n}\n", "", alpha(kGequal, 0.5f, 0)},
      {"{\ndepthWrite\nalphaFunc GE128\n}\n", "", alpha(kGequal, 0.5f, 0)},
      {"{\nalphaFunc GE128\ndepthWrite\n}\n", "", alpha(kGequal, 0.5f, 1)},
      {"{\nalphaFunc ge64\n}\n", "*** Warning: invalid token: ge64 in line 4\n", alpha(kAlways, 1.0f, 1)},
      {"{\nblendFunc add\ndepthMask extra\n}\n",
       "*** Warning: Undocumented command depthMask appears in line 5\n*** Warning: skipping extra in line 5\n",
       depth(kLequal, 1)},
      {"{\nalphaMap x.tga\n}\n", "*** Warning: Undocumented command alphaMap appears in line 4\n",
       [&](const Shader& s) { EXPECT_EQ(first(s).numTextures, 0); }},
  });
}

TEST_F(ShaderKeywordTest, TcModsAreKeptInScriptOrder) {
  const Shader* s = LoadBody(
      "{\nmap x\ntcMod rotate 30\ntcMod scale 2 3\ntcMod scroll 0.5 -1\ntcMod stretch sin 0.8 0.2 0 1\n"
      "tcMod transform 1 0 0 1 0.5 0.25\ntcMod turb 0 0.25 0 1\n}\n");
  EXPECT_EQ(Printed(), "");
  // One modifier is enough to mark both the record and the stage that holds it.
  EXPECT_EQ(s->flags, SHADER_TCMOD);
  EXPECT_EQ(s->layers[0]->flags, LAYER_TCMOD);
  // The expected list in script order. numParams counts the values the type uses, while params
  // spells out the whole array with its zeros. Stretch has 5 because the wave function comes
  // first; turb takes four numbers and no function.
  struct {
    int type;
    int numParams;
    std::vector<float> params;
  } expected[] = {
      {TCMOD_ROTATE, 1, {30, 0, 0, 0, 0, 0, 0, 0}},
      {TCMOD_SCALE, 2, {2, 3, 0, 0, 0, 0, 0, 0}},
      {TCMOD_SCROLL, 2, {0.5f, -1, 0, 0, 0, 0, 0, 0}},
      {TCMOD_STRETCH, 5, {WAVE_SIN, 0.8f, 0.2f, 0, 1, 0, 0, 0}},
      {TCMOD_TRANSFORM, 6, {1, 0, 0, 1, 0.5f, 0.25f, 0, 0}},
      {TCMOD_TURB, 4, {0, 0.25f, 0, 1, 0, 0, 0, 0}},
  };
  const struct TcMod* mod = s->layers[0]->tcMods;
  for (const auto& e : expected) {
    // ASSERT ends the test here if the list is too short, as the next lines read through the
    // pointer.
    ASSERT_NE(mod, nullptr);
    EXPECT_EQ(mod->type, e.type);
    EXPECT_EQ(mod->numParams, e.numParams);
    EXPECT_EQ(Params(mod), e.params);
    mod = mod->next;
  }
  // The list must end after the six modifiers of the script.
  EXPECT_EQ(mod, nullptr);

  // Lines with too few, too many or unknown words. A known type gets its node even when parameters
  // are missing, and extra ones are dropped without a warning. An unknown type adds no node.
  struct {
    const char* body;
    const char* printed;
    int nodes;
  } shortLines[] = {
      {"{\ntcMod entityTranslate\n}\n", "*** Warning: invalid token: entityTranslate in line 4\n", 0},
      {"{\ntcMod scale 2\n}\n", "*** Warning: parameter expected in line 4\n", 1},
      {"{\ntcMod stretch\n}\n", "*** Warning: parameter expected in line 4\n", 1},
      {"{\ntcMod scroll 1 2 3 4\n}\n", "", 1},
  };
  for (const auto& c : shortLines) {
    ForgetPrinted();
    const Shader* shader = LoadBody(c.body);
    EXPECT_EQ(Printed(), c.printed) << c.body;
    // Holds for the row without a node too: a word after tcMod, even an unknown one, sets the
    // record's flag.
    EXPECT_EQ(shader->flags, SHADER_TCMOD) << c.body;
    int nodes = 0;
    for (const struct TcMod* m = shader->layers[0]->tcMods; m != nullptr; m = m->next) ++nodes;
    EXPECT_EQ(nodes, c.nodes) << c.body;
  }
  ForgetPrinted();
  const Shader* missing = LoadBody("{\ntcMod\n}\n");
  EXPECT_EQ(Printed(), "*** Warning: parameter expected in line 4\n");
  // With no word after tcMod the line stops earlier, and the flag stays clear.
  EXPECT_EQ(missing->flags, 0u);
}

TEST_F(ShaderKeywordTest, BlendingDecidesTheSortOnTheFirstStageOnly) {
  const Shader* add = LoadBody("{\nmap a\n}\n{\nmap b\nblendFunc add\n}\n");
  EXPECT_EQ(add->sort, SORT_OPAQUE);
  // The second stage blends and gives up its depth write, but the material keeps the opaque sort
  // its first stage left it with.
  EXPECT_EQ(add->layers[1]->depthWrite, 0);

  // Only the first stage writes depth with the opaque pair.
  const Shader* opaque = LoadBody("{\nmap a\n}\n{\nmap b\nblendFunc GL_ONE GL_ZERO\n}\n");
  EXPECT_EQ(opaque->layers[1]->depthWrite, 0);

  // Materials without lightmaps draw their later stages at full brightness.
  const Shader* unlit = LoadBody("surfaceParm nolightmap\n{\nmap a\nblendFunc blend\n}\n{\nmap b\nblendFunc blend\n}\n");
  // Both stages have the same blendFunc line, so the different colours come from their position
  // and the nolightmap flag alone.
  EXPECT_EQ(unlit->layers[0]->rgbGen.kind, RGBGEN_IDENTITYLIGHTING);
  EXPECT_EQ(unlit->layers[1]->rgbGen.kind, RGBGEN_IDENTITY);
  EXPECT_EQ(unlit->sort, SORT_BLEND);

  // Mipmap flags reach only the stages after them.
  const Shader* late = LoadBody("{\nmap late0\n}\nnopicmip\n{\nmap late1\n}\n");
  EXPECT_EQ(late->layers[0]->flags, 0u);
  EXPECT_EQ(late->layers[1]->flags, LAYER_NOPICMIP);
  // The two stages use different image names, so each image's flags come from its own stage's
  // request.
  EXPECT_EQ(ImageFlags(late->layers[0]->textures[0]), 0);
  EXPECT_EQ(ImageFlags(late->layers[1]->textures[0]), TEXFLAG_NOPICMIP);
  EXPECT_EQ(Printed(), "");
}

TEST_F(ShaderKeywordTest, AMaterialKeepsEightStagesAndAStageEightImages) {
  std::string body;
  for (int i = 0; i < 9; ++i) body += "{\nmap stage" + std::to_string(i) + "\n}\n";
  const Shader* s = LoadBody(body + "cull none\n");
  EXPECT_EQ(s->numLayers, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ImageName(s->layers[i]->textures[0]), "stage" + std::to_string(i));
  // The ninth stage takes no image, and the body goes on after it.
  EXPECT_EQ(ImageNames().size(), 8u);
  EXPECT_EQ(s->cull, CULL_NONE);
  EXPECT_EQ(Printed(), "*** Warning: more than 8 stages, skipping the stage in line 27\n");

  ForgetPrinted();
  // Ten frames are offered and f0 to f7 are kept. One warning names f8 and covers f9 as well, and
  // the blendFunc on the next line must still be read.
  const Shader* frames = LoadBody("{\nanimMap 10 f0 f1 f2 f3 f4 f5 f6 f7 f8 f9\nblendFunc add\n}\n");
  EXPECT_EQ(frames->layers[0]->numTextures, 8);
  EXPECT_EQ(ImageName(frames->layers[0]->textures[7]), "f7");
  // Eight images from the stages above and eight frames. f8 and f9 are not even requested, or
  // there would be more slots.
  EXPECT_EQ(ImageNames().size(), 16u);
  EXPECT_EQ(frames->sort, SORT_ADDITIVE);
  EXPECT_EQ(Printed(), "*** Warning: more than 8 images, skipping f8 and the rest of line 4\n");
}

TEST_F(ShaderKeywordTest, SidesAndImagesPastFullTablesGetTheDefaults) {
  // Each sky line gives back the sides of the one before; they keep their slots until the
  // next Reload, so the 85th box fills the table.
  std::string skies;
  for (int i = 0; i < 90; ++i) skies += "skyParms env/sky" + std::to_string(i) + " 0 -\n";
  const Shader* sky = LoadBody(skies);
  EXPECT_EQ(shaders->GetCount(), ShaderMng::MAX_SLOTS - 2);
  // Boxes 0 to 83 take 84 * 6 = 504 slots and box 84 takes five more, so its last side, "_dn", is
  // the first to be refused. The five boxes after it are refused whole, which gives 1 + 5 * 6 = 31
  // warnings.
  EXPECT_EQ(harness.output.Count("### warning: no room for shader 'env/sky"), 1 + 5 * 6);
  EXPECT_TRUE(harness.output.Printed("### warning: no room for shader 'env/sky84_dn', using the default shader\n"));
  // All six sides of the last box fall back to one and the same default material.
  const int side = sky->farBox[0];
  for (int i = 1; i < 6; ++i) EXPECT_EQ(sky->farBox[i], side) << i;
  // One reference for each side of the box in use. The earlier boxes that fell back to the default
  // have given theirs back.
  EXPECT_EQ(shaders->GetSlot(side).refCount, 6);
  ASSERT_NE(shaders->GetShader(side), nullptr);
  EXPECT_EQ(shaders->GetShader(side)->flags, static_cast<uint32_t>(SHADER_DEFAULT));
  EXPECT_EQ(shaders->GetShader(side)->layers[0]->textures[0], shaders->GetDefaultImage());

  ForgetPrinted();
  std::string images = "{\n";
  // Each map line replaces the image before it, but the old slots stay taken, so a single stage
  // can fill the image table.
  for (int i = 0; i < 1030; ++i) images += "map image" + std::to_string(i) + "\n";
  const Shader* stage = LoadBody(images + "animMap 1 more0 more1\n}\n");
  EXPECT_EQ(shaders->TexMng::GetCount(), TexMng::MAX_SLOTS);
  // ASSERT, because both images are read below. The stage still counts its frames when neither
  // found a slot.
  ASSERT_EQ(stage->layers[0]->numTextures, 2);
  EXPECT_EQ(stage->layers[0]->textures[0], shaders->GetDefaultImage());
  EXPECT_EQ(stage->layers[0]->textures[1], shaders->GetDefaultImage());
  // image0 to image1023 fill the table. The six names from image1024 to image1029 are refused, and
  // so are more0 and more1, which makes 8.
  EXPECT_EQ(harness.output.Count("*** Warning: no room for the image "), 8);
  EXPECT_TRUE(harness.output.Printed("*** Warning: no room for the image image1024, using the default image\n"));
  EXPECT_TRUE(harness.output.Printed("*** Warning: no room for the image more1, using the default image\n"));
}

TEST_F(ShaderKeywordTest, ANewImageLineGivesBackTheStagesOldImages) {
  // In the first stage four lines in a row take the place of one another, whichever keyword they
  // use. In the second, "$lightmap" has to release the frames as well, although it brings no image
  // of its own.
  const Shader* s = LoadBody("{\nmap a\nmap b\nanimMap 1 c d\nclampMap e\n}\n{\nanimMap 1 f g\nmap $lightmap\n}\n");
  EXPECT_EQ(ImageName(s->layers[0]->textures[0]), "e");
  EXPECT_EQ(s->layers[0]->numTextures, 1);
  EXPECT_EQ(s->layers[1]->numTextures, 0);
  for (int i = 0; i < TexMng::MAX_SLOTS; ++i) {
    const TexMng::Slot& slot = shaders->TexMng::GetSlot(i);
    if (slot.name == nullptr) continue;
    // Only "e" is still in use. The other images keep their named slots, with no reference left on
    // them.
    EXPECT_EQ(slot.refCount, std::string(slot.name) == "e" ? 1 : 0) << slot.name;
  }
}

// Definitions as the free game data writes them: a comment after a keyword's parameters, and
// lines ended by a carriage return alone, end the keyword's line; the keyword on the next line
// is read as a keyword.
TEST_F(ShaderKeywordTest, CommentsAndLoneCarriageReturnsEndAKeywordsLine) {
  // The rows hold a whole script and not just a body, because the line ends around the name and
  // the braces are part of the case.
  struct DataCase {
    const char* label;
    std::string script;
    const char* printed;
    Check check;
  };
  const DataCase cases[] = {
      {"oasky.shader",
       "textures/skies/earthsky01\r\n{\r\n\tqer_editorimage textures/skies/earthsky01\r\n\tsurfaceparm noimpact\r\n"
       "\tsurfaceparm nolightmap\r\n\tsurfaceparm sky\r\n\tq3map_sun 0.933333 0.541176 03.13725 60 160 11\r\n"
       "\tq3map_surfacelight 80 //Diffuse light\r\n\tskyParms env/earthsky/earthsky 1024 -\r\n}\r\n",
       "",
       [&](const Shader& s) {
         // The comment after q3map_surfacelight must end with its line, or skyParms would be lost
         // with it.
         EXPECT_EQ(MaterialName(s.farBox[0]), "env/earthsky/earthsky_ft");
         EXPECT_EQ(MaterialName(s.farBox[5]), "env/earthsky/earthsky_dn");
         EXPECT_EQ(s.nearBox[0], -1);
         EXPECT_EQ(s.cloudHeight, 1024.0f);
         // Of the three surfaceparm lines only nolightmap leaves a flag; noimpact and sky are
         // accepted without one.
         EXPECT_EQ(s.flags, SHADER_NOLIGHTMAP);
       }},
      {"am_cf_models.shader",
       "models/mapobjects/cosmoflash/torch1\r{\r\n\n    {\r\n        map models/mapobjects/cosmoflash/torch1.tga\n"
       "\t\trgbGen identity\r\n\t}\n\t\n\t{\r\t\tmap $lightmap \r\t\tblendfunc filter\r\t\trgbGen identity\r\t}\n}\n",
       "",
       [&](const Shader& s) {
         // The second stage is written with carriage returns alone. If they did not end a line,
         // blendfunc and rgbGen would be taken as more words after "$lightmap".
         ASSERT_EQ(s.numLayers, 2);
         const Layer& lightmap = *s.layers[1];
         EXPECT_EQ(lightmap.flags, LAYER_LIGHTMAP);
         EXPECT_EQ(lightmap.blendSrc, kZero);
         EXPECT_EQ(lightmap.blendDst, kSrcColor);
         EXPECT_EQ(lightmap.depthWrite, 0);
         EXPECT_EQ(lightmap.rgbGen.kind, RGBGEN_IDENTITY);
       }},
      // The commented-out line ends at its carriage return, before the stage that follows.
      {"am_cosmoflash.shader",
       "textures/cosmo_sfx/dm17_jpad\n{\n        qer_editorimage textures/cosmo_sfx/e8jumpspawn02red.tga\n"
       "        surfaceparm nomarks\n        surfaceparm metalsteps\r        q3map_surfacelight 15000\n"
       "//        q3map_lightimage textures/sfx/jc2.jpg\r\r\n\t{\r\t\tclampmap textures/sfx/jc2.jpg\r"
       "\t\ttcMod stretch sin 1.2 .8 0 1.5\r\n\t\trgbGen wave square .5 .5 .25 1.5\n\t}\r    {\n"
       "        map textures/cosmo_sfx/e8jumpspawn02red.tga\n\t\tblendfunc blend\n\t\trgbGen identity\r\t}\r\t{\r"
       "\t\tmap $lightmap \r\t\tblendfunc gl_dst_color gl_one_minus_dst_alpha\r\t\trgbGen identity\r"
       "\t\ttcGen lightmap \r\t}\n}\n",
       "",
       [&](const Shader& s) {
         // Three stages show that the commented-out line stopped at its carriage return. Reading
         // on to the next line feed would work here only because a blank line follows, so the
         // stages after it matter too.
         ASSERT_EQ(s.numLayers, 3);
         const Layer& clamped = *s.layers[0];
         EXPECT_EQ(ImageName(clamped.textures[0]), "textures/sfx/jc2");
         ASSERT_NE(clamped.tcMods, nullptr);
         EXPECT_EQ(clamped.tcMods->type, TCMOD_STRETCH);
         EXPECT_EQ(clamped.rgbGen.kind, RGBGEN_WAVE);
         // GL_SRC_ALPHA comes from the short word "blend"; the next stage names its factors in
         // full and in lower case.
         EXPECT_EQ(s.layers[1]->blendSrc, kSrcAlpha);
         EXPECT_EQ(s.layers[2]->blendDst, kOneMinusDstAlpha);
         EXPECT_EQ(s.layers[2]->rgbGen.kind, RGBGEN_IDENTITY);
         EXPECT_EQ(s.layers[2]->tcGen, TCGEN_LIGHTMAP);
       }},
      // A keyword the parser does not know takes its line with it, comment and all, as before.
      {"nki.shader",
       "textures/nki_shaders/tropicalsky\r\n{\r\n"
       "\tq3map_lightmapFilterRadius 0 8 //to blur q3map_skylight when it has less than 4 iterations, to avoid "
       "the \"stadium effect\"\r\n//\tq3map_skylight amount iterations\r\n\tq3map_skylight 70 4\r\n"
       "\tskyParms env/sky1/sky001 512 -\r\n}\r",
       "*** Warning: invalid token: q3map_lightmapFilterRadius in line 3\n"
       "*** Warning: skipping 0 in line 3\n"
       "*** Warning: skipping 8 in line 3\n"
       "*** Warning: invalid token: q3map_skylight in line 5\n"
       "*** Warning: skipping 70 in line 5\n"
       "*** Warning: skipping 4 in line 5\n",
       [&](const Shader& s) {
         EXPECT_EQ(MaterialName(s.farBox[0]), "env/sky1/sky001_ft");
         EXPECT_EQ(s.cloudHeight, 512.0f);
       }},
  };
  for (const DataCase& c : cases) {
    SCOPED_TRACE(c.label);
    ForgetPrinted();
    // Uses LoadFirst and not LoadBody, since these scripts bring their own name and braces.
    const Shader* shader = LoadFirst(c.script);
    EXPECT_EQ(Printed(), c.printed);
    c.check(*shader);
  }
}

}  // namespace
