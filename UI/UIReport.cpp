// The ui library's own reports, printed through the output device the game handed it.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Common/Report.h"
#include "Common/TesIOutputDev.h"
#include "UI/UI.h"

namespace {

char reportText[1024];

[[noreturn]] void EndProcess() {
  fputs(reportText, stderr);
  fflush(stderr);
  abort();
}

}  // namespace

void ReportError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(reportText, sizeof reportText, format, args);
  va_end(args);
  if (uiImport.out != nullptr) uiImport.out->Print("%s", reportText);
}

void AssertFailed(const char* expression, const char* file, int line) {
  ReportError("*** Assertion failed: %s / %s / %d\n", expression, file, line);
  EndProcess();
}

void FatalError(const char* file, int line, const char* message) {
  ReportError("*** Error %s/%d: %s\n", file, line, message);
  EndProcess();
}
