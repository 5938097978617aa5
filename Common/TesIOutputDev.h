#pragma once

#include "Common/TesIModule.h"

// The one sink for the messages of every deliverable: keeps the recent lines for a console
// display and writes everything to the log. Print drops messages before Init and after
// Shutdown. Slot order is shared by every deliverable.
class TesIOutputDev : public TesIModule {
 public:
  int GetType() override { return TES_MODULE_OUTPUTDEV; }
  int GetVersion() override = 0;
  virtual int Init(const char* logName) = 0;
  virtual int Shutdown() = 0;
  virtual void Print(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
  // back 0 is the newest completed line; "" outside the ring.
  virtual const char* GetLine(int back) = 0;
  // The newest completed line, or null while none has been completed.
  virtual const char* GetLastLine() = 0;

 protected:
  ~TesIOutputDev() = default;
};
