#pragma once

#include <cstdint>

#include "Common/Report.h"
#include "Engine/include/DynArray.h"
#include "Engine/include/ResourceSlot.h"
#include "Platform/CaselessPath.h"

// Reference-counted objects loaded once per name, kept in slots that never move: a handle is
// a slot index (-1 none) and stays valid for the object's life. Slots are only emptied and
// reused from the lowest index up; the slot count grows by one on every new slot, so it
// counts the slots ever asked for, not the live objects.
//
// T offers a constructor without arguments, bool Load(const char* name), a destructor, and
// the name it was loaded from as the character array name. Objects are destroyed only by a
// purge, never by the manager's destructor: the global managers go at exit, after the
// modules an object's destructor might call.
template <class T>
class ResourceMng {
 public:
  ResourceMng() = default;
  ~ResourceMng() = default;

  ResourceMng(const ResourceMng&) = delete;
  ResourceMng& operator=(const ResourceMng&) = delete;

  // The first live slot whose object's name equals name without regard to case; -1 when none.
  int Find(const char* name) const {
    if (name == nullptr) return -1;
    for (int i = 0; i < slots.GetCount(); ++i) {
      const ResourceSlot<T>* slot = slots.Get(i);
      if (slot->object != nullptr && CompareCaseless(slot->object->name, name) == 0) return i;
    }
    return -1;
  }

  // Adds a slot to the array, then hands out the first free one.
  int NewSlot() {
    slots.Add();
    for (int i = 0; i < slots.GetCount(); ++i) {
      if (slots.Get(i)->object == nullptr) return i;
    }
    TES_FATAL("*** Error: element added and no space free\n");
  }

  // The handle of the named object with one more reference, loading it on first use; -1 when
  // it cannot be loaded (the slot is then free again).
  int Add(const char* name) {
    const int found = Find(name);
    if (found >= 0) {
      ++slots.Get(found)->refCount;
      return found;
    }
    const int index = NewSlot();
    ResourceSlot<T>* slot = slots.Get(index);
    slot->refCount = 1;
    slot->object = new T();
    if (slot->object->Load(name)) return index;
    Empty(slot);
    return -1;
  }

  // One reference less; never below 0. The object stays loaded until a purge.
  void Release(int handle) {
    ResourceSlot<T>* slot = SlotOf(handle);
    if (slot != nullptr && slot->refCount != 0) --slot->refCount;
  }

  // The object of a slot; null for a free slot or a handle that names no slot (-1 included).
  T* Get(int handle) const {
    const ResourceSlot<T>* slot = SlotOf(handle);
    return slot != nullptr ? slot->object : nullptr;
  }

  // Destroys every loaded object that nobody references, in slot order.
  void PurgeSlots() {
    for (int i = 0; i < slots.GetCount(); ++i) {
      ResourceSlot<T>* slot = slots.Get(i);
      if (slot->refCount == 0 && slot->object != nullptr) Empty(slot);
    }
  }

  // The slots ever asked for (live and free).
  int GetCount() const { return slots.GetCount(); }

  // The reference count of a slot; 0 for a handle that names no slot.
  int GetRefCount(int handle) const {
    const ResourceSlot<T>* slot = SlotOf(handle);
    return slot != nullptr ? slot->refCount : 0;
  }

 private:
  ResourceSlot<T>* SlotOf(int handle) {
    if (handle < 0 || handle >= slots.GetCount()) return nullptr;
    return slots.Get(handle);
  }
  const ResourceSlot<T>* SlotOf(int handle) const {
    if (handle < 0 || handle >= slots.GetCount()) return nullptr;
    return slots.Get(handle);
  }

  // A free slot holds no object and no references.
  static void Empty(ResourceSlot<T>* slot) {
    delete slot->object;
    slot->object = nullptr;
    slot->refCount = 0;
  }

  DynArray<ResourceSlot<T>> slots;
};
