/*
 * Queues strings and pictures through the engine's api, has one frame draw them, and compares what
 * reached the recording renderer: vertices, indexes, colours and material changes. Queued items
 * share the vertices and the item list of the frame. Running out of vertices prints a warning and
 * drops the item, while one item too many ends the program. Draw must run before the recorder is
 * read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "Common/TesIVarSystem.h"
#include "Kernel/include/Kernel.h"
#include "tests/engine/EngineFixture.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Each test starts with a font and a picture loaded and an empty record. LoadShadersAndTextures
// has to follow the two loads, and Forget comes last so that calls made by loading are not
// counted.
class OverlayTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    font = api->LoadShader("gfx/2d/bigchars", 0, 3);
    pic = api->LoadShader("gfx/2d/pic", 0, 3);
    api->LoadShadersAndTextures();
    recorder.Forget();
  }
  // The overlay's part of a frame: what DrawOverlays hands to the renderer.
  void Draw() {
    api->DrawOverlays();
    api->EndFrame();
  }
  int Draws() const {
    int n = 0;
    for (const std::string& call : recorder.calls) n += call == "DrawSurface";
    return n;
  }
  int MaterialChanges() const { return static_cast<int>(recorder.shaders.size()); }

  int font = -1;
  int pic = -1;
};

void ExpectVertex(const Vertex& v, float x, float y, float s, float t) {
  EXPECT_FLOAT_EQ(v.xyz[0], x);
  EXPECT_FLOAT_EQ(v.xyz[1], y);
  EXPECT_EQ(v.xyz[2], 0.0f);
  EXPECT_FLOAT_EQ(v.st[0], s);
  EXPECT_FLOAT_EQ(v.st[1], t);
}

TEST_F(OverlayTest, AGlyphCoversItsCellAtTheGivenScale) {
  api->DrawString("A", font, 10, 20, 2, 0);
  Draw();
  ASSERT_EQ(recorder.drawn.size(), 1u);
  const RecordingRender::Drawn& item = recorder.drawn[0];
  EXPECT_EQ(item.shader, api->GetShader(font));
  ASSERT_EQ(item.verts.size(), 4u);
  // Code 65 is row 4, column 1 of a 16 by 16 grid: s is 1/16 and t 4/16. The right edge is 15/256
  // further on, not a full 16/256. At scale 2 the 8 by 16 cell becomes 16 by 32.
  ExpectVertex(item.verts[0], 10, 20, 0.0625f, 0.25f);
  ExpectVertex(item.verts[1], 26, 20, 0.12109375f, 0.25f);
  ExpectVertex(item.verts[2], 10, 52, 0.0625f, 0.3125f);
  ExpectVertex(item.verts[3], 26, 52, 0.12109375f, 0.3125f);
  EXPECT_THAT(item.indexes, ElementsAre(0, 1, 2, 2, 1, 3));
  for (const Vertex& v : item.verts) EXPECT_THAT(v.rgba, ElementsAre(127, 127, 127, 255));
}

TEST_F(OverlayTest, ASpaceMovesThePenAndDrawsNothing) {
  api->DrawString("a b", font, 0, 0, 1.5f, 2);
  api->DrawString("", font, 0, 0, 1, 0);
  // The empty string still takes an item, drawn with no indexes; the null one takes none, so two
  // items are expected from three calls.
  api->DrawString(nullptr, font, 0, 0, 1, 0);
  Draw();
  ASSERT_EQ(recorder.drawn.size(), 2u);
  const RecordingRender::Drawn& text = recorder.drawn[0];
  ASSERT_EQ(text.indexes.size(), 12u);
  ASSERT_EQ(text.verts.size(), 8u);
  EXPECT_THAT(text.indexes, ElementsAre(0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7));
  // Two steps of 8 * 1.5, one for the a and one for the space.
  EXPECT_FLOAT_EQ(text.verts[4].xyz[0] - text.verts[0].xyz[0], 16 * 1.5f);
  EXPECT_THAT(text.verts[0].rgba, ElementsAre(0, 127, 0, 255));
  EXPECT_TRUE(recorder.drawn[1].indexes.empty());
}

TEST_F(OverlayTest, CodesFromOneHundredAndTwentyEightReadTheRowOneUnitLower) {
  const char text[] = {static_cast<char>(200), 0};
  api->DrawString(text, font, 0, 0, 1, 9);
  api->DrawString("x", font, 0, 0, 1, -1);
  Draw();
  ASSERT_EQ(recorder.drawn.size(), 2u);
  // 200 is row 12, column 8: s is 8/16 and t 12/16, less one.
  EXPECT_FLOAT_EQ(recorder.drawn[0].verts[0].st[0], 0.5f);
  EXPECT_FLOAT_EQ(recorder.drawn[0].verts[0].st[1], 0.75f - 1.0f);
  // Colour numbers outside 0 to 7 wrap into them.
  EXPECT_THAT(recorder.drawn[0].verts[0].rgba, ElementsAre(127, 0, 0, 255));
  EXPECT_THAT(recorder.drawn[1].verts[0].rgba, ElementsAre(0, 0, 0, 255));
}

TEST_F(OverlayTest, PicturesTakeTheCurrentColour) {
  // The first four numbers are two corners, not a corner and a size: x runs from 1 to 3 and y from
  // 2 to 4.
  api->DrawPic(pic, 1, 2, 3, 4, 0.1f, 0.2f, 0.3f, 0.4f);
  vars->CreateInt("r_overBrightBits", 1, 0);
  api->SetColor(1, 0.5f, 0, 1);
  api->DrawPic(pic, 0, 0, 1, 1, 0, 0, 1, 1);
  // The picture above keeps its halved colour (127 for 1, 63 for 0.5), though the setting has
  // changed by the time the frame is drawn.
  vars->SetInt("r_overBrightBits", 0, 0);
  api->SetColor(1, 0.5f, 0, 1);
  api->DrawPic(pic, 0, 0, 1, 1, 0, 0, 1, 1);
  // Values are clamped to the range 0 to 1: 2 gives 255 and -1 gives 0.
  api->SetColor(2, -1, 0.5f, 3);
  api->DrawPic(pic, 0, 0, 1, 1, 0, 0, 1, 1);
  Draw();
  ASSERT_EQ(recorder.drawn.size(), 4u);
  const RecordingRender::Drawn& first = recorder.drawn[0];
  ExpectVertex(first.verts[0], 1, 2, 0.1f, 0.2f);
  ExpectVertex(first.verts[1], 3, 2, 0.3f, 0.2f);
  ExpectVertex(first.verts[2], 1, 4, 0.1f, 0.4f);
  ExpectVertex(first.verts[3], 3, 4, 0.3f, 0.4f);
  EXPECT_THAT(first.verts[0].rgba, ElementsAre(255, 255, 255, 255));
  EXPECT_THAT(recorder.drawn[1].verts[3].rgba, ElementsAre(127, 63, 0, 255));
  EXPECT_THAT(recorder.drawn[2].verts[3].rgba, ElementsAre(255, 127, 0, 255));
  EXPECT_THAT(recorder.drawn[3].verts[3].rgba, ElementsAre(255, 0, 127, 255));

  // The colour stays for the next frame.
  recorder.Forget();
  api->DrawPic(pic, 0, 0, 1, 1, 0, 0, 1, 1);
  Draw();
  EXPECT_THAT(recorder.drawn[0].verts[0].rgba, ElementsAre(255, 0, 127, 255));
}

TEST_F(OverlayTest, ARunOfOneMaterialChangesTheMaterialOnce) {
  api->DrawPic(pic, 0, 0, 1, 1, 0, 0, 1, 1);
  api->DrawPic(pic, 0, 0, 1, 1, 0, 0, 1, 1);
  Draw();
  EXPECT_EQ(MaterialChanges(), 1);
  EXPECT_EQ(Draws(), 2);

  recorder.Forget();
  api->DrawPic(pic, 0, 0, 1, 1, 0, 0, 1, 1);
  api->DrawString("ab", font, 0, 0, 1, 0);
  api->DrawPic(pic, 0, 0, 1, 1, 0, 0, 1, 1);
  Draw();
  // The first picture counts too, though the frame before ended with the same material: the last
  // material is not remembered across frames.
  EXPECT_EQ(MaterialChanges(), 3);
  EXPECT_EQ(recorder.shaders[1], api->GetShader(font));
}

TEST_F(OverlayTest, AnItemWithoutMaterialIsNotDrawnWithTheLastOne) {
  api->DrawString("a", -1, 0, 0, 1, 0);
  api->DrawPic(pic, 0, 0, 1, 1, 0, 0, 1, 1);
  Draw();
  ASSERT_EQ(MaterialChanges(), 2);
  EXPECT_EQ(recorder.shaders[0], nullptr);
  EXPECT_EQ(recorder.shaders[1], api->GetShader(pic));
}

TEST_F(OverlayTest, VerticesRunOutAfterOneThousandAndTwentyThreeQuads) {
  for (int i = 0; i < 1023; ++i) api->DrawPic(pic, 0, 0, 1, 1, 0, 0, 1, 1);
  harness.output.text.clear();
  // 1023 quads use 4092 vertices; four more would make 4096, which is already refused.
  api->DrawPic(pic, 0, 0, 1, 1, 0, 0, 1, 1);
  EXPECT_EQ(harness.output.text, "### Warning: not enough overlay verts\n");
  Draw();
  EXPECT_EQ(Draws(), 1023);

  // A string that runs out on its way is dropped; the glyphs before stay unused.
  recorder.Forget();
  api->DrawPic(pic, 0, 0, 1, 1, 0, 0, 1, 1);
  api->DrawString(std::string(1100, 'x').c_str(), font, 0, 0, 1, 0);
  // No room is left for this one: the dropped string's vertices are not handed back within the
  // frame.
  api->DrawPic(pic, 0, 0, 1, 1, 0, 0, 1, 1);
  Draw();
  EXPECT_EQ(Draws(), 1);
}

TEST_F(OverlayTest, MoreThanOneThousandAndTwentyFourItemsEndTheProgram) {
  // Empty strings use no vertices, so the item list fills first. EXPECT_DEATH runs its statement
  // in a child process, which leaves the 1024 queued items here for Draw.
  for (int i = 0; i < 1024; ++i) api->DrawString("", font, 0, 0, 1, 0);
  EXPECT_DEATH(api->DrawString("", font, 0, 0, 1, 0),
               HasSubstr("*** Error Engine/source/Overlay/160: Overlay buffer overflow!!!"));
  EXPECT_DEATH(api->DrawPic(pic, 0, 0, 1, 1, 0, 0, 1, 1),
               HasSubstr("*** Error Engine/source/Overlay/160: Overlay buffer overflow!!!"));
  Draw();
  EXPECT_EQ(Draws(), 1024);
}

}  // namespace
