#pragma once

#include <cstdarg>

#include "Common/TesIOutputDev.h"
#include "Kernel/source/OutputDev.h"

// The output device that also shows every completed line in a console of its own (here the
// process's standard error). Only newlines end its lines; carriage returns stay in the text.
class Win32OutputWin final : public TesIOutputDev {
 public:
  Win32OutputWin();

  int GetVersion() override { return 2; }
  int Init(const char* logName) override;
  int Shutdown() override;
  void Print(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  const char* GetLine(int back) override;
  const char* GetLastLine() override;

 private:
  OutputDev device;
};
