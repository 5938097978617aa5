#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Common/TesIOutputDev.h"

// An output device that keeps everything printed, for checking the messages of a module.
class CaptureOutput final : public TesIOutputDev {
 public:
  int GetVersion() override { return 1; }
  int Init(const char*) override { return 1; }
  int Shutdown() override { return 1; }
  void Print(const char* format, ...) override {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    text += buffer;
  }
  const char* GetLine(int) override { return ""; }
  const char* GetLastLine() override { return nullptr; }

  std::string text;
};
