/*
 * Checks texture uploading through the renderer, by reading the sizes, formats and parameters that
 * reached the recorded OpenGL calls, and checks the scaling functions directly on small arrays.
 * The fixture changes renderer variables that outlive a test, so it saves them first and restores
 * them afterwards. Table-driven cases clear the recorder's lists before each upload, which lets
 * them read the first image as the base level.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Lumora/source/RenderVariables.h"
#include "Lumora/source/TextureUpload.h"
#include "tests/render-draw/DrawFixture.h"

namespace {

// Each texture test runs with a driver maximum of 2048 and the filter at its default.
class TextureTest : public LumoraFixture {
 protected:
  void SetUp() override
  {
    // The base fixture is set up first and taken down last, so the variables are saved and
    // restored while it is in place.
    LumoraFixture::SetUp();
    savedMax = rvar::gl_maxTextureSize.intValue;
    savedFilter = rvar::r_filter.intValue;
    savedAnisotropy = rvar::r_anisotropy.intValue;
    savedCompression = rvar::r_texture_compression.intValue;
    rvar::gl_maxTextureSize.SetInt(2048);
  }
  void TearDown() override
  {
    rvar::gl_maxTextureSize.SetInt(savedMax);
    rvar::r_filter.SetInt(savedFilter);
    rvar::r_anisotropy.SetInt(savedAnisotropy);
    rvar::r_texture_compression.SetInt(savedCompression);
    LumoraFixture::TearDown();
  }
  // Uploads a width x height image of bpp bytes a pixel with the flags.
  TexDesc Upload(int width, int height, int bpp, int flags)
  {
    // A size of zero or less counts as 1 here, so the buffer is never empty even for an invalid
    // image. A 300 x 200 image at 3 bytes a pixel takes 180000 bytes.
    pixels.assign(static_cast<size_t>(width > 0 ? width : 1) * (height > 0 ? height : 1) * (bpp > 0 ? bpp : 1), 0x80);
    // The leading 0 is the texture name and marks the image as not uploaded yet; the upload fills
    // it in.
    TexDesc tex = {0, pixels.data(), width, height, bpp};
    r->UploadTexture(&tex, flags);
    return tex;
  }

  // Backs the pixel pointer of the returned record, which holds until the next Upload call refills
  // the vector.
  std::vector<unsigned char> pixels;
  int savedMax, savedFilter, savedAnisotropy, savedCompression;
};

TEST_F(TextureTest, SizesGoDownToPowersOfTwoThenPicmipAndTheDriverMaximum)
{
  struct Row {
    int width, height, flags;
    const char* picmip;
    int maxSize, expectedWidth, expectedHeight, levels;
  };
  // 300 x 200 goes down to 256 x 128, and nine levels follow from 256 halving to 1. The driver
  // limit acts on each side alone, so 1024 x 512 under a limit of 256 becomes square. A picmip of
  // -3 behaves like 0, and one of 12 stops at a side of 1.
  const Row rows[] = {
      {300, 200, 0, "0", 2048, 256, 128, 9},
      {256, 256, 0, "1", 2048, 128, 128, 8},
      {256, 256, TEXFLAG_NOPICMIP, "1", 2048, 256, 256, 9},
      {1024, 512, TEXFLAG_NOMIPMAPS, "0", 256, 256, 256, 1},
      {64, 64, TEXFLAG_NOMIPMAPS, "-3", 2048, 64, 64, 1},
      {8, 8, TEXFLAG_NOMIPMAPS, "12", 2048, 1, 1, 1},
      {1, 1, 0, "0", 2048, 1, 1, 1},
  };
  for (const Row& row : rows) {
    import.vars.created["r_picmip"] = row.picmip;
    rvar::gl_maxTextureSize.SetInt(row.maxSize);
    // Without this, index 0 would still be the base level of the previous row.
    gl.texImages.clear();
    TexDesc tex = Upload(row.width, row.height, 3, row.flags);
    ASSERT_FALSE(gl.texImages.empty()) << row.width << "x" << row.height;
    EXPECT_EQ(row.expectedWidth, gl.texImages[0].width) << row.width << "x" << row.height << " picmip " << row.picmip;
    EXPECT_EQ(row.expectedHeight, gl.texImages[0].height) << row.width << "x" << row.height;
    EXPECT_EQ(row.levels, static_cast<int>(gl.texImages.size())) << row.width << "x" << row.height;
    EXPECT_EQ(tex.glName, r->boundTexture[0]) << "the new texture is bound on unit 0";
  }
}

TEST_F(TextureTest, FormatsFollowBytesPerPixelAndQuality)
{
  struct Row {
    int bpp;
    const char* bits;
    int compression;
    bool driverCompresses;
    GLenum external;
    GLint internal;
  };
  // The bits choose the sized format: 16 gives GL_RGB5 or GL_RGBA4, 32 gives the 8-bit ones, and
  // other values leave the format unsized. Compression needs both the variable and the driver, and
  // then overrides the bits, but two-byte pixels stay uncompressed. Five bytes a pixel falls back
  // to plain GL_RGB even with compression on.
  const Row rows[] = {
      {1, "32", 0, false, GL_ALPHA, GL_ALPHA},
      {2, "16", 1, true, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA},
      {3, "16", 0, true, GL_RGB, GL_RGB5},
      {3, "32", 0, true, GL_RGB, GL_RGB8},
      {3, "0", 0, true, GL_RGB, GL_RGB},
      {3, "32", 1, true, GL_RGB, GL_COMPRESSED_RGB_ARB},
      {3, "32", 1, false, GL_RGB, GL_RGB8},
      {4, "16", 0, false, GL_RGBA, GL_RGBA4},
      {4, "32", 0, false, GL_RGBA, GL_RGBA8},
      {4, "24", 0, false, GL_RGBA, GL_RGBA},
      {4, "16", 1, true, GL_RGBA, GL_COMPRESSED_RGBA_ARB},
      {5, "32", 1, true, GL_RGB, GL_RGB},
  };
  for (const Row& row : rows) {
    import.vars.created["r_texturebits"] = row.bits;
    rvar::r_texture_compression.SetInt(row.compression);
    driver.hasTextureCompression = row.driverCompresses;
    gl.texImages.clear();
    // Mipmaps are off, so exactly one image is expected from each upload.
    Upload(4, 4, row.bpp, TEXFLAG_NOMIPMAPS);
    ASSERT_EQ(1u, gl.texImages.size());
    EXPECT_EQ(static_cast<int>(row.external), gl.texImages[0].format) << "bpp " << row.bpp << " bits " << row.bits;
    EXPECT_EQ(row.internal, gl.texImages[0].internalFormat) << "bpp " << row.bpp << " bits " << row.bits;
  }
}

TEST_F(TextureTest, FiltersWrapAndAnisotropy)
{
  struct Row {
    int filter, flags;
    GLint mag, min, wrap;
  };
  // Filter 7 is outside the known values and acts like 1. The flag 0x10 changes neither the
  // mipmapping nor the wrapping, as its row still expects a mipmap filter and GL_REPEAT.
  const Row rows[] = {
      {0, TEXFLAG_NOMIPMAPS, GL_NEAREST, GL_NEAREST, GL_REPEAT},
      {0, 0, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_REPEAT},
      {1, TEXFLAG_CLAMP, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_CLAMP},
      {2, TEXFLAG_NOMIPMAPS | TEXFLAG_CLAMP, GL_LINEAR, GL_LINEAR, GL_CLAMP},
      {2, 0x10, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT},
      {7, 0, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_REPEAT},
  };
  for (const Row& row : rows) {
    rvar::r_filter.SetInt(row.filter);
    // A parameter that is not set again then reads as 0 through the map, which matches none of the
    // expected constants.
    gl.texParameters.clear();
    Upload(8, 8, 3, row.flags);
    EXPECT_EQ(row.mag, gl.texParameters[GL_TEXTURE_MAG_FILTER]) << "filter " << row.filter;
    EXPECT_EQ(row.min, gl.texParameters[GL_TEXTURE_MIN_FILTER]) << "filter " << row.filter << " flags " << row.flags;
    EXPECT_EQ(row.wrap, gl.texParameters[GL_TEXTURE_WRAP_S]);
    EXPECT_EQ(row.wrap, gl.texParameters[GL_TEXTURE_WRAP_T]);
  }
  // Covers all the uploads of the loop above, so it has to come before the extension is switched
  // on.
  EXPECT_EQ(0, gl.Count("glTexParameterf")) << "no anisotropy without the extension";
  driver.hasAnisotropy = 1;
  driver.maxAnisotropy = 8.0f;
  // 16 is asked for and the driver allows 8, so 8 is set; a request for 1 lies under the limit and
  // passes unchanged.
  rvar::r_anisotropy.SetInt(16);
  Upload(8, 8, 3, 0);
  EXPECT_FLOAT_EQ(8.0f, gl.anisotropy);
  rvar::r_anisotropy.SetInt(1);
  Upload(8, 8, 3, 0);
  EXPECT_FLOAT_EQ(1.0f, gl.anisotropy);
}

TEST_F(TextureTest, UploadedRecordCreatesNothing)
{
  // A name other than 0 means the image is already in OpenGL. The upload returns before looking at
  // the pixels, so the null pointer is not reported as an error.
  TexDesc tex = {42, nullptr, 16, 16, 3};
  EXPECT_EQ(1, r->UploadTexture(&tex, 0));
  EXPECT_EQ(42, tex.glName);
  EXPECT_EQ(0, gl.Count("glGenTextures"));
  EXPECT_EQ(0, gl.Count("glTexImage2D"));
}

TEST_F(TextureTest, ImagesWithoutPixelsOrSizeAreRefused)
{
  struct Row {
    int width, height, bpp;
    bool noPixels;
  };
  // Each row spoils one thing: width, height, bytes a pixel (zero and negative) or the pixel
  // pointer.
  for (Row row : {Row{0, 4, 3, false}, Row{4, -1, 3, false}, Row{4, 4, 0, false}, Row{4, 4, -2, false},
                  Row{4, 4, 3, true}}) {
    std::vector<unsigned char> data(64);
    TexDesc tex = {0, row.noPixels ? nullptr : data.data(), row.width, row.height, row.bpp};
    import.out.text.clear();
    // The return value is 1 for a refused image as well. A refusal shows in the name staying 0 and
    // in the printed error.
    EXPECT_EQ(1, r->UploadTexture(&tex, 0));
    EXPECT_EQ(0, tex.glName);
    EXPECT_TRUE(import.out.Printed("*** Error: cannot upload an image")) << row.width << "x" << row.height;
  }
  // Counted over all rows: an image is refused before a texture name is asked for.
  EXPECT_EQ(0, gl.Count("glGenTextures"));
}

TEST_F(TextureTest, SmallestLevelsAreScaledByGlu)
{
  Upload(64, 8, 3, 0);
  std::vector<std::pair<int, int>> levels;
  for (const RecordingGL::TexImage& image : gl.texImages) levels.push_back({image.width, image.height});
  // A side that has reached 1 stays there while the other goes on halving, so 8 x 1 is followed by
  // 4 x 1 and the chain ends at 1 x 1.
  std::vector<std::pair<int, int>> expected = {{64, 8}, {32, 4}, {16, 2}, {8, 1}, {4, 1}, {2, 1}, {1, 1}};
  EXPECT_EQ(expected, levels);
  // The arguments are format, source size and target size, and 6407 is GL_RGB in decimal. Each
  // call starts from the level before it.
  EXPECT_EQ((std::vector<std::string>{"gluScaleImage(6407,32,4,16,2)", "gluScaleImage(6407,16,2,8,1)",
                                      "gluScaleImage(6407,8,1,4,1)", "gluScaleImage(6407,4,1,2,1)",
                                      "gluScaleImage(6407,2,1,1,1)"}),
            gl.Stream({"gluScaleImage"}))
      << "32 x 4 comes from the box filter";
}

TEST_F(TextureTest, DeletedNameLeavesTheBindCache)
{
  // Makes the recorder hand out a known name, so that the same number can be planted in the second
  // unit's cache.
  gl.textureNames = {5};
  TexDesc first = Upload(4, 4, 3, TEXFLAG_NOMIPMAPS);
  ASSERT_EQ(5, first.glName);
  r->boundTexture[1] = 5;  // as a merged pass leaves it on the second unit
  r->DeleteTexture(&first);
  EXPECT_EQ(5, first.glName) << "the record keeps its name";
  // -1 equals no texture name, so the next bind on this unit cannot be skipped as already done.
  EXPECT_EQ(-1, r->boundTexture[0]);
  EXPECT_EQ(-1, r->boundTexture[1]) << "OpenGL may give the name to the next image";
  // A record with name 0 was never uploaded, so deleting it must not reach OpenGL.
  TexDesc none = {0, nullptr, 0, 0, 0};
  gl.ClearCalls();
  r->DeleteTexture(&none);
  EXPECT_EQ(0, gl.Count("glDeleteTextures"));
}

TEST(ImageScalingTest, ResampleTakesNearestSamplesIntoTightRows)
{
  // 3 x 2 luminance-alpha pixels, each two bytes (10 * pixel, 10 * pixel + 1).
  const unsigned char src[] = {0, 1, 10, 11, 20, 21, 30, 31, 40, 41, 50, 51};
  unsigned char dst[4] = {};
  // Three columns to two gives a step of 1.5; starting half a step in, the samples fall at 0.75
  // and 2.25, which are columns 0 and 2. The two rows reduce to the first one.
  ResampleImage(GL_LUMINANCE_ALPHA, 3, 2, src, 2, 1, dst);
  EXPECT_EQ((std::vector<unsigned char>{0, 1, 20, 21}), std::vector<unsigned char>(dst, dst + 4));

  unsigned char wide[6] = {};
  const unsigned char rgb[] = {1, 2, 3, 4, 5, 6};
  // Two columns become one, sampled at 1.0, which is the second pixel. The single source row fills
  // both output rows.
  ResampleImage(GL_RGB, 2, 1, rgb, 1, 2, wide);
  EXPECT_EQ((std::vector<unsigned char>{4, 5, 6, 4, 5, 6}), std::vector<unsigned char>(wide, wide + 6));

  unsigned char untouched[4] = {9, 9, 9, 9};
  ResampleImage(GL_BGRA, 1, 1, rgb, 1, 1, untouched);
  EXPECT_EQ(9, untouched[0]) << "an unknown format is left alone";
}

TEST(ImageScalingTest, ResampleOfVeryWideImagesStaysInsideTheSource)
{
  const int srcWidth = 40000, dstWidth = 32768;
  std::vector<unsigned char> src(srcWidth);
  // Multiplying by 7 makes neighbouring bytes differ, so a sample that is off by one shows up.
  for (int i = 0; i < srcWidth; ++i) src[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7);
  std::vector<unsigned char> dst(dstWidth);
  ResampleImage(GL_ALPHA, srcWidth, 1, src.data(), dstWidth, 1, dst.data());
  // 40000 * 65536 is 2621440000, more than a signed 32-bit int holds, hence the 64-bit arithmetic.
  // The step is 80000 in 16.16 fixed point, and the last column gives (40000 + 32767 * 80000) >>
  // 16 = 39999, the last source pixel.
  const int64_t step = int64_t(srcWidth) * 65536 / dstWidth;
  for (int x : {0, 1, 16384, dstWidth - 1}) {
    int64_t source = (step / 2 + x * step) >> 16;
    EXPECT_EQ(src[static_cast<size_t>(source)], dst[static_cast<size_t>(x)]) << x;
  }
}

TEST(ImageScalingTest, HalveRoundsEachChannel)
{
  // 4 x 2 luminance pixels: each output pixel averages a 2 x 2 block.
  const unsigned char src[] = {1, 2, 0, 0, 3, 4, 1, 0};
  unsigned char dst[2] = {};
  // The first block takes bytes 0 and 1 from the upper row and 4 and 5 from the lower one.
  HalveImage(GL_LUMINANCE, 4, 2, src, dst);
  EXPECT_EQ(3, dst[0]) << "(1 + 2 + 3 + 4 + 2) / 4";
  EXPECT_EQ(0, dst[1]) << "(0 + 0 + 1 + 0 + 2) / 4";
  // Channels are averaged apart from each other: the third gives (10 + 11 + 12 + 13 + 2) / 4 = 12.
  // The first sums to 1019 before rounding, which would not fit in a byte.
  const unsigned char rgba[] = {255, 0, 10, 1, 255, 0, 11, 2, 255, 0, 12, 3, 254, 0, 13, 4};
  unsigned char out[4] = {};
  HalveImage(GL_RGBA, 2, 2, rgba, out);
  EXPECT_EQ((std::vector<unsigned char>{255, 0, 12, 3}), std::vector<unsigned char>(out, out + 4));
}

TEST(ImageScalingTest, SideTable)
{
  struct Row {
    int size, picmip, maxSize, side;
  };
  // A maximum of 0 means no limit, and a size of 0 still gives a side of 1. The last row has a
  // picmip of 40, more than the width of a 32-bit int, where a bare shift would be undefined; the
  // expected side is 1.
  for (Row row : {Row{300, 0, 0, 256}, Row{256, 1, 0, 128}, Row{1, 3, 0, 1}, Row{0, 0, 0, 1}, Row{4096, 0, 1024, 1024},
                  Row{1 << 30, 40, 0, 1}})
    EXPECT_EQ(row.side, TextureSide(row.size, row.picmip, row.maxSize)) << row.size << " >> " << row.picmip;
}

}  // namespace
