#pragma once

#include <cstdarg>

#include "Common/TesIOutputDev.h"

struct FileStream;

// The output device: formats each message, breaks long texts into lines of about 80 columns,
// keeps the most recent lines in a ring for a console display and writes every message to
// the log at once.
class OutputDev final : public TesIOutputDev {
 public:
  enum {
    TEXT_SIZE = 1024,
    LINE_COUNT = 1024,
    // Breaking lets a line reach 81 characters; one more for the terminator.
    LINE_SIZE = 82,
    BREAK_COLUMN = 80,
  };

  // Called with each line as it is completed.
  typedef void (*LineHandler)(const char* line);

  OutputDev();
  // A variant that ends lines at newlines only (carriage returns are kept as text) and hands
  // each completed line to onLine.
  OutputDev(bool carriageReturnEndsLine, LineHandler onLine);

  int GetVersion() override { return 1; }
  int Init(const char* logName) override;
  int Shutdown() override;
  void Print(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  const char* GetLine(int back) override;
  const char* GetLastLine() override;

  void PrintArgs(const char* format, va_list args);

  OutputDev(const OutputDev&) = delete;
  OutputDev& operator=(const OutputDev&) = delete;

 private:
  void BreakLines(int length);
  void CopyToRing(int length);
  void CompleteLine(int column);

  bool init;
  FileStream* log;
  char text[TEXT_SIZE];
  char lines[LINE_COUNT][LINE_SIZE];
  int current;
  int oldest;

  bool carriageReturnEndsLine;
  LineHandler onLine;
};
