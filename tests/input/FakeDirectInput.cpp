/*
 * Offers the fake through the same table of load, look-up and unload functions that real library
 * code would fill, with every step before the devices open to scripted failure. Results and counts
 * go to fakeWorld.
 */
#include "tests/input/FakeDirectInput.h"

#include <cstring>

FakeWorld fakeWorld;

namespace {

class FakeDirectInput final : public DirectInput {
 public:
  FakeDirectInput() { fakeWorld.liveDirectInput = true; }
  int CreateDevice(DiDeviceKind kind, DirectInputDevice** device) override {
    *device = nullptr;
    DeviceScript& script = fakeWorld.scripts[kind];
    // Looks at the count before it goes up, so recreateFails spares the first creation; failed
    // attempts are counted too.
    bool fails = script.createFails || (script.recreateFails && fakeWorld.creations[kind] > 0);
    ++fakeWorld.creations[kind];
    if (fails) return DIERR_GENERIC;
    *device = new FakeDevice(kind);
    return DI_OK;
  }
  void Release() override {
    fakeWorld.liveDirectInput = false;
    delete this;
  }

 private:
  ~FakeDirectInput() = default;
};

int FakeCreate(int, uint32_t version, DirectInput** out) {
  *out = nullptr;
  if (fakeWorld.createFails || version != 0x500) return DIERR_GENERIC;
  *out = new FakeDirectInput;
  return DI_OK;
}

// Only its address is used, as a library handle that is not null.
int token;

void* Load() { return fakeWorld.loadFails ? nullptr : &token; }
void* GetProc(void*, const char* name) {
  if (fakeWorld.noFactory || strcmp(name, "DirectInputCreateA") != 0) return nullptr;
  return reinterpret_cast<void*>(&FakeCreate);
}
void Unload(void*) { ++fakeWorld.unloads; }

}  // namespace

const DirectInputLibrary fakeDirectInputLibrary = {Load, GetProc, Unload};
