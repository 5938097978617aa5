/*
 * Keeps a fixed table of named, reference-counted images and reads their pixels later than they
 * are asked for. Load only hands out a TexDesc from a slot; Update then finds, decodes and uploads
 * the file of a referenced slot that has no texture yet, and frees the slots without references.
 * Images asked for again between ClearReferences and Update therefore stay as they are, while the
 * rest go. Screenshot stands apart from the table: it reads the frame back from the renderer and
 * writes it as a numbered TGA file.
 */
#include "Engine/include/Tex.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Common/MathUtil.h"
#include "Common/Report.h"
#include "Common/StrUtil.h"
#include "Common/TesIFileSystem.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesIRender.h"
#include "Common/TesIVarSystem.h"
#include "Engine/source/ImageFile.h"
#include "Kernel/include/Modules.h"
#include "Platform/CaselessPath.h"
#include "Platform/SafePath.h"

namespace {

// The path and lines that the library's fatal errors have always named.
const char* const kSourcePath = "Engine/source/Tex";
constexpr int kJpegInitLine = 630;
constexpr int kJpegFreeLine = 680;

// Names that stand for images the engine makes itself: nothing is read for them.
const char* const builtinNames[] = {"noname", "$lightmap", "$whiteimage"};

// Screenshot numbers tried before giving up: the directory is full of them.
const int MAX_SCREENSHOT_TRIES = 100000;

bool IsBuiltin(const char* name) {
  for (const char* builtin : builtinNames) {
    if (CompareCaseless(name, builtin) == 0) return true;
  }
  return false;
}

// A copy of the name without its extension, in a block with room for an extension after it.
char* BareName(const char* name) {
  const size_t length = strlen(name);
  char* bare = static_cast<char*>(malloc(length + 1 + TexMng::NAME_SPARE));
  if (bare == nullptr) TES_FATAL("Out of memory for an image name.");
  memcpy(bare, name, length + 1);
  StripExtension(bare);
  return bare;
}

// The pixels come from malloc and the TexDesc from new, hence the two ways of freeing.
void FreeImage(TexDesc* image) {
  if (image == nullptr) return;
  free(image->pixels);
  delete image;
}

}  // namespace

TexMng::TexMng() : defaultImage(), count(0), screenshotNumber(0) {
  // Zeroed slots are free ones: FirstFreeSlot looks for a null name together with a null image.
  memset(slots, 0, sizeof(slots));
  SetDefaultImage(&defaultImage);
}

TexMng::~TexMng() {
  for (Slot& slot : slots) {
    FreeImage(slot.image);
    free(slot.name);
  }
}

TexMng::Slot* TexMng::FindSlot(const char* bareName) {
  for (Slot& slot : slots) {
    if (slot.name != nullptr && CompareCaseless(slot.name, bareName) == 0) return &slot;
  }
  return nullptr;
}

// Names are compared without their extension, so "wall.tga" and "wall.jpg" share one slot and one
// TexDesc. A name already in the table only gains a reference; its flags stay those of the first
// request.
TexDesc* TexMng::Load(const char* name, int flags) {
  if (name == nullptr || name[0] == '\0') {
    ReportError("*** Warning: an image without a name was asked for\n");
    return nullptr;
  }
  char* bare = BareName(name);
  if (Slot* found = FindSlot(bare)) {
    free(bare);
    ++found->refCount;
    return found->image;
  }
  if (Slot* slot = FirstFreeSlot()) {
    // The slot owns the name from here on, and FreeSlot or the destructor frees it.
    slot->name = bare;
    slot->refCount = 1;
    slot->flags = flags;
    // No file is read yet: a glName of 0 is what makes the next Update load the image.
    slot->image = new TexDesc();
    ++count;
    return slot->image;
  }
  free(bare);
  ReportError("*** Warning: no room for the image %s, using the default image\n", name);
  return &defaultImage;
}

TexMng::Slot* TexMng::FirstFreeSlot() {
  if (count >= MAX_SLOTS) return nullptr;
  for (Slot& slot : slots) {
    if (slot.name == nullptr && slot.image == nullptr) return &slot;
  }
  return nullptr;
}

// The shared default image is in no slot, so releasing it changes nothing. A count that reaches 0
// frees nothing here; the image can still be picked up by Load until the next Update.
void TexMng::Release(TexDesc* image) {
  if (image == nullptr) return;
  for (Slot& slot : slots) {
    if (slot.image != image) continue;
    if (slot.refCount != 0) --slot.refCount;
    return;
  }
}

void TexMng::Update() {
  for (Slot& slot : slots) {
    if (slot.refCount > 0 && slot.image != nullptr && slot.image->glName == 0) {
      LoadImage(&slot);
    } else if (slot.refCount <= 0 && slot.image != nullptr) {
      FreeSlot(&slot);
    }
  }
  ReportError("TexMng: %d textures in memory\n", count);
}

void TexMng::FreeSlot(Slot* slot) {
  // The renderer needs the TexDesc to delete its texture, so this comes before the image is freed.
  if (slot->image->glName != 0) render->DeleteTexture(slot->image);
  FreeImage(slot->image);
  slot->image = nullptr;
  free(slot->name);
  slot->name = nullptr;
  slot->refCount = 0;
  --count;
}

void TexMng::ClearReferences() {
  for (Slot& slot : slots) slot.refCount = 0;
}

void TexMng::LoadImage(Slot* slot) {
  if (IsBuiltin(slot->name)) return;

  static const char* const extensions[] = {".tga", ".jpg", ".wal"};
  static void (*const decoders[])(const char*, const FileData*, TexDesc*) = {LoadTGA, LoadJPEG, LoadWAL};
  std::string fileName;
  FileData* file = nullptr;
  int format = 0;
  // The first extension that opens wins, and format then picks the decoder at the same index. The
  // two tables must keep the same order.
  for (; format < 3; ++format) {
    fileName = std::string(slot->name) + extensions[format];
    file = fsys->OpenFile(fileName.c_str(), true);
    if (file != nullptr) break;
  }
  if (file == nullptr) {
    ReportError("*** Coudn't load %s\n", slot->name);
    SetDefaultImage(slot->image);
    return;
  }

  TexDesc* image = slot->image;
  // Null pixels after decoding are the only sign of failure LoadImage gets, so they are cleared
  // first.
  image->pixels = nullptr;
  decoders[format](fileName.c_str(), file, image);
  if (image->pixels == nullptr) {
    ReportError("*** Error Decoding File %s, loading default file instead...\n", fileName.c_str());
    // This leaves glName at 0, so a later Update tries the file again while the slot is
    // referenced.
    SetDefaultImage(image);
  } else {
    render->UploadTexture(image, slot->flags);
    // The system memory copy is dropped once the renderer has been given the pixels; width, height
    // and glName stay in the TexDesc.
    free(image->pixels);
    image->pixels = nullptr;
  }
  fsys->CloseFile(file);
}

void TexMng::LoadTGA(const char* fileName, const FileData* file, TexDesc* image) {
  if (const char* why = ReadTga(file->data, file->size, image)) ReportError("*** %s: %s\n", fileName, why);
}

void TexMng::LoadWAL(const char* fileName, const FileData* file, TexDesc* image) {
  if (const char* why = ReadWal(file->data, file->size, image)) ReportError("*** %s: %s\n", fileName, why);
}

void TexMng::LoadJPEG(const char* fileName, const FileData* file, TexDesc* image) {
  const char* why = ReadJpeg(file->data, file->size, image);
  // These compare pointers, not text: ReadJpeg has to return the very constants for the two fatal
  // cases to be recognised.
  if (why == JPEG_INIT_FAILED) TES_FATAL_AT(kSourcePath, kJpegInitLine, why);
  if (why == JPEG_FREE_FAILED) TES_FATAL_AT(kSourcePath, kJpegFreeLine, why);
  if (why != nullptr) ReportError("*** %s\n", why);
}

void TexMng::SetDefaultImage(TexDesc* image) {
  image->width = DEFAULT_SIZE;
  image->height = DEFAULT_SIZE;
  image->bytesPerPixel = 3;
  image->glName = 0;
  image->pixels = nullptr;
}

// Brightens by scale without shifting the hue: when a channel would pass 255, all three are scaled
// back by the same factor. With scale 2, (200, 120, 40) becomes (400, 240, 80), f is 255 / 400,
// and the result is about (255, 153, 51). A fourth channel is left alone.
void ColorNormalize(TexDesc* image, float scale) {
  if (image == nullptr || image->pixels == nullptr || image->bytesPerPixel < 3) return;
  const size_t count = static_cast<size_t>(image->width) * image->height;
  uint8_t* pixel = image->pixels;
  for (size_t i = 0; i < count; ++i, pixel += image->bytesPerPixel) {
    float c[3];
    float f = 1.0f;
    for (int k = 0; k < 3; ++k) {
      c[k] = pixel[k] * scale / 255.0f;
      if (c[k] > 1.0f && 1.0f / c[k] < f) f = 1.0f / c[k];
    }
    for (int k = 0; k < 3; ++k) pixel[k] = static_cast<uint8_t>(FloatToInt(c[k] * f * 255.0f));
  }
}

namespace {

// Creates the first "scr%d.tga" from number on that does not exist yet; number is left on
// the one created. Null when none can be created.
FILE* CreateScreenshotFile(int32_t& number, char* name, size_t size) {
  // Stopping below INT32_MAX keeps both ++number and the caller's number + 1 from overflowing.
  for (int tries = 0; tries < MAX_SCREENSHOT_TRIES && number >= 0 && number < INT32_MAX; ++tries, ++number) {
    FormatText(name, size, "scr%d.tga", number);
    if (!IsSafeRelativePath(name)) return nullptr;
    // "x": never replaces a file that exists.
    if (FILE* fp = fopen(name, "wbx")) return fp;
    // Only a taken name is worth another number; other errors, such as a folder that can't be
    // written, end the search.
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

void TexMng::Screenshot() {
  const int width = static_cast<int>(vars->GetFloat("v_width"));
  const int height = static_cast<int>(vars->GetFloat("v_height"));
  // The TGA header has 16 bits for each side.
  if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF) return;
  const size_t bytes = static_cast<size_t>(width) * height * 3;
  uint8_t* buffer = static_cast<uint8_t*>(malloc(bytes));
  if (buffer == nullptr) return;
  render->ReadPixels(buffer, 0, 0, width, height);

  int32_t number = screenshotNumber;
  char name[32];
  FILE* fp = CreateScreenshotFile(number, name, sizeof(name));
  if (fp == nullptr) {
    free(buffer);
    return;
  }
  uint8_t header[TGA_HEADER_SIZE];
  WriteTgaHeader(header, width, height);
  bool written = fwrite(header, 1, sizeof(header), fp) == sizeof(header);
  // The buffer holds red first, while TGA stores blue first.
  for (size_t i = 0; i < bytes; i += 3) {
    const uint8_t red = buffer[i];
    buffer[i] = buffer[i + 2];
    buffer[i + 2] = red;
  }
  if (vars->GetFloat("v_hardwareGamma") != 0.0f && vars->GetFloat("r_overBrightBits") == 1.0f) {
    TexDesc frame = {0, buffer, width, height, 3};
    // Running after the swap does no harm, as the three channels are treated alike.
    ColorNormalize(&frame, 2.0f);
  }
  // The write stands before the && so that it runs even when the header failed.
  written = fwrite(buffer, 1, bytes, fp) == bytes && written;
  free(buffer);
  // fclose comes first so that the file is closed in every case, and it can itself report a failed
  // write. A partial file is removed and screenshotNumber stays, so the next screenshot starts
  // from the same number.
  if (fclose(fp) != 0 || !written) {
    ReportError("*** Screenshot %s could not be written\n", name);
    remove(name);
    return;
  }
  screenshotNumber = number + 1;
}
