/*
 * Formats the renderer's messages into a fixed buffer and passes them to the imported output
 * device, or drops them while there is none. Failed assertions and fatal errors also go to stderr
 * and then abort, so they are seen even before CreateRender has filled renderImport.
 */
#include "Lumora/source/RenderReport.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Common/Report.h"
#include "Common/TesIOutputDev.h"
#include "Lumora/source/RenderVariables.h"

RenderImport renderImport = {nullptr, nullptr, nullptr};

namespace {

const int kReportBuffer = 1024;

void Print(const char* format, va_list args) {
  char text[kReportBuffer];
  vsnprintf(text, sizeof(text), format, args);
  if (renderImport.out != nullptr) {
    // The text goes as an argument, not as the format, so a percent sign left in it prints as it
    // stands.
    renderImport.out->Print("%s", text);
  }
}

// Text that must not be lost even when no output device takes it.
void PrintToStderr(const char* text) {
  fputs(text, stderr);
  fflush(stderr);
}

}  // namespace

void RenderError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Print(format, args);
  va_end(args);
}

void ReportDiagnostic(const char* format, ...) {
  // r_shy starts at 1, so diagnostics stay silent until it is changed; both 0 and 2 let them
  // through.
  if (rvar::r_shy.intValue == 1) {
    return;
  }
  va_list args;
  va_start(args, format);
  Print(format, args);
  va_end(args);
}

void RenderAssert(const char* expression, const char* file, int line) {
  char text[kReportBuffer];
  snprintf(text, sizeof(text), "*** Assertion failed: %s / %s / %d\n", expression, file, line);
  RenderError("%s", text);
  PrintToStderr(text);
  abort();
}

// The library's own reporting functions for the shared code it compiles in.
void AssertFailed(const char* expression, const char* file, int line) {
  RenderAssert(expression, file, line);
}

void ReportError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Print(format, args);
  va_end(args);
}

void FatalError(const char* file, int line, const char* message) {
  char text[kReportBuffer];
  snprintf(text, sizeof(text), "*** Error %s/%d: %s\n", file, line, message);
  RenderError("%s", text);
  PrintToStderr(text);
  abort();
}
