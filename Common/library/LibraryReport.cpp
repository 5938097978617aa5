#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Common/Report.h"
#include "Common/TesIOutputDev.h"
#include "Common/library/LibraryReport.h"

// Reporting for a loaded library: everything goes to the output device of the program that
// loaded it; what ends the process goes to stderr as well.

namespace {

const int kReportBuffer = 1024;

void Print(const char* text) {
  if (TesIOutputDev* out = LibraryOutput()) out->Print("%s", text);
}

[[noreturn]] void EndProcess(const char* text) {
  Print(text);
  fputs(text, stderr);
  fflush(stderr);
  abort();
}

}  // namespace

void ReportError(const char* format, ...) {
  char text[kReportBuffer];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  Print(text);
}

void AssertFailed(const char* expression, const char* file, int line) {
  char text[kReportBuffer];
  snprintf(text, sizeof(text), "*** Assertion failed: %s / %s / %d\n", expression, file, line);
  EndProcess(text);
}

void FatalError(const char* file, int line, const char* message) {
  char text[kReportBuffer];
  snprintf(text, sizeof(text), "*** Error %s/%d: %s\n", file, line, message);
  EndProcess(text);
}
