#pragma once

#include <cstdint>

#include "Common/TesIModule.h"

struct Vec3;

// The sound layer: a cache of up to 256 samples by handle in front of the sound kit, channels
// with or without a 3-D position, and the listener. Modes are the kit's flags, passed through:
// 0x1 play once, 0x2 loop, 0x1000 hardware 3-D, 0x2000 2-D. While the layer is silent (no
// audio device, or switched off) every operation does nothing and the lookups return 0, a
// handle whose record holds nothing. Slot order is shared by every deliverable.
class TesISound : public TesIModule {
 public:
  int GetType() override { return TES_MODULE_SOUND; }
  int GetVersion() override = 0;
  virtual int Init() = 0;
  virtual int Shutdown() = 0;
  virtual void SetMinMaxDistance(int handle, float minDistance, float maxDistance) = 0;
  virtual void SetVolume(int channel, int volume) = 0;
  // The handle of the sample of this name, loaded again when it was released; -1 for none.
  virtual int FindSample(const char* name) = 0;
  // The handle of the sample of this name, loaded when new; -1 when the table is full.
  virtual int LoadSample(const char* name, uint32_t mode) = 0;
  virtual void FreeSample(int handle) = 0;
  // Stops and frees the sample's data but keeps its name, so FindSample and Play load it again.
  virtual void ReleaseSample(int handle) = 0;
  // position null or (0, 0, 0): no 3-D position. channel -1: any free channel; a named channel
  // stops what plays there. A looping sample on channel 7 is a speaker, which takes a channel
  // of its own from 7 up (the same one when started again at the same place).
  virtual void Play(const Vec3* position, int channel, int handle) = 0;
  virtual void SetListener(const Vec3* position, const Vec3* forward, const Vec3* top) = 0;
  virtual void FreeAllSamples() = 0;

 protected:
  ~TesISound() = default;
};
