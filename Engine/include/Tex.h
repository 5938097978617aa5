#pragma once

#include <cstdint>

#include "Common/TesIRender.h"

struct FileData;

// The images of the materials: 1024 reference-counted slots keyed by the image name without
// its extension (compared without regard to case). A request hands out the slot's TexDesc at
// once; Update later reads every requested image that is not on the graphics card, uploads it
// and frees its pixels, and deletes every image nobody references. Files are searched as
// name.tga, name.jpg, then name.wal; the first found decides the format. A new name that finds
// the table full gets the default image, which belongs to no slot: it is never loaded, counted
// or freed, and the renderer draws it as GL texture 0.
//
// The base of LayerMng and ShaderMng; the engine owns the one object. Uses the program's
// file system, renderer, variable system and output device.
class TexMng {
 public:
  enum {
    MAX_SLOTS = 1024,
    // Room kept after a slot's name for an extension.
    NAME_SPARE = 4,
    DEFAULT_SIZE = 8,
  };

  struct Slot {
    char* name;        // owned; null marks a free slot
    int32_t refCount;
    int32_t flags;     // texture flags of the first request, passed to the upload
    TexDesc* image;    // owned
  };

  TexMng();
  // Returns the memory that is left; the renderer is not called.
  ~TexMng();

  TexMng(const TexMng&) = delete;
  TexMng& operator=(const TexMng&) = delete;

  // The image of the name (any extension stripped) with one more reference; a new slot for a
  // new name, or the default image with a warning when no slot is free. Null when the name is
  // null or empty.
  TexDesc* Load(const char* name, int flags);
  // One reference less for the slot holding image; null and unknown images are ignored.
  void Release(TexDesc* image);
  // Loads and uploads what is referenced and not uploaded, deletes what is not referenced.
  void Update();
  // Every slot's reference count to 0.
  void ClearReferences();
  // Writes the current frame to the first "scr%d.tga" of the current directory that does not
  // exist yet.
  void Screenshot();

  int GetCount() const { return count; }
  // Slot i, 0 <= i < MAX_SLOTS.
  const Slot& GetSlot(int i) const { return slots[i]; }
  // What a name gets when the table is full.
  TexDesc* GetDefaultImage() { return &defaultImage; }

 protected:
  // Reads a slot's image from its file and uploads it, or gives it the default image.
  void LoadImage(Slot* slot);
  // Decoders: each sets width, height, bytesPerPixel and pixels, or prints why the named file
  // was refused and leaves pixels null.
  static void LoadTGA(const char* fileName, const FileData* file, TexDesc* image);
  static void LoadJPEG(const char* fileName, const FileData* file, TexDesc* image);
  static void LoadWAL(const char* fileName, const FileData* file, TexDesc* image);
  // 8 x 8, RGB, no pixels, not uploaded: drawn as GL texture 0 and read again at the next
  // Update.
  static void SetDefaultImage(TexDesc* image);

 private:
  Slot* FindSlot(const char* bareName);
  // Null when the table is full.
  Slot* FirstFreeSlot();
  void FreeSlot(Slot* slot);

  Slot slots[MAX_SLOTS];
  TexDesc defaultImage;
  int32_t count;             // named slots
  int32_t screenshotNumber;  // the number tried first by the next screenshot
};

// Scales the colours of an image in memory (RGB of each pixel; a fourth byte is left alone).
// A colour pushed past full brightness is divided by its brightest component, so it keeps
// its hue instead of clipping each channel.
void ColorNormalize(TexDesc* image, float scale);
