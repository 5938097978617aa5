#pragma once

#include <string>

#include "Common/TesIOutputDev.h"

// An output device that keeps everything printed, however long, for checking a module's
// messages.
class CaptureOutput final : public TesIOutputDev {
 public:
  int GetVersion() override { return 1; }
  int Init(const char*) override { return 1; }
  int Shutdown() override { return 1; }
  void Print(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  const char* GetLine(int) override { return ""; }
  const char* GetLastLine() override { return nullptr; }

  // Whether part occurs in what was printed.
  bool Printed(const std::string& part) const { return text.find(part) != std::string::npos; }
  // How many times part occurs, not overlapping.
  int Count(const std::string& part) const;

  std::string text;
};
