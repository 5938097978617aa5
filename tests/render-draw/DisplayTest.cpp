// Drawing on Mesa's software renderer under a virtual display, read back pixel by pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Common/Shader.h"
#include "Common/Surface.h"
#include "Common/TesIRender.h"
#include "Lumora/source/Driver.h"
#include "Lumora/source/Lumora.h"
#include "Lumora/source/RenderVariables.h"
#include "Lumora/source/TextureUpload.h"
#include "Platform/NvLayer.h"
#include "tests/render-draw/DrawImport.h"
#include "tests/render-draw/GLTestContext.h"
#include "Lumora/source/GLBinding.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

using Rgb = std::array<int, 3>;

// A 2-D quad in screen pixels (origin top left) with its texture corners.
struct ScreenQuad {
  // Builds two triangles from four corners in the order top left, top right, bottom left, bottom
  // right. The same 0 and 1 factors place the corner and serve as its texture and lightmap
  // coordinates, so an image fills the quad exactly once. The default storage suits quads that
  // live for one test.
  ScreenQuad(float x, float y, float w, float h, float z = 0.0f, int storage = SURF_DYNAMIC)
  {
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
      Vertex& v = verts[i];
      memset(&v, 0, sizeof v);
      v.xyz[0] = x + corners[i][0] * w;
      v.xyz[1] = y + corners[i][1] * h;
      v.xyz[2] = z;
      v.st[0] = v.lightmap[0] = corners[i][0];
      v.st[1] = v.lightmap[1] = corners[i][1];
      v.normal[2] = 1.0f;
      for (int k = 0; k < 4; ++k) v.rgba[k] = 255;
    }
    // The surface points into this object's own arrays, so a copied quad would still refer to the
    // original's vertices; tests keep each quad in one place.
    surface.verts = verts;
    surface.numVerts = 4;
    surface.indexes = indexes;
    surface.numIndexes = 6;
    surface.storage = storage;
  }
  void SetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
  {
    for (Vertex& v : verts) {
      v.rgba[0] = r;
      v.rgba[1] = g;
      v.rgba[2] = b;
      v.rgba[3] = a;
    }
  }
  Vertex verts[4];
  // The triangles share the edge from corner 1 to corner 2, and both run in the same direction, so
  // culling treats them alike.
  int32_t indexes[6] = {0, 1, 2, 2, 1, 3};
  Surface surface;
};

// A material with two-sided stages (the 2-D view turns the winding around).
struct Stages {
  // Wires n layers into the shader, where n may be at most TES_SHADER_MAXLAYERS. As with the quad,
  // the shader points into this same object, so it must not be copied or moved while in use.
  explicit Stages(int n, uint32_t flags = 0)
  {
    shader.numLayers = n;
    shader.cull = CULL_NONE;
    shader.flags = flags;
    for (int i = 0; i < n; ++i) shader.layers[i] = &layers[i];
  }
  Layer& operator[](int i) { return layers[i]; }
  Shader shader;
  Layer layers[TES_SHADER_MAXLAYERS];
};

struct Image {
  // The descriptor borrows the vector's buffer. Moving an Image keeps that address valid because
  // the vector hands its buffer over, but a copy would leave the descriptor pointing at the
  // original's pixels.
  Image(int w, int h, int bpp, std::vector<unsigned char> data) : pixels(std::move(data))
  {
    tex = TexDesc{0, pixels.data(), w, h, bpp};
  }
  std::vector<unsigned char> pixels;
  TexDesc tex;
};

class DisplayTest : public ::testing::Test {
 protected:
  // The context is opened once for the whole suite and shared by its tests, so each test has to
  // put back the global state it changes.
  static void SetUpTestSuite() { open = GLTestContext::Open(kWidth, kHeight); }

  void SetUp() override
  {
    // TearDown still runs after a skip, so it tests open as well and returns before it touches the
    // renderer that was never made.
    if (!open) GTEST_SKIP() << GLTestContext::error;
    // The render variables are global; TearDown restores this one from the saved value.
    savedFilter = rvar::r_filter.intValue;
    rvar::r_filter.SetInt(0);
    rvar::r_clear.SetInt(1);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The limit comes from the running GL, since Init, which isn't called here, doesn't get to
    // fill it in.
    rvar::gl_maxTextureSize.SetInt(maxSize);
    import.vars.created["r_texturebits"] = "32";
    // The renderer gets a driver state owned by the fixture, with its abilities set from the
    // actual context. Tests may switch hasMultitexture off to force the other drawing path; the
    // change ends with the test because the fixture is made anew.
    driver.hasMultitexture = GLTestContext::HasExtension("GL_ARB_multitexture");
    driver.hasTexEnvAdd = GLTestContext::HasExtension("GL_EXT_texture_env_add");
    r = std::make_unique<Lumora>();
    r->driver = &driver;
    r->SetDefaultState();
    ASSERT_TRUE(r->vman.Init(4194304, TES_ZONE_AGP));
    // From here to the end of SetUp the fixture sets by hand the state that drawing relies on:
    // vertex and texture arrays on, nothing queued, and no static surface selected.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    r->pending = 0;
    r->numBatchIndexes = 0;
    r->staticSurface = -1;
  }

  void TearDown() override
  {
    if (!open) return;
    // Static surfaces are dropped while the vertex memory that holds them still exists; only then
    // is the manager released.
    r->ClearStaticSurfaces();
    for (int32_t name : uploaded) {
      // The Image objects were locals of the test and are gone by now, so a temporary descriptor
      // carries just the texture name to be deleted.
      TexDesc tex = {name, nullptr, 0, 0, 0};
      r->DeleteTexture(&tex);
    }
    r->vman.Release();
    // The driver state is a member of the fixture, so the renderer must let go of it rather than
    // treat it as its own.
    r->driver = nullptr;
    rvar::r_filter.SetInt(savedFilter);
    rvar::r_clear.SetInt(0);
    NvLayerUseMemory(NV_MEMORY_AUTOMATIC);
    // Checked last, so that GL errors raised during the clean-up count too.
    EXPECT_FALSE(import.out.Printed("ReportGLErrors")) << import.out.text;
  }

  // Uploads without mipmaps unless told otherwise, and remembers the name the upload stored in
  // glName so that TearDown can delete it.
  void Upload(Image& image, int flags = TEXFLAG_NOMIPMAPS)
  {
    r->UploadTexture(&image.tex, flags);
    uploaded.push_back(image.tex.glName);
  }

  // Frame start and the 2-D view of 640 x 480.
  void Begin()
  {
    r->BeginFrame();
    ViewDesc view = {0, 0, kWidth, kHeight, nullptr};
    r->SetView(&view, RENDER_VIEW_2D);
  }

  // SetShader has to come first, because surfaces are queued under the material that is current.
  // Nothing need reach the buffer yet; a later material, a view change or the frame's end may be
  // what draws the batch.
  void Draw(Stages& stages, std::initializer_list<Surface*> surfaces, int lightmap = 0)
  {
    r->SetShader(&stages.shader, lightmap, 0);
    for (Surface* s : surfaces) r->DrawSurface(s);
  }

  // Draws what is queued and reads the pixel at (x, y) from the top left.
  Rgb Pixel(int x, int y)
  {
    Finish();
    unsigned char rgb[3] = {};
    // GL counts rows from the bottom, so y = 150 from the top is row 480 - 1 - 150 = 329.
    r->ReadPixels(rgb, x, kHeight - 1 - y, 1, 1);
    return {rgb[0], rgb[1], rgb[2]};
  }

  std::vector<unsigned char> Read(int x, int y, int w, int h)
  {
    Finish();
    // Sixteen extra bytes of 0xEE follow the image, so a read that writes too far leaves a trace.
    std::vector<unsigned char> out(static_cast<size_t>(w) * h * 3 + 16, 0xEE);
    // The block starts at its lowest row: for y = 98 and h = 3 that is 480 - 1 - 98 - 2 = 379. The
    // rows in the result therefore run from bottom to top.
    r->ReadPixels(out.data(), x, kHeight - 1 - y - (h - 1), w, h);
    return out;
  }

  // Setting a view makes the renderer draw its queue first. Kind 2 is neither 2-D nor 3-D, so the
  // matrices stay as they are and the false result is expected and ignored.
  void Finish()
  {
    ViewDesc view = {0, 0, kWidth, kHeight, nullptr};
    r->SetView(&view, 2);
  }

  static bool open;
  DrawImport import;
  DriverState driver = {};
  std::unique_ptr<Lumora> r;
  std::vector<int32_t> uploaded;
  int savedFilter = 1;
};

bool DisplayTest::open = false;

void ExpectNear(Rgb expected, Rgb actual, int tolerance, const std::string& what)
{
  // The message prints all three channels, so a failure in one shows the whole colour.
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(expected[c], actual[c], tolerance) << what << " channel " << c << ": " << actual[0] << ","
                                                   << actual[1] << "," << actual[2];
}

// A single RGBA texel, which gives the same colour at every texture coordinate and so takes
// sampling out of the picture.
Image Solid(int r, int g, int b, int a = 255)
{
  return Image(1, 1, 4, {static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                         static_cast<unsigned char>(b), static_cast<unsigned char>(a)});
}

TEST_F(DisplayTest, TightTwoByTwoImageShowsEachTexel)
{
  // Rows of 6 bytes: OpenGL's default alignment of 4 would shear the second row.
  Image image(2, 2, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  Upload(image);
  Stages stages(1);
  stages[0].numTextures = 1;
  stages[0].textures[0] = &image.tex;
  // Two texels over 200 pixels give each one a square of 100, so the points below lie in the
  // middle of their texels and away from the borders.
  ScreenQuad quad(100, 100, 200, 200);
  Begin();
  Draw(stages, {&quad.surface});
  ExpectNear({255, 0, 0}, Pixel(150, 150), 0, "top left");
  ExpectNear({0, 255, 0}, Pixel(250, 150), 0, "top right");
  ExpectNear({0, 0, 255}, Pixel(150, 250), 0, "bottom left");
  ExpectNear({255, 255, 255}, Pixel(250, 250), 0, "bottom right");
  ExpectNear({0, 0, 0}, Pixel(50, 50), 0, "cleared background");

  std::vector<unsigned char> block = Read(98, 98, 5, 3);
  // The block takes 5 * 3 * 3 = 45 bytes, so byte 45 is the first guard byte. Rows padded to 16
  // bytes would end at byte 46 and overwrite it.
  EXPECT_EQ(0xEE, block[5 * 3 * 3]) << "read-back rows are tight";
}

TEST_F(DisplayTest, OddRowImagesUploadUnsheared)
{
  struct Row {
    int w, h, bpp;
  };
  // The row sizes are 3, 9, 1 and 6 bytes, none a multiple of 4, so an upload with padded rows
  // would read from the wrong places.
  for (Row row : {Row{1, 8, 3}, Row{3, 3, 3}, Row{1, 5, 1}, Row{3, 2, 2}}) {
    std::vector<unsigned char> data(static_cast<size_t>(row.w * row.h * row.bpp));
    // Steps of 29 from 17, wrapping at 256, make neighbouring bytes differ, so a shift by one byte
    // is noticed.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(17 + 29 * i);
    Image image(row.w, row.h, row.bpp, data);
    // A width of 3 is not a power of two: make it 4 and check the nearest samples instead.
    Upload(image);
    // The size is asked of GL because the upload may have enlarged the image. This and the
    // read-back below rely on the upload leaving its texture bound.
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    GLenum format = row.bpp == 1 ? GL_ALPHA : row.bpp == 2 ? GL_LUMINANCE_ALPHA : GL_RGB;
    std::vector<unsigned char> expected(static_cast<size_t>(width * height * row.bpp));
    // The expected bytes come from the renderer's own resampling function, so this test judges how
    // rows are handed to GL, not how samples are chosen.
    ResampleImage(format, row.w, row.h, data.data(), width, height, expected.data());
    std::vector<unsigned char> back(expected.size() + 16, 0xEE);
    // The expected image has no gaps between rows, so the comparison also needs a pack alignment
    // of 1 to be in force here.
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(expected, std::vector<unsigned char>(back.begin(), back.begin() + expected.size()))
        << row.w << "x" << row.h << " bpp " << row.bpp;
    EXPECT_EQ(0xEE, back[expected.size()]) << "read back past the image";
  }
}

TEST_F(DisplayTest, MipmapLevelsAreBoxFilteredThenScaledByGlu)
{
  std::vector<unsigned char> data(8 * 8 * 4);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>((i * 37) ^ (i >> 3));
  // Runs once with the scaling function from the table and once with that entry null, which makes
  // the upload fall back on its own scaler.
  for (bool carried : {false, true}) {
    auto tableScale = tesGL.gluScaleImage;
    if (carried) tesGL.gluScaleImage = nullptr;  // as when the driver's GLU is not loaded
    Image image(8, 8, 4, data);
    Upload(image, 0);
    // Put back straight after the upload and before any check, because the table is shared with
    // the tests that follow.
    tesGL.gluScaleImage = tableScale;
    std::vector<unsigned char> expected(4 * 4 * 4), back(4 * 4 * 4);
    // Level 1 of an 8 x 8 image is 4 x 4, and it must equal the halved image byte for byte.
    HalveImage(GL_RGBA, 8, 8, data.data(), expected.data());
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(expected, back) << "level 1";
    GLint smallest = 0;
    // The sizes go 8, 4, 2, 1, so level 3 is the last one; a width of 0 here would mean that the
    // chain stopped early.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &smallest);
    EXPECT_EQ(1, smallest) << (carried ? "the carried GLU" : "the table's GLU") << " made the 1 x 1 level";
  }
}

TEST_F(DisplayTest, MergedAndSeparatePassesGiveOneImage)
{
  Image lightmap(2, 2, 3, {255, 255, 255, 128, 128, 128, 64, 64, 64, 200, 100, 50});
  Image texture(2, 2, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 250, 250, 250});
  Upload(lightmap);
  Upload(texture);
  Stages stages(2, SHADER_LIGHTMAP);
  // The first stage names no texture of its own; it takes the lightmap whose name is passed to
  // SetShader through Draw.
  stages[0].flags = LAYER_LIGHTMAP;
  stages[0].tcGen = TCGEN_LIGHTMAP;
  stages[0].rgbGen.kind = RGBGEN_IDENTITY;
  // Source times destination colour plus nothing: the texture is multiplied by the lightmap
  // already in the buffer. This is the pair of stages that two texture units can do in one pass.
  stages[1].blendSrc = GL_DST_COLOR;
  stages[1].blendDst = GL_ZERO;
  stages[1].rgbGen.kind = RGBGEN_IDENTITY;
  stages[1].numTextures = 1;
  stages[1].textures[0] = &texture.tex;
  ScreenQuad quad(64, 64, 128, 128);
  // Without multitexture both rounds would take the same path and the comparison would prove
  // nothing.
  ASSERT_TRUE(driver.hasMultitexture);
  std::vector<unsigned char> images[2];
  // The flag doubles as the index: images[1] holds the single pass and images[0] the two passes,
  // which are drawn last and stay in the buffer.
  for (int merged = 1; merged >= 0; --merged) {
    driver.hasMultitexture = merged;
    Begin();
    Draw(stages, {&quad.surface}, lightmap.tex.glName);
    images[merged] = Read(64, 64, 128, 128);
  }
  int worst = 0;
  for (size_t i = 0; i < images[0].size(); ++i) worst = std::max(worst, std::abs(images[0][i] - images[1][i]));
  // One step of difference per channel is allowed, since the two-pass path rounds in the frame
  // buffer between the passes.
  EXPECT_LE(worst, 1);
  ExpectNear({255, 0, 0}, Pixel(96, 96), 1, "red texel under a white lightmap");
  // Pixel 160 lies 96 of 128 pixels into the quad, in the second texel both ways: 200 * 250 / 255
  // = 196, 100 * 250 / 255 = 98 and 50 * 250 / 255 = 49.
  ExpectNear({196, 98, 49}, Pixel(160, 160), 1, "grey texel under a coloured lightmap");
}

// The adding pair drawn as one pass on two units (texture environment GL_ADD) and as two passes.
TEST_F(DisplayTest, AddingMergeMatchesTwoAddedPasses)
{
  if (!driver.hasMultitexture || !driver.hasTexEnvAdd) GTEST_SKIP() << "no adding texture environment";
  Image base = Solid(100, 50, 20), glow = Solid(60, 100, 200);
  Upload(base);
  Upload(glow);
  Stages stages(2);
  stages[0].numTextures = stages[1].numTextures = 1;
  stages[0].textures[0] = &base.tex;
  stages[1].textures[0] = &glow.tex;
  stages[0].rgbGen.kind = stages[1].rgbGen.kind = RGBGEN_IDENTITY;
  // One and one add the stage to what is there. The sums are 100 + 60, 50 + 100 and 20 + 200, all
  // below 255, so clamping can't hide an error.
  stages[1].blendSrc = GL_ONE;
  stages[1].blendDst = GL_ONE;
  ScreenQuad quad(64, 64, 128, 128);
  for (int merged = 1; merged >= 0; --merged) {
    driver.hasMultitexture = merged;
    Begin();
    Draw(stages, {&quad.surface});
    ExpectNear({160, 150, 220}, Pixel(100, 100), 1, merged ? "one pass" : "two passes");
  }
}

// On screen the quads run clockwise (the 2-D view turns y around), so they are back faces.
TEST_F(DisplayTest, CullModesDropTheFacesTheyName)
{
  struct Row {
    int cull;
    bool shows;
  };
  Image green = Solid(0, 255, 0);
  Upload(green);
  // CULL_FRONT comes first and again last. The second time it follows CULL_NONE, so culling that
  // wasn't switched on again would let the quad show.
  for (Row row : {Row{CULL_FRONT, false}, Row{CULL_BACK, true}, Row{CULL_NONE, true}, Row{CULL_FRONT, false}}) {
    Stages stages(1);
    stages.shader.cull = row.cull;
    stages[0].numTextures = 1;
    stages[0].textures[0] = &green.tex;
    ScreenQuad quad(40, 40, 100, 100);
    Begin();
    Draw(stages, {&quad.surface});
    ExpectNear(row.shows ? Rgb{0, 255, 0} : Rgb{0, 0, 0}, Pixel(90, 90), 0, "cull " + std::to_string(row.cull));
  }
}

TEST_F(DisplayTest, BlendModesCombineWithTheBackground)
{
  struct Row {
    GLenum src, dst;
    Rgb expected;
  };
  // Background (200, 100, 40); the stage's texel (100, 50, 250) with alpha 128.
  const double a = 128.0 / 255.0;
  // The two multiplying rows reach the same result from opposite sides: 200 * 100 / 255 = 78, 100
  // * 50 / 255 = 20 and 40 * 250 / 255 = 39. Adding gives 300 and 290 in red and blue, which clamp
  // to 255. The alpha row weighs the colours by about 0.502 and 0.498, which gives 150, 75 and
  // 145.
  const Row rows[] = {
      {GL_ONE, GL_ZERO, {100, 50, 250}},
      {GL_ONE, GL_ONE, {255, 150, 255}},
      {GL_ZERO, GL_SRC_COLOR, {78, 20, 39}},
      {GL_DST_COLOR, GL_ZERO, {78, 20, 39}},
      {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
       {int(100 * a + 200 * (1 - a) + 0.5), int(50 * a + 100 * (1 - a) + 0.5), int(250 * a + 40 * (1 - a) + 0.5)}},
      {GL_ZERO, GL_ONE, {200, 100, 40}},
  };
  Image background = Solid(200, 100, 40), texel = Solid(100, 50, 250, 128);
  Upload(background);
  Upload(texel);
  Stages under(1), over(1);
  under[0].numTextures = over[0].numTextures = 1;
  under[0].textures[0] = &background.tex;
  over[0].textures[0] = &texel.tex;
  // The background lies at depth 0.5 and the front quad at 0, so the front one passes the depth
  // test and only the blend factors decide the result.
  ScreenQuad back(0, 0, 320, 240, -0.5f), front(40, 40, 100, 100);
  for (const Row& row : rows) {
    over[0].blendSrc = row.src;
    over[0].blendDst = row.dst;
    Begin();
    Draw(under, {&back.surface});
    Draw(over, {&front.surface});
    ExpectNear(row.expected, Pixel(90, 90), 1, "blend " + std::to_string(row.src) + "," + std::to_string(row.dst));
    // Pixel (10, 10) is covered by the background alone, which shows that the second material's
    // blending didn't affect the first.
    ExpectNear({200, 100, 40}, Pixel(10, 10), 0, "outside the blended quad");
  }
}

TEST_F(DisplayTest, DepthModesDecideWhatShows)
{
  struct Row {
    const char* name;
    int firstWrites;
    float firstZ, secondZ;
    GLenum func;
    bool secondShows;
  };
  // The 2-D view spans depths from 0 to 1 with z negated, so z -0.2 becomes depth 0.2 and is
  // nearer than z -0.5. In the last row the first quad leaves no depth behind, so the farther quad
  // is tested against the cleared value and shows.
  const Row rows[] = {
      {"nearer passes lequal", 1, -0.5f, -0.2f, GL_LEQUAL, true},
      {"farther fails lequal", 1, -0.2f, -0.5f, GL_LEQUAL, false},
      {"same depth passes equal", 1, -0.3f, -0.3f, GL_EQUAL, true},
      {"other depth fails equal", 1, -0.3f, -0.2f, GL_EQUAL, false},
      {"no depth written", 0, -0.2f, -0.5f, GL_LEQUAL, true},
  };
  Image red = Solid(255, 0, 0), green = Solid(0, 255, 0);
  Upload(red);
  Upload(green);
  for (const Row& row : rows) {
    Stages first(1), second(1);
    first[0].numTextures = second[0].numTextures = 1;
    first[0].textures[0] = &red.tex;
    first[0].depthWrite = row.firstWrites;
    second[0].textures[0] = &green.tex;
    second[0].depthFunc = row.func;
    // The quads overlap from 150 to 200 both ways. Pixel 175 is covered by both, pixel 225 only by
    // the second.
    ScreenQuad a(100, 100, 100, 100, row.firstZ), b(150, 150, 100, 100, row.secondZ);
    Begin();
    Draw(first, {&a.surface});
    Draw(second, {&b.surface});
    ExpectNear(row.secondShows ? Rgb{0, 255, 0} : Rgb{255, 0, 0}, Pixel(175, 175), 0, row.name);
    // Outside the first quad the depth buffer still holds the cleared value of 1. GL_EQUAL fails
    // against that and leaves black, while GL_LEQUAL passes.
    Rgb alone = row.func == GL_EQUAL ? Rgb{0, 0, 0} : Rgb{0, 255, 0};
    ExpectNear(alone, Pixel(225, 225), 0, std::string(row.name) + " outside the first quad");
  }
}

TEST_F(DisplayTest, AlphaTestDropsTransparentTexels)
{
  Image image(2, 1, 4, {255, 0, 0, 0, 0, 255, 0, 255});
  Upload(image);
  Stages stages(1);
  stages[0].numTextures = 1;
  stages[0].textures[0] = &image.tex;
  stages[0].alphaFunc = GL_GREATER;
  // With GL_GREATER and a reference of 0 the texel of alpha 0 fails, since 0 isn't greater than 0,
  // and the one of alpha 1 passes.
  stages[0].alphaRef = 0.0f;
  ScreenQuad quad(0, 0, 200, 100);
  Begin();
  Draw(stages, {&quad.surface});
  ExpectNear({0, 0, 0}, Pixel(50, 50), 0, "alpha 0 is dropped");
  ExpectNear({0, 255, 0}, Pixel(150, 50), 0, "alpha 1 is drawn");
}

TEST_F(DisplayTest, TimerDrivesAnimationWavesAndScrolling)
{
  Image red = Solid(255, 0, 0), green = Solid(0, 255, 0), white = Solid(255, 255, 255);
  Image split(2, 1, 3, {255, 0, 0, 0, 0, 255});
  for (Image* image : {&red, &green, &white}) Upload(*image);
  Upload(split);
  Stages animated(1), wave(1), scrolled(1);
  // Two pictures a second over two textures: 0.25 s gives 0.5, so picture 0; 0.75 s gives 1.5, so
  // picture 1; 1.0 s gives 2, which wraps back to picture 0.
  animated[0].animFreq = 2.0f;
  animated[0].numTextures = 2;
  animated[0].textures[0] = &red.tex;
  animated[0].textures[1] = &green.tex;
  wave[0].numTextures = 1;
  wave[0].textures[0] = &white.tex;
  wave[0].rgbGen.kind = RGBGEN_WAVE;
  // The wave swings between 1 and 0 once a second: white in the first half, black in the second,
  // and white again at exactly 1.0.
  wave[0].rgbGen.wave = WaveForm{WAVE_SQUARE, 0.5f, 0.5f, 0.0f, 1.0f};
  TcMod scroll;
  scroll.type = TCMOD_SCROLL;
  // Half an image a second. The pixel read below lies a quarter into its quad, so it samples 0.25
  // + 0.125 = 0.375 in the red half at 0.25 s, 0.625 in the blue half at 0.75 s, and 0.75 at 1.0
  // s.
  scroll.params[0] = 0.5f;
  scrolled[0].numTextures = 1;
  scrolled[0].textures[0] = &split.tex;
  scrolled[0].tcMods = &scroll;
  ScreenQuad a(0, 0, 100, 100), b(100, 0, 100, 100), c(200, 0, 200, 100);
  struct Row {
    double time;
    Rgb animated, wave, scrolledLeft;
  };
  for (Row row : {Row{0.25, {255, 0, 0}, {255, 255, 255}, {255, 0, 0}},
                  Row{0.75, {0, 255, 0}, {0, 0, 0}, {0, 0, 255}},
                  Row{1.0, {255, 0, 0}, {255, 255, 255}, {0, 0, 255}}}) {
    import.timer.time = row.time;
    Begin();
    Draw(animated, {&a.surface});
    Draw(wave, {&b.surface});
    Draw(scrolled, {&c.surface});
    ExpectNear(row.animated, Pixel(50, 50), 0, "animation at " + std::to_string(row.time));
    ExpectNear(row.wave, Pixel(150, 50), 0, "square wave at " + std::to_string(row.time));
    ExpectNear(row.scrolledLeft, Pixel(250, 50), 0, "scroll at " + std::to_string(row.time));
  }
}

TEST_F(DisplayTest, IdentityLightingAndVertexColours)
{
  Image white = Solid(255, 255, 255);
  Upload(white);
  Stages lit(1), coloured(1, SHADER_VERTEXCOLOR);
  lit[0].numTextures = coloured[0].numTextures = 1;
  lit[0].textures[0] = coloured[0].textures[0] = &white.tex;
  coloured[0].rgbGen.kind = RGBGEN_VERTEX;
  ScreenQuad a(0, 0, 100, 100), b(100, 0, 100, 100);
  b.SetColor(10, 200, 30);
  import.vars.created["v_hardwareGamma"] = "1";
  import.vars.created["r_overBrightBits"] = "1";
  // Both gamma variables are set before the frame starts. The lit stage must come out at half
  // brightness, while the stage that takes its colour from the vertices keeps it in full.
  Begin();
  Draw(lit, {&a.surface});
  Draw(coloured, {&b.surface});
  ExpectNear({128, 128, 128}, Pixel(50, 50), 1, "halved for the doubled gamma ramp");
  ExpectNear({10, 200, 30}, Pixel(150, 50), 0, "vertex colours");
  import.vars.created["v_hardwareGamma"] = "0";
  Begin();
  Draw(lit, {&a.surface});
  ExpectNear({255, 255, 255}, Pixel(50, 50), 0, "no halving without the hardware ramp");
}

// Nothing flushes by hand here: what a frame shows is what its EndFrame left in the buffer.
TEST_F(DisplayTest, EndFrameDrawsTheLastBatchAndTheNextFrameStartsAfresh)
{
  Image green = Solid(0, 255, 0);
  Upload(green);
  Stages stages(1);
  stages[0].numTextures = 1;
  stages[0].textures[0] = &green.tex;
  ScreenQuad quad(100, 100, 200, 100);
  // The counter belongs to the shared context, so only its growth is compared.
  const int swaps = GLTestContext::Swaps();
  Begin();
  Draw(stages, {&quad.surface});
  // EndFrame has to draw the queue before it swaps, or the quad would be missing from the
  // presented picture.
  RenderStats* stats = r->EndFrame();
  EXPECT_EQ(swaps + 1, GLTestContext::Swaps());
  ExpectNear({0, 255, 0}, GLTestContext::SwappedPixel(200, 150), 0, "the batch queued at the frame's end");
  ExpectNear({0, 0, 0}, GLTestContext::SwappedPixel(50, 50), 0, "outside the quad");
  // One quad is two triangles, six indexes and four vertexes.
  EXPECT_EQ(2, stats->polys);
  EXPECT_EQ(6, stats->elems);
  EXPECT_EQ(4, stats->vertexes);

  // A surface given before any SetShader of the new frame has no material to be drawn with.
  Begin();
  // The previous frame's EndFrame cleared the material, so this surface must be neither drawn nor
  // counted.
  r->DrawSurface(&quad.surface);
  stats = r->EndFrame();
  ExpectNear({0, 0, 0}, GLTestContext::SwappedPixel(200, 150), 0, "drawn with the last frame's material");
  EXPECT_EQ(0, stats->polys);
  EXPECT_EQ(0, stats->elems);
  EXPECT_EQ(0, stats->vertexes);
}

// A camera at the origin looking down -z with a 90 degree field of view: a point at depth 100
// lands at x = 320 + 3.2 * x pixels and y = 240 - 3.2 * 4 / 3 * y pixels from the top left.
TEST_F(DisplayTest, SetOriginDrawsWhatWasQueuedBeforeItWhereItWas)
{
  Image green = Solid(0, 255, 0);
  Upload(green);
  Stages stages(1);
  stages[0].numTextures = 1;
  stages[0].textures[0] = &green.tex;
  Camera camera = {};
  camera.fov = static_cast<float>(M_PI / 2);
  camera.aspect = 4.0f / 3.0f;
  camera.farDist = 3000.0f;
  // Elements 0, 5, 10 and 15 are the diagonal, which makes the view an identity matrix.
  for (int i = 0; i < 4; ++i) camera.view.m[i * 5] = 1.0f;
  ScreenQuad quad(-50, -20, 40, 40, -100);  // x 160 to 288, y 176 to 304
  r->BeginFrame();
  ViewDesc view = {0, 0, kWidth, kHeight, &camera};
  ASSERT_TRUE(r->SetView(&view, RENDER_VIEW_3D));
  Draw(stages, {&quad.surface});
  Vec3 origin = {-60.0f, 0.0f, 0.0f};  // the same quad 60 units to the right: x 352 to 480
  // Vertices still queued would be drawn with the new matrix, so SetOrigin must draw them before
  // it changes it. The quad's left edge then moves from -50 to -50 + 60 = 10, which is x = 320 +
  // 32 = 352.
  r->SetOrigin(&origin);
  // No SetShader is needed again: the material stays current across a change of origin.
  r->DrawSurface(&quad.surface);
  r->EndFrame();
  ExpectNear({0, 255, 0}, GLTestContext::SwappedPixel(224, 240), 0, "queued before the new origin");
  ExpectNear({0, 255, 0}, GLTestContext::SwappedPixel(416, 240), 0, "queued after it");
  // The first quad ends at 288 and the second starts at 352, so the middle of the screen stays
  // empty if each was drawn in its own place.
  ExpectNear({0, 0, 0}, GLTestContext::SwappedPixel(320, 240), 0, "between the two");
}

TEST_F(DisplayTest, EnvironmentStageDraws)
{
  Image white = Solid(255, 255, 255);
  Upload(white);
  Stages env(1);
  env[0].numTextures = 1;
  env[0].textures[0] = &white.tex;
  // With a single texel the generated coordinates can't change the colour, so this shows that such
  // a stage is drawn at all, not where its reflection falls.
  env[0].tcGen = TCGEN_ENVIRONMENT;
  ScreenQuad quad(0, 0, 100, 100);
  Begin();
  Draw(env, {&quad.surface});
  ExpectNear({255, 255, 255}, Pixel(50, 50), 0, "a one-texel image under any coordinates");
}

// More batches in a frame than the ring has slots, and a static surface, over frames, with
// the vertex block as a mapped buffer and as plain client memory.
class VertexMemoryTest : public DisplayTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override
  {
    // The kind of memory must be chosen before the base SetUp, whose vman.Init takes the vertex
    // block. The base TearDown sets the choice back to automatic.
    NvLayerUseMemory(GetParam() ? NV_MEMORY_PLAIN : NV_MEMORY_BUFFER);
    DisplayTest::SetUp();
  }
};

TEST_P(VertexMemoryTest, ManyBatchesAndAStaticSurfaceOverFrames)
{
  // A buffer is used only when it was asked for and the context has sync objects; otherwise the
  // block is plain memory, and the drawing below must work just the same.
  EXPECT_EQ(!GetParam() && NvLayerHasSync(), NvLayerBlockIsBuffer());
  const int kBatches = 24;
  // The objects sit behind unique_ptr because they point into themselves and at each other;
  // growing the vectors moves the pointers but not the objects.
  std::vector<std::unique_ptr<Image>> colours;
  std::vector<std::unique_ptr<Stages>> stages;
  std::vector<std::unique_ptr<ScreenQuad>> quads;
  for (int i = 0; i < kBatches; ++i) {
    // Each batch gets its own colour, so one drawn from another's vertices or slot is recognised.
    // With i up to 23, 10 * i stays at 230 or less.
    colours.push_back(std::make_unique<Image>(Solid(10 * i, 255 - 10 * i, (i * 50) % 256)));
    Upload(*colours.back());
    stages.push_back(std::make_unique<Stages>(1));
    (*stages.back())[0].numTextures = 1;
    (*stages.back())[0].textures[0] = &colours.back()->tex;
    // Eight to a row, and the integer division i / 8 picks the row: batch 23 lands at x = 560, y =
    // 160.
    quads.push_back(std::make_unique<ScreenQuad>(float(i % 8) * 80, float(i / 8) * 80, 80, 80));
  }
  // It starts at y = 300, below the grid that ends at 240, so the two never overlap.
  ScreenQuad stored(0, 300, 160, 160, 0.0f, SURF_STATIC);
  Stages staticStage(1);
  staticStage[0].numTextures = 1;
  staticStage[0].textures[0] = &colours[5]->tex;
  for (int frame = 0; frame < 3; ++frame) {
    Begin();
    // Each batch has its own material, so the batches can't be joined into one and the vertex
    // memory is taken up again and again.
    for (int i = 0; i < kBatches; ++i) Draw(*stages[static_cast<size_t>(i)], {&quads[static_cast<size_t>(i)]->surface});
    Draw(staticStage, {&stored.surface});
    for (int i = 0; i < kBatches; ++i) {
      const unsigned char* c = colours[static_cast<size_t>(i)]->pixels.data();
      // The first read draws whatever is still queued, the static surface included; the middle of
      // each 80-pixel cell is sampled.
      ExpectNear({c[0], c[1], c[2]}, Pixel((i % 8) * 80 + 40, (i / 8) * 80 + 40), 0,
                 "batch " + std::to_string(i) + " of frame " + std::to_string(frame));
    }
    const unsigned char* c = colours[5]->pixels.data();
    ExpectNear({c[0], c[1], c[2]}, Pixel(80, 380), 0, "static surface in frame " + std::to_string(frame));
    // The surface keeps the same slot, 0, in every frame; a new id would mean that it had been
    // stored again.
    EXPECT_EQ(0, stored.surface.staticId);
    GLTestContext::Swap();
  }
  EXPECT_EQ(1, r->vman.NumStatic()) << "stored once";
  // Called while the stored surface still exists, since it is a local that ends with the test.
  // TearDown calls it again, so clearing an empty store must do no harm.
  r->ClearStaticSurfaces();
}

INSTANTIATE_TEST_SUITE_P(Memory, VertexMemoryTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // Names the two runs in the test output: false is the mapped buffer and
                           // true the plain memory, the same reading as in SetUp.
                           return info.param ? "PlainMemory" : "MappedBuffer";
                         });

}  // namespace
