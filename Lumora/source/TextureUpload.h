#pragma once

#include <GL/gl.h>

struct DriverState;
struct TexDesc;

// Turns an image into an OpenGL texture: a power-of-two size reduced by r_picmip and capped by
// the driver, the internal format by bytes per pixel and the quality settings, the mipmap
// chain built here, then wrapping, filtering and anisotropy. Nothing is done when glName is
// already set, and an image without pixels, size or bytes per pixel is refused with a message
// (glName stays 0). Leaves the new texture bound on the active unit. Returns 1.
int UploadTexture(TexDesc* tex, int flags, const DriverState* driver);

// The texture's size along one side: the power of two at or below size, shifted down by
// picmip, at least 1, capped at maxSize when that is positive.
int TextureSide(int size, int picmip, int maxSize);

// The external and internal formats of an image of bytesPerPixel bytes a pixel.
void ChooseTextureFormats(int bytesPerPixel, bool compress, int textureBits, GLenum* external, GLint* internal);

// Bytes a pixel of one of the five formats the scaling functions know; 0 for any other.
int FormatBytes(GLenum format);

// Nearest-sample scaling into tight rows; other formats are left alone.
void ResampleImage(GLenum format, int srcWidth, int srcHeight, const unsigned char* src, int dstWidth,
                   int dstHeight, unsigned char* dst);

// One 2 x 2 box-filter reduction of a width x height image into tight rows.
void HalveImage(GLenum format, int width, int height, const unsigned char* src, unsigned char* dst);

// Uploads level 0 and every smaller level down to 1 x 1 of the bound texture.
void UploadMipmaps(GLint internalFormat, int width, int height, GLenum format, const unsigned char* pixels);
