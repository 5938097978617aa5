#pragma once

#include <cstdint>

#include "Common/TesIModule.h"

// The program's one clock. Update advances it once per frame; everything else reads the
// current frame's time, the last frame's length and the number of frames so far, which stay
// constant between two updates.
class TesITimer : public TesIModule {
 public:
  int GetType() override { return TES_MODULE_TIMER; }
  int GetVersion() override = 0;
  virtual bool Init() = 0;
  virtual bool Shutdown() = 0;
  virtual double GetTime() = 0;
  virtual double GetFrameTime() = 0;
  virtual int64_t GetFrameCount() = 0;
  virtual void Reset() = 0;
  virtual int64_t Update() = 0;

 protected:
  ~TesITimer() = default;
};
