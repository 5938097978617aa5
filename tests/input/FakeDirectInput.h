/*
 * Stands in for DirectInput so that input code can be driven and made to fail without hardware.
 * Tests set the scripts in fakeWorld, then reach the created device through its devices array to
 * queue records or set key and mouse state. The device looks its script up again on each call, so
 * a change takes effect at once.
 */
#pragma once

#include <cstring>
#include <deque>

#include "Platform/DirectInput.h"

// A DirectInput whose devices are fed by the test and whose failures are scripted.
struct DeviceScript {
  bool createFails = false;
  bool formatFails = false;
  bool cooperationFails = false;
  bool bufferFails = false;
  bool recreateFails = false;  // every creation after the first fails
  int readFailures = 0;        // reads that fail before reads work again
  int acquireFailures = 0;     // acquisitions that fail before they work again
};

class FakeDevice;

// The arrays are indexed by DiDeviceKind. Nothing in the fakes resets this state, so it carries
// over until a test assigns it afresh.
struct FakeWorld {
  bool loadFails = false;
  bool noFactory = false;
  bool createFails = false;
  DeviceScript scripts[2];
  int creations[2] = {};
  int liveDevices = 0;
  int unloads = 0;
  bool liveDirectInput = false;
  // Not owned: an entry becomes null when its device is released.
  FakeDevice* devices[2] = {};
};

extern FakeWorld fakeWorld;
extern const DirectInputLibrary fakeDirectInputLibrary;

class FakeDevice final : public DirectInputDevice {
 public:
  explicit FakeDevice(DiDeviceKind kind) : kind(kind) {
    ++fakeWorld.liveDevices;
    fakeWorld.devices[kind] = this;
  }
  int SetDataFormat(DiDataFormat) override {
    return Script().formatFails ? DIERR_INVALIDPARAM : DI_OK;
  }
  int SetCooperativeLevel(uint32_t, int levelFlags) override {
    flags = levelFlags;
    return Script().cooperationFails ? DIERR_INVALIDPARAM : DI_OK;
  }
  int SetBufferSize(uint32_t) override { return Script().bufferFails ? DIERR_INVALIDPARAM : DI_OK; }
  int Acquire() override {
    // Counts attempts, including those that are scripted to fail.
    ++acquisitions;
    if (Script().acquireFailures > 0) {
      --Script().acquireFailures;
      return DIERR_OTHERAPPHASPRIO;
    }
    acquired = true;
    return DI_OK;
  }
  int Unacquire() override {
    acquired = false;
    return DI_OK;
  }
  int GetDeviceState(uint32_t size, void* state) override {
    if (!ReadWorks()) return DIERR_INPUTLOST;
    // The caller's size decides how much is copied, so it must not exceed the state kept here.
    if (kind == DI_SYSKEYBOARD) {
      memcpy(state, keys, size);
    } else {
      memcpy(state, &mouse, size);
    }
    return DI_OK;
  }
  int GetDeviceData(DiRecord* out, uint32_t* count) override {
    if (!ReadWorks()) {
      *count = 0;
      return DIERR_INPUTLOST;
    }
    uint32_t taken = 0;
    // On entry count is the room in out, on return the records delivered. With five queued and
    // room for three, two stay for the next call.
    while (taken < *count && !records.empty()) {
      out[taken++] = records.front();
      records.pop_front();
    }
    *count = taken;
    return DI_OK;
  }
  void Release() override {
    --fakeWorld.liveDevices;
    // A newer device of the same kind may have taken the entry, which must then stay.
    if (fakeWorld.devices[kind] == this) fakeWorld.devices[kind] = nullptr;
    delete this;
  }

  void Add(uint32_t offset, uint32_t data, uint32_t time = 0) {
    records.push_back(DiRecord{offset, data, time, 0});
  }

  DiDeviceKind kind;
  int flags = 0;
  bool acquired = false;
  int acquisitions = 0;
  std::deque<DiRecord> records;
  uint8_t keys[DI_KEYBOARD_STATE_SIZE] = {};
  DiMouseState mouse = {};

 private:
  // Private, so that a device can only go through Release, which keeps the live count right.
  ~FakeDevice() = default;
  DeviceScript& Script() { return fakeWorld.scripts[kind]; }
  // Scripted failures are used up first, one per read of either kind, even while the device is not
  // acquired. They leave acquired alone, so with readFailures at 2 the third read works without a
  // new Acquire.
  bool ReadWorks() {
    if (Script().readFailures > 0) {
      --Script().readFailures;
      return false;
    }
    return acquired;
  }
};
