/*
 * Turns an image in memory into an OpenGL texture and keeps the renderer's record of bound
 * textures in step. UploadTexture picks the size and formats, resamples when the size differs,
 * creates and binds the name, then passes the pixels to UploadMipmaps or to a single glTexImage2D
 * before it sets wrapping and filtering. UploadMipmaps builds each level from the one before, with
 * HalveImage for the larger levels and GLU for the smallest. The texture calls act on whatever is
 * bound to the active unit, so binding has to come first.
 */
#include "Lumora/source/TextureUpload.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>

#include "Common/MathUtil.h"
#include "Common/TesIRender.h"
#include "Common/TesIVarSystem.h"
#include "Common/Shader.h"
#include "Lumora/source/Driver.h"
#include "Lumora/source/Lumora.h"
#include "Lumora/source/RenderReport.h"
#include "Lumora/source/RenderVariables.h"
#include "Lumora/source/GLBinding.h"

namespace {

// Shifting an int by 32 or more is undefined, so a larger picmip is cut to 30, which already
// brings a side of 1 << 30 down to 1.
constexpr int kMaxPicmip = 30;
constexpr const char* kCarriedGlu = "libGLU.so.1";

typedef decltype(&::gluScaleImage) ScaleImageFunction;

// The GLU the renderer carries, for when the driver's GLU is not loaded.
ScaleImageFunction CarriedScaleImage()
{
  // The initializer runs once, on first use, so a failed load is remembered as null and not tried
  // again. The module is never closed, which keeps the function pointer valid.
  static ScaleImageFunction function = [] {
    void* module = dlopen(kCarriedGlu, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    return module ? reinterpret_cast<ScaleImageFunction>(dlsym(module, "gluScaleImage")) : nullptr;
  }();
  return function;
}

// May return null when the driver's function is not loaded and the carried library cannot supply
// one, so the caller has to test the result.
ScaleImageFunction ScaleImage()
{
  return tesGL.gluScaleImage ? tesGL.gluScaleImage : CarriedScaleImage();
}

// r_filter 0 gives nearest sampling, 2 blends between two mipmap levels, and any other value
// samples linearly within the nearest level.
void SetFilters(bool mipmaps)
{
  GLint mag = GL_LINEAR;
  // A mipmap filter on a texture that has only level 0 would leave it incomplete and unusable for
  // sampling, so the choice depends on mipmaps.
  GLint min = mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
  if (rvar::r_filter.intValue == 0) {
    mag = GL_NEAREST;
    min = mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
  } else if (rvar::r_filter.intValue == 2) {
    min = mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
}

}  // namespace

// With size 300, picmip 1 and maxSize 2048, 300 rounds down to 256 and the shift gives 128, which
// is under the cap. A size of 0 or less counts as 1. picmip must not be negative; UploadTexture
// clamps it first.
int TextureSide(int size, int picmip, int maxSize)
{
  int side = size > 0 ? 1 << IntLog2(static_cast<uint32_t>(size)) : 1;
  side >>= picmip < kMaxPicmip ? picmip : kMaxPicmip;
  if (side < 1) side = 1;
  if (maxSize > 0 && side > maxSize) side = maxSize;
  return side;
}

// Compression takes precedence over textureBits, and both matter only for 3 and 4 bytes a pixel. A
// textureBits other than 16 or 32 leaves the precision to the driver through the unsized format.
void ChooseTextureFormats(int bytesPerPixel, bool compress, int textureBits, GLenum* external, GLint* internal)
{
  switch (bytesPerPixel) {
    case 1:
      *external = GL_ALPHA;
      *internal = GL_ALPHA;
      return;
    case 2:
      *external = GL_LUMINANCE_ALPHA;
      *internal = GL_LUMINANCE_ALPHA;
      return;
    case 3:
      *external = GL_RGB;
      *internal = compress ? GL_COMPRESSED_RGB_ARB : textureBits == 16 ? GL_RGB5 : textureBits == 32 ? GL_RGB8 : GL_RGB;
      return;
    case 4:
      *external = GL_RGBA;
      *internal = compress ? GL_COMPRESSED_RGBA_ARB
                           : textureBits == 16 ? GL_RGBA4 : textureBits == 32 ? GL_RGBA8 : GL_RGBA;
      return;
    default:
      *external = GL_RGB;
      *internal = GL_RGB;
  }
}

int FormatBytes(GLenum format)
{
  switch (format) {
    case GL_ALPHA:
    case GL_LUMINANCE:
      return 1;
    case GL_LUMINANCE_ALPHA:
      return 2;
    case GL_RGB:
      return 3;
    case GL_RGBA:
      return 4;
    default:
      return 0;
  }
}

// Columns are sampled at the centre of each step in 16.16 fixed point, rows at their start. Going
// from 6 to 4, the step is 1.5 and the positions 0.75, 2.25, 3.75 and 5.25 pick columns 0, 2, 3
// and 5, while the rows picked are 0, 1, 3 and 4.
void ResampleImage(GLenum format, int srcWidth, int srcHeight, const unsigned char* src, int dstWidth,
                   int dstHeight, unsigned char* dst)
{
  int bytes = FormatBytes(format);
  if (bytes == 0 || srcWidth < 1 || srcHeight < 1 || dstWidth < 1 || dstHeight < 1) return;
  // The product passes the range of a 32-bit int from a width of 32768, hence the 64-bit
  // arithmetic.
  int64_t step = static_cast<int64_t>(srcWidth) * 65536 / dstWidth;
  for (int r = 0; r < dstHeight; ++r) {
    int64_t sourceRow = static_cast<int64_t>(srcHeight) * r / dstHeight;
    const unsigned char* row = src + sourceRow * srcWidth * bytes;
    int64_t position = step / 2;
    for (int x = 0; x < dstWidth; ++x, position += step) {
      const unsigned char* pixel = row + (position >> 16) * bytes;
      for (int b = 0; b < bytes; ++b) *dst++ = pixel[b];
    }
  }
}

void HalveImage(GLenum format, int width, int height, const unsigned char* src, unsigned char* dst)
{
  int bytes = FormatBytes(format);
  int outWidth = width / 2;
  int outHeight = height / 2;
  size_t rowBytes = static_cast<size_t>(width) * bytes;
  for (int y = 0; y < outHeight; ++y) {
    const unsigned char* top = src + 2 * y * rowBytes;
    const unsigned char* bottom = top + rowBytes;
    for (int x = 0; x < outWidth; ++x) {
      for (int b = 0; b < bytes; ++b) {
        // Adding 2 before the shift rounds to nearest: samples 1, 2, 2 and 2 sum to 7, and 9 >> 2
        // gives 2 where 7 >> 2 would give 1.
        int left = 2 * x * bytes + b;
        int right = left + bytes;
        *dst++ = static_cast<unsigned char>((top[left] + top[right] + bottom[left] + bottom[right] + 2) >> 2);
      }
    }
  }
}

// The caller keeps ownership of pixels; each smaller level is allocated here and freed once the
// next one is built from it. When memory or GLU is lacking, the chain stops at the levels already
// uploaded.
void UploadMipmaps(GLint internalFormat, int width, int height, GLenum format, const unsigned char* pixels)
{
  int bytes = FormatBytes(format);
  if (width < 1 || height < 1 || bytes == 0) return;
  const unsigned char* level = pixels;
  for (int i = 0;; ++i) {
    glTexImage2D(GL_TEXTURE_2D, i, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, level);
    if (width == 1 && height == 1) break;
    // Each side stops at 1 by itself, so 8 x 2 goes on to 4 x 1, 2 x 1 and 1 x 1.
    int nextWidth = width / 2 > 1 ? width / 2 : 1;
    int nextHeight = height / 2 > 1 ? height / 2 : 1;
    // Four spare pixels a row leave room for the padding GLU adds for the pack alignment. At the
    // default alignment of 4, a row of one RGB pixel takes 4 bytes, not 3.
    size_t size = static_cast<size_t>(nextHeight) * (nextWidth + 4) * bytes;
    unsigned char* next = static_cast<unsigned char*>(malloc(size));
    if (next == nullptr) break;
    // HalveImage writes tight rows. A power-of-two row of 4 or more pixels is a multiple of 4
    // bytes in every supported format, so it suits the default unpack alignment; narrower rows may
    // need padding, which GLU provides.
    if (nextWidth < 4 || nextHeight < 4) {
      ScaleImageFunction scale = ScaleImage();
      if (scale == nullptr) {
        RenderError("*** Error: no GLU to scale the smallest mipmap levels\n");
        free(next);
        break;
      }
      scale(format, width, height, GL_UNSIGNED_BYTE, level, nextWidth, nextHeight, GL_UNSIGNED_BYTE, next);
    } else {
      HalveImage(format, width, height, level, next);
    }
    if (level != pixels) free(const_cast<unsigned char*>(level));
    level = next;
    width = nextWidth;
    height = nextHeight;
  }
  if (level != pixels) free(const_cast<unsigned char*>(level));
}

int UploadTexture(TexDesc* tex, int flags, const DriverState* driver)
{
  TesIVarSystem* vars = renderImport.vars;
  int picmip = (flags & TEXFLAG_NOPICMIP) ? 0 : FloatToInt(vars->GetFloat("r_picmip"));
  if (picmip < 0) picmip = 0;
  int maxSize = rvar::gl_maxTextureSize.intValue;
  int width = TextureSide(tex->width, picmip, maxSize);
  int height = TextureSide(tex->height, picmip, maxSize);
  if (tex->glName != 0) return 1;
  if (tex->pixels == nullptr || tex->width < 1 || tex->height < 1 || tex->bytesPerPixel < 1) {
    RenderError("*** Error: cannot upload an image of %d x %d with %d bytes per pixel\n", tex->width, tex->height,
                tex->bytesPerPixel);
    return 1;
  }

  GLenum external = GL_RGB;
  GLint internal = GL_RGB;
  bool compress = rvar::r_texture_compression.intValue != 0 && driver->hasTextureCompression;
  ChooseTextureFormats(tex->bytesPerPixel, compress, vars->GetInt("r_texturebits"), &external, &internal);

  const unsigned char* pixels = tex->pixels;
  unsigned char* scaled = nullptr;
  if (width != tex->width || height != tex->height) {
    scaled = static_cast<unsigned char*>(malloc(static_cast<size_t>(width) * height * tex->bytesPerPixel));
    if (scaled == nullptr) {
      RenderError("*** Error: no memory to scale an image of %d x %d\n", tex->width, tex->height);
      return 1;
    }
    ResampleImage(external, tex->width, tex->height, tex->pixels, width, height, scaled);
    pixels = scaled;
  }

  // The name is created only after the checks and the scaling allocation have succeeded, so a
  // failure before this point leaves glName at 0.
  GLuint name = 0;
  glGenTextures(1, &name);
  tex->glName = static_cast<int32_t>(name);
  glBindTexture(GL_TEXTURE_2D, name);
  bool mipmaps = (flags & TEXFLAG_NOMIPMAPS) == 0;
  if (mipmaps)
    UploadMipmaps(internal, width, height, external, pixels);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, external, GL_UNSIGNED_BYTE, pixels);
  GLint wrap = (flags & TEXFLAG_CLAMP) ? GL_CLAMP : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  SetFilters(mipmaps);
  if (driver->hasAnisotropy)
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    FloatMin(rvar::r_anisotropy.floatValue, driver->maxAnisotropy));
  // glTexImage2D has copied the pixels by the time it returns, so the scaled copy can go. It is
  // null when no scaling was needed.
  free(scaled);
  return 1;
}

// The free function binds a texture only when it creates one, so the cache is updated only when
// glName changes from 0. The entry written is that of unit 0, which therefore has to be the active
// unit here.
int Lumora::UploadTexture(TexDesc* tex, int flags)
{
  bool created = tex->glName == 0;
  ::UploadTexture(tex, flags, driver);
  if (created && tex->glName != 0) boundTexture[0] = tex->glName;
  return 1;
}

// The bind cache forgets the name too: OpenGL may hand it out again for another image.
void Lumora::DeleteTexture(TexDesc* tex)
{
  if (tex->glName == 0) return;
  GLuint name = static_cast<GLuint>(tex->glName);
  glDeleteTextures(1, &name);
  // OpenGL itself resets a binding to 0 when its texture is deleted, so the old cached name would
  // no longer describe the unit.
  for (int32_t& bound : boundTexture)
    if (bound == tex->glName) bound = -1;
}
