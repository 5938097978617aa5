#pragma once

#include <cstdint>

#include "Common/Shader.h"
#include "Engine/include/Layer.h"

// The engine's materials: 512 reference-counted slots keyed by name (compared without regard
// to case). Load only names a slot and counts the reference; Reload builds every waiting slot,
// from the first definition in the material scripts or else from a default by the kind of
// surface that first asked, and frees every slot nobody references. A handle is a slot index,
// 0 to 511; -1 means none. The engine owns the one object.
//
// A new name that finds the table full gets, with a warning, the default material of its kind
// of surface (lightmapped, vertex-coloured or sky side) over the default image. These stand-ins
// are built at once, take a slot of their own when first needed (three slots are kept for
// them) and count a reference for every name given them, so they go the way of any material.
class ShaderMng : public LayerMng {
 public:
  enum { MAX_SLOTS = 512 };

  // The kind of surface that asks for a material; it picks the default material.
  enum Kind {
    KIND_PLANAR = 1,
    KIND_PATCH = 2,
    KIND_VERTEX_COLOR = 3,  // 2-D pictures, coronas, mesh faces
    KIND_SKY_SIDE = 5,
  };

  struct Slot {
    char* name;  // owned; null marks a free slot
    int32_t refCount;
    Shader* shader;  // null until built
    int32_t surfaceFlags;
    int32_t kind;
  };

  ShaderMng();
  ~ShaderMng();

  ShaderMng(const ShaderMng&) = delete;
  ShaderMng& operator=(const ShaderMng&) = delete;

  // The slot of the name with one more reference; the stand-in of its kind when the table is
  // full; -1 for "noshader".
  int Load(const char* name, int surfaceFlags, int kind);
  // One reference less; handles outside 0 to 511 are refused with a warning.
  void Release(int handle);
  // The material of a slot, null while it is not built and for a handle outside 0 to 511.
  Shader* GetShader(int num) {
    if (num < 0 || num >= MAX_SLOTS) return Refuse(num);
    return slots[num].shader;
  }
  void Reload();
  // Frees, and reports, every slot that is still referenced; then what nobody references.
  void Purge();
  void ClearReferences();

  int GetCount() const { return count; }
  // Slot i, 0 <= i < MAX_SLOTS.
  const Slot& GetSlot(int i) const { return slots[i]; }

 protected:
  // A record with the defaults: no stages, no deformation parameters, no sky-box sides.
  Shader* NewShader();
  void SetDefaultShader(Slot* slot);
  void FreeSlot(Slot* slot);

 private:
  enum { NUM_FALLBACKS = 3 };

  void ReadScripts();
  Slot* FindWaiting(const char* name);
  int TakeSlot(const char* name, int surfaceFlags, int kind);
  bool HasRoomForName() const;
  int LoadFallback(const char* name, int surfaceFlags, int kind);
  bool IsFallback(const Slot* slot) const;
  void AddImage(Layer* layer, const Slot* slot, int flags);
  void ReleaseSide(int handle);
  Shader* Refuse(int num);

  Slot slots[MAX_SLOTS];
  int32_t count;  // named slots
  int32_t fallbacks[NUM_FALLBACKS];  // the stand-in of each kind's default; -1 while not made
};
