/*
 * Exercises the material manager's table of counted names and the images behind it. Load hands out
 * a slot and counts a holder, Release takes one off, and the next Reload builds waiting materials
 * and frees slots without holders; their images go later, at Update. A new name that finds the
 * table full is the exception and gets a ready default at once. Purge empties the table whatever
 * is still held. Handles, counts, records and printed warnings are compared after these steps.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "Common/Shader.h"
#include "Common/TesIRender.h"
#include "Engine/include/Shader.h"
#include "Kernel/include/Kernel.h"
#include "tests/engine/RecordingRender.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/ModuleHarness.h"

namespace {


// OpenGL's GL_DST_COLOR. As source factor, with zero as destination factor, it multiplies a stage
// by what is already in the frame buffer, which lays the texture over its lightmap.
constexpr int32_t kGlDstColor = 0x0306;

// Points fsys and render at the fakes before the manager is made and clears them after it is gone,
// so the manager has both for its whole life.
class ShaderMngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fsys = &files;
    render = &recorder;
    shaders.reset(new ShaderMng());
  }
  void TearDown() override {
    shaders.reset();
    render = nullptr;
    fsys = nullptr;
  }

  const std::string& Printed() { return harness.output.text; }
  void ForgetPrinted() { harness.output.text.clear(); }
  // The name of the image slot that holds an image.
  const char* ImageName(const TexDesc* image) {
    for (int i = 0; i < TexMng::MAX_SLOTS; ++i) {
      // ShaderMng has a GetSlot of its own for materials; the TexMng:: prefix reaches the one for
      // images. GetCount is split the same way.
      const TexMng::Slot& slot = shaders->TexMng::GetSlot(i);
      if (slot.image == image) return slot.name;
    }
    return nullptr;
  }
  int ImageFlags(const TexDesc* image) {
    for (int i = 0; i < TexMng::MAX_SLOTS; ++i) {
      const TexMng::Slot& slot = shaders->TexMng::GetSlot(i);
      if (slot.image == image) return slot.flags;
    }
    return -1;
  }
  int Images() { return shaders->TexMng::GetCount(); }

  ModuleHarness harness;
  FakeFileSystem files;
  RecordingRender recorder;
  std::unique_ptr<ShaderMng> shaders;
};

TEST_F(ShaderMngTest, NamesShareOneCountedSlotWithoutRegardToCase) {
  EXPECT_EQ(shaders->Load("NoShader", 0, 1), -1);
  EXPECT_EQ(Printed(), "### warning: trying to load null shader\n");
  EXPECT_EQ(shaders->GetCount(), 0);

  const int a = shaders->Load("textures/a", 4, 3);
  // A second load only adds a holder: the flags 4 and kind 3 of the first load stay, not 9 and 1.
  EXPECT_EQ(shaders->Load("TEXTURES/A", 9, 1), a);
  const int b = shaders->Load("textures/b", 0, 1);
  EXPECT_NE(a, b);
  EXPECT_EQ(shaders->GetCount(), 2);
  EXPECT_EQ(shaders->GetSlot(a).refCount, 2);
  EXPECT_EQ(shaders->GetSlot(a).surfaceFlags, 4);
  EXPECT_EQ(shaders->GetSlot(a).kind, 3);
  EXPECT_EQ(shaders->GetShader(a), nullptr);  // built by the next Reload only

  ForgetPrinted();
  shaders->Release(a);
  EXPECT_EQ(shaders->GetSlot(a).refCount, 1);
  shaders->Release(a);
  // One release more than there were loads: the count stays at 0 and a warning is printed.
  shaders->Release(a);
  EXPECT_EQ(shaders->GetSlot(a).refCount, 0);
  EXPECT_EQ(Printed(), "### warning: decreasing zero reference counter\n");
}

TEST_F(ShaderMngTest, HandlesOutsideTheTableAreRefusedWithoutAnAssertion) {
  // Handle -1 is what Load returns for no material, so asking for it is silent. 7 lies inside the
  // table but is empty: releasing it warns twice and must leave the count at 0, not -1.
  const struct {
    int handle;
    const char* release;
    const char* get;
  } rows[] = {
      {-1, "### warning: Deleting null shader\n", ""},
      {-2, "### warning: Deleting null shader\n", "### warning: no shader -2\n"},
      {INT_MIN, "### warning: Deleting null shader\n", "### warning: no shader -2147483648\n"},
      {512, "### warning: Deleting shader 512 outside the table\n", "### warning: no shader 512\n"},
      {100000, "### warning: Deleting shader 100000 outside the table\n", "### warning: no shader 100000\n"},
      {7,
       "### warning: Deleting unnamed shader\n"
       "### warning: decreasing zero reference counter\n",
       ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.handle);
    ForgetPrinted();
    shaders->Release(row.handle);
    EXPECT_EQ(Printed(), row.release);
    ForgetPrinted();
    EXPECT_EQ(shaders->GetShader(row.handle), nullptr);
    EXPECT_EQ(Printed(), row.get);
  }
  EXPECT_EQ(shaders->GetSlot(7).refCount, 0);
}

// Three slots stay free for the materials that stand in for names past the table, one for
// each kind of default.
TEST_F(ShaderMngTest, NamesPastAFullTableGetTheDefaultOfTheirKind) {
  const int names = ShaderMng::MAX_SLOTS - 3;
  for (int i = 0; i < names; ++i) {
    ASSERT_EQ(shaders->Load(("m" + std::to_string(i)).c_str(), 0, 3), i);
  }
  EXPECT_EQ(shaders->Load("m0", 0, 3), 0);
  ForgetPrinted();

  // Kinds 0, 1 and 2 share one default, where stage 0 is the lightmap and the image therefore sits
  // in stage 1. Kinds 3 and 5 have the image in stage 0.
  const struct {
    const char* name;
    int surfaceFlags;
    int kind;
    uint32_t flags;
    int32_t builtSurfaceFlags;  // a face's own flags are not passed on
    int imageStage;
  } rows[] = {
      {"gfx/2d/late", 0, 3, 0x220, 0, 0},
      {"env/late_ft", 7, 5, 0x200, 7, 0},
      {"textures/late/clip", 0x80, 1, 0x210, 0, 1},
      {"textures/late/curve", 0, 2, 0x210, 0, 1},
      {"textures/late/odd", 0, 0, 0x210, 0, 1},
  };
  std::vector<int> handles;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ForgetPrinted();
    const int handle = shaders->Load(row.name, row.surfaceFlags, row.kind);
    handles.push_back(handle);
    EXPECT_EQ(Printed(), "### warning: no room for shader '" + std::string(row.name) + "', using the default shader\n");
    ASSERT_GE(handle, names);
    ASSERT_LT(handle, ShaderMng::MAX_SLOTS);
    // Built at once: a name asked for in play is drawn without waiting for the next Reload.
    const Shader* shader = shaders->GetShader(handle);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->flags, row.flags);
    EXPECT_EQ(shader->surfaceFlags, row.builtSurfaceFlags);
    EXPECT_EQ(shader->layers[row.imageStage]->textures[0], shaders->GetDefaultImage());
  }
  EXPECT_EQ(handles[3], handles[2]);
  EXPECT_EQ(handles[4], handles[2]);
  EXPECT_EQ(shaders->GetSlot(handles[2]).refCount, 3);
  EXPECT_EQ(shaders->GetCount(), ShaderMng::MAX_SLOTS);
  // The names are still waiting for a Reload, so they hold no images yet.
  EXPECT_EQ(Images(), 0);

  // The defaults take no image slot, and a Reload keeps them while they are held.
  shaders->Reload();
  shaders->Update();
  EXPECT_EQ(Images(), names);
  EXPECT_EQ(shaders->GetShader(handles[0])->layers[0]->textures[0], shaders->GetDefaultImage());

  // Each name given back drops one reference; the last one frees the default at the next
  // Reload, and a new name past the table makes it again.
  shaders->Release(handles[2]);
  shaders->Release(handles[3]);
  // Two of three holders are gone, so the default must stay until the third lets go.
  EXPECT_NE(shaders->GetShader(handles[2]), nullptr);
  shaders->Release(handles[4]);
  ForgetPrinted();
  shaders->Reload();
  EXPECT_EQ(shaders->GetSlot(handles[2]).name, nullptr);
  EXPECT_EQ(shaders->GetCount(), ShaderMng::MAX_SLOTS - 1);
  const int again = shaders->Load("textures/later", 0, 1);
  EXPECT_NE(shaders->GetShader(again), nullptr);
  EXPECT_EQ(shaders->GetCount(), ShaderMng::MAX_SLOTS);

  // Purged while held, the defaults are made again when asked for.
  shaders->Purge();
  EXPECT_EQ(shaders->GetCount(), 0);
  for (int i = 0; i < names; ++i) shaders->Load(("n" + std::to_string(i)).c_str(), 0, 3);
  EXPECT_NE(shaders->GetShader(shaders->Load("gfx/2d/after", 0, 3)), nullptr);
  // Only the default that was asked for is made again, not all three.
  EXPECT_EQ(shaders->GetCount(), names + 1);
}

// What a default material's stage must hold.
struct StageRow {
  uint32_t flags;
  int32_t depthWrite;
  int32_t blendSrc;
  int32_t blendDst;
  int32_t rgbGen;
  int32_t tcGen;
  bool image;  // one image of the material's name
  int imageFlags;
};

TEST_F(ShaderMngTest, NamesNoScriptDefinesGetTheDefaultOfTheirKind) {
  const StageRow vertexColour = {0, 1, TES_GLCONST_ONE, TES_GLCONST_ZERO, RGBGEN_VERTEX, TCGEN_BASE, true, 0};
  const StageRow sky = {7, 0, TES_GLCONST_ONE, TES_GLCONST_ZERO, RGBGEN_IDENTITYLIGHTING, TCGEN_BASE, true, 7};
  const StageRow lightmap = {0x17, 1, TES_GLCONST_ONE, TES_GLCONST_ZERO, RGBGEN_IDENTITY, TCGEN_LIGHTMAP, false, 0};
  const StageRow texture = {0, 1, kGlDstColor, TES_GLCONST_ZERO, RGBGEN_IDENTITYLIGHTING, TCGEN_BASE, true, 0};
  // Kinds 3 and 5 build one stage, kinds 0, 1 and 2 a lightmap and the texture multiplied over it.
  // The lightmap stage has no image of its own. The floor's surface flags 0x10 reach the material
  // but not its image.
  const struct {
    const char* name;
    int kind;
    int surfaceFlags;
    uint32_t flags;
    std::vector<StageRow> stages;
  } rows[] = {
      {"gfx/2d/bigchars", 3, 0, 0x220, {vertexColour}},
      {"env/sky_ft", 5, 7, 0x200, {sky}},
      {"textures/base/floor", 1, 0x10, 0x210, {lightmap, texture}},
      {"textures/base/curve", 2, 0, 0x210, {lightmap, texture}},
      {"textures/base/odd", 0, 0, 0x210, {lightmap, texture}},
  };
  for (const auto& row : rows) shaders->Load(row.name, row.surfaceFlags, row.kind);
  shaders->Reload();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Loading again only fetches the handle; the other flags and kind given here must not replace
    // those of the first load.
    const Shader* shader = shaders->GetShader(shaders->Load(row.name, 0, 1));
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->flags, row.flags);
    EXPECT_EQ(shader->surfaceFlags, row.surfaceFlags);
    EXPECT_EQ(shader->cull, CULL_BACK);
    EXPECT_EQ(shader->sort, SORT_OPAQUE);
    EXPECT_EQ(shader->deform.kind, DEFORM_NONE);
    for (float param : shader->deform.params) EXPECT_EQ(param, 0.0f);
    for (int i = 0; i < 6; ++i) {
      // -1 stands for no side, the same value Load gives for no material.
      EXPECT_EQ(shader->farBox[i], -1) << i;
      EXPECT_EQ(shader->nearBox[i], -1) << i;
    }
    ASSERT_EQ(shader->numLayers, static_cast<int>(row.stages.size()));
    // The stage list ends with a null pointer, so it can also be walked without the count.
    EXPECT_EQ(shader->layers[shader->numLayers], nullptr);
    for (size_t i = 0; i < row.stages.size(); ++i) {
      SCOPED_TRACE(i);
      const StageRow& want = row.stages[i];
      const Layer* layer = shader->layers[i];
      ASSERT_NE(layer, nullptr);
      EXPECT_EQ(layer->flags, want.flags);
      EXPECT_EQ(layer->depthWrite, want.depthWrite);
      EXPECT_EQ(layer->blendSrc, want.blendSrc);
      EXPECT_EQ(layer->blendDst, want.blendDst);
      EXPECT_EQ(layer->rgbGen.kind, want.rgbGen);
      EXPECT_EQ(layer->tcGen, want.tcGen);
      EXPECT_EQ(layer->depthFunc, TES_GLCONST_LEQUAL);
      EXPECT_EQ(layer->alphaFunc, TES_GLCONST_ALWAYS);
      EXPECT_EQ(layer->tcMods, nullptr);
      ASSERT_EQ(layer->numTextures, want.image ? 1 : 0);
      if (want.image) {
        EXPECT_STREQ(ImageName(layer->textures[0]), row.name);
        EXPECT_EQ(ImageFlags(layer->textures[0]), want.imageFlags);
      }
    }
  }
}

TEST_F(ShaderMngTest, ReloadBuildsWhatWaitsAndFreesWhatNobodyHolds) {
  const int kept = shaders->Load("gfx/2d/logo", 0, 3);
  const int dropped = shaders->Load("textures/map/wall", 0, 1);
  shaders->Reload();
  EXPECT_EQ(Printed(), "--- Reading Shaders:\nShaderMng: 2 shaders in memory\n");
  const Shader* logo = shaders->GetShader(kept);
  ASSERT_NE(logo, nullptr);
  ASSERT_NE(shaders->GetShader(dropped), nullptr);

  // A released name loaded again before the next Reload keeps its slot and record.
  shaders->Release(kept);
  // At a count of 0 the slot is still there, because freeing waits for Reload. This load raises it
  // to 1 in time, and the pointer comparison below shows that the record was not rebuilt.
  EXPECT_EQ(shaders->Load("gfx/2d/logo", 0, 3), kept);
  shaders->Release(dropped);
  ForgetPrinted();
  shaders->Reload();
  EXPECT_EQ(Printed(), "--- Reading Shaders:\nShaderMng: 1 shaders in memory\n");
  EXPECT_EQ(shaders->GetShader(kept), logo);
  EXPECT_EQ(shaders->GetShader(dropped), nullptr);
  EXPECT_EQ(shaders->GetSlot(dropped).name, nullptr);

  // The images follow their materials at the texture manager's next update.
  shaders->Update();
  EXPECT_EQ(Images(), 1);
}

TEST_F(ShaderMngTest, PurgeReportsAndFreesWhatIsStillHeld) {
  const int logo = shaders->Load("gfx/2d/logo", 0, 3);
  shaders->Load("gfx/2d/logo", 0, 3);
  shaders->Load("gfx/2d/waiting", 0, 3);
  shaders->Reload();
  // Loaded after the Reload, so this one has not been built yet. Purge must still report and free
  // it.
  shaders->Load("gfx/2d/late", 0, 3);
  ForgetPrinted();
  shaders->Purge();
  // Each line gives the number of holders and the name, in slot order: the logo was loaded twice.
  EXPECT_EQ(Printed(),
            "### Deleting: 2 - gfx/2d/logo\n### Deleting: 1 - gfx/2d/waiting\n### Deleting: 1 - gfx/2d/late\n");
  EXPECT_EQ(shaders->GetCount(), 0);
  EXPECT_EQ(shaders->GetShader(logo), nullptr);
  shaders->Update();
  EXPECT_EQ(Images(), 0);
}

TEST_F(ShaderMngTest, AFreedSlotKeepsNoStaleReferenceCount) {
  // The shutdown order of the engine (Reload, Purge), then the next start's Reload.
  const int first = shaders->Load("gfx/2d/first", 0, 3);
  shaders->Reload();
  shaders->Purge();
  // Purge clears the count together with the name. The Reload below then finds an empty slot, and
  // a load that reuses it starts at 1 rather than 2.
  EXPECT_EQ(shaders->GetSlot(first).refCount, 0);
  shaders->Reload();
  EXPECT_EQ(shaders->GetSlot(first).name, nullptr);
  EXPECT_EQ(shaders->GetShader(first), nullptr);
  EXPECT_EQ(shaders->GetCount(), 0);
  EXPECT_EQ(shaders->Load("gfx/2d/second", 0, 3), first);
  EXPECT_EQ(shaders->GetSlot(first).refCount, 1);
}

TEST_F(ShaderMngTest, AMaterialGivesBackItsSkyBoxSides) {
  const char* const suffixes[6] = {"_ft", "_bk", "_lf", "_rt", "_up", "_dn"};
  const int sky = shaders->Load("textures/skies/storm", 4, 1);
  shaders->Reload();
  Shader* record = shaders->GetShader(sky);
  ASSERT_NE(record, nullptr);
  // What the script's sky parameters do: the far box's sides, loaded as sky-box sides.
  for (int i = 0; i < 6; ++i) {
    // The record owns one reference to each side, and the test itself keeps none.
    record->farBox[i] = shaders->Load((std::string("env/storm") + suffixes[i]).c_str(), 7, 5);
    ASSERT_GT(record->farBox[i], sky);
  }
  shaders->Reload();
  EXPECT_EQ(shaders->GetCount(), 7);
  EXPECT_EQ(shaders->GetShader(record->farBox[0])->flags, static_cast<uint32_t>(SHADER_DEFAULT));

  shaders->Release(sky);
  // One Reload must free all seven: letting the sky go releases its sides, whose counts drop from
  // 1 to 0 during the same call.
  shaders->Reload();
  EXPECT_EQ(shaders->GetCount(), 0);
  shaders->Update();
  EXPECT_EQ(Images(), 0);
}

TEST_F(ShaderMngTest, APurgeFreesSkyBoxSidesWhicheverComesFirst) {
  // The side's slot lies before the material that holds it.
  const int side = shaders->Load("env/early_ft", 7, 5);
  const int sky = shaders->Load("textures/skies/early", 4, 1);
  shaders->Reload();
  // A second load of the side's name, so its count is 2: one for the test and one for the record.
  shaders->GetShader(sky)->farBox[0] = shaders->Load("env/early_ft", 7, 5);
  ForgetPrinted();
  shaders->Purge();
  // These two lines must be all: the sky's hold on its side may not bring a warning about a zero
  // counter, push the count below 0 or keep the slot.
  EXPECT_EQ(Printed(), "### Deleting: 2 - env/early_ft\n### Deleting: 1 - textures/skies/early\n");
  EXPECT_EQ(shaders->GetSlot(side).refCount, 0);
  EXPECT_EQ(shaders->GetCount(), 0);
}

TEST_F(ShaderMngTest, StagesAndImagesStopAtEight) {
  const int full = shaders->Load("textures/full", 0, 1);
  shaders->Reload();
  Shader* record = shaders->GetShader(full);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->numLayers, 2);
  // The default material brings 2 stages, so 6 more fill it to 8 and the next is refused with
  // null.
  for (int i = 2; i < TES_SHADER_MAXLAYERS; ++i) ASSERT_NE(shaders->AddStage(record), nullptr) << i;
  EXPECT_EQ(shaders->AddStage(record), nullptr);
  EXPECT_EQ(record->numLayers, 8);

  Layer* animated = record->layers[7];
  for (int i = 0; i < TES_LAYER_MAXTEXTURES; ++i) {
    EXPECT_TRUE(shaders->AddTexture(animated, ("frame" + std::to_string(i)).c_str(), 0)) << i;
  }
  const int images = Images();
  // A refused image must not take a slot in the image table, where no stage would be left to give
  // it back.
  EXPECT_FALSE(shaders->AddTexture(animated, "frame8", 0));
  EXPECT_EQ(Images(), images);
  EXPECT_EQ(animated->numTextures, 8);

  shaders->Release(full);
  shaders->Reload();
  // With the material gone, the eight frames and its own image are given back too.
  shaders->Update();
  EXPECT_EQ(Images(), 0);
}

}  // namespace
