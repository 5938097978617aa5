/*
 * Forwards each call to an OutputDev member, which is handed ShowLine as the function that puts
 * lines on standard error.
 */
#include "Kernel/source/Win32OutputWin.h"

#include <cstdio>

namespace {

// Adds the newline itself, then flushes so the line is handed on before ShowLine returns.
void ShowLine(const char* line) {
  fputs(line, stderr);
  fputc('\n', stderr);
  fflush(stderr);
}

}  // namespace

Win32OutputWin::Win32OutputWin() : device(false, ShowLine) {}

int Win32OutputWin::Init(const char* logName) { return device.Init(logName); }

int Win32OutputWin::Shutdown() { return device.Shutdown(); }

void Win32OutputWin::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  device.PrintArgs(format, args);
  va_end(args);
}

const char* Win32OutputWin::GetLine(int back) { return device.GetLine(back); }

const char* Win32OutputWin::GetLastLine() { return device.GetLastLine(); }
