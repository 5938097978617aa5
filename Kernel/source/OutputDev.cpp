/*
 * Formats messages into one buffer, breaks long ones, copies the lines into a ring and sends the
 * text to the log. Print does nothing until Init has run. Init also works without a file system
 * and then keeps no log, but once a log is open the file system must last until Shutdown.
 */
#include "Kernel/source/OutputDev.h"

#include <cstdio>
#include <cstring>

#include "Common/Report.h"
#include "Common/TesIFileSystem.h"
#include "Kernel/include/Modules.h"

OutputDev::OutputDev() : OutputDev(true, nullptr) {}

OutputDev::OutputDev(bool carriageReturnEndsLine, LineHandler onLine)
    : init(false),
      log(nullptr),
      text(),
      lines(),
      current(0),
      oldest(0),
      carriageReturnEndsLine(carriageReturnEndsLine),
      onLine(onLine) {}

int OutputDev::Init(const char* logName) {
  TES_ASSERT(init==false);
  log = fsys != nullptr ? fsys->OpenStream(logName) : nullptr;
  memset(lines, 0, sizeof(lines));
  current = 0;
  oldest = 0;
  init = true;
  return 1;
}

int OutputDev::Shutdown() {
  TES_ASSERT(init==true);
  if (log != nullptr) {
    fsys->CloseStream(log);
    log = nullptr;
  }
  init = false;
  return 1;
}

void OutputDev::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  PrintArgs(format, args);
  va_end(args);
}

void OutputDev::PrintArgs(const char* format, va_list args) {
  if (!init || format == nullptr) return;
  int length = vsnprintf(text, sizeof(text), format, args);
  if (length < 0) return;
  // vsnprintf returns the length the whole text would need: 1500 becomes 1023, which is what the
  // buffer really holds.
  if (length >= TEXT_SIZE) length = TEXT_SIZE - 1;
  if (length > BREAK_COLUMN) BreakLines(length);
  CopyToRing(length);
  if (log != nullptr) log->WriteText(text);
}

// A line longer than the break column is cut at its last blank, or at the column itself
// inside a run without blanks; the cut character becomes a line end.
void OutputDev::BreakLines(int length) {
  int lastBlank = 0;
  int lineStart = 0;
  for (int i = 0; i < length; ++i) {
    if (text[i] == ' ') lastBlank = i;
    if (i - lineStart > BREAK_COLUMN) {
      // Equal positions mean no blank since the last cut. A text of 100 characters whose only
      // blank is at 70 is cut there when i reaches 81; without blanks the cut falls on 81, leaving
      // a line of 81 characters.
      if (lastBlank == lineStart) lastBlank = i;
      lineStart = lastBlank;
      text[lineStart] = '\n';
    }
  }
}

void OutputDev::CopyToRing(int length) {
  int column = 0;
  for (int i = 0; i < length; ++i) {
    char c = text[i];
    if (c == '\n' || (c == '\r' && carriageReturnEndsLine)) {
      CompleteLine(column);
      column = 0;
    } else if (column < LINE_SIZE - 1) {
      lines[current][column++] = c;
      lines[current][column] = 0;
    }
  }
}

void OutputDev::CompleteLine(int column) {
  lines[current][column] = 0;
  if (onLine != nullptr) onLine(lines[current]);
  current = (current + 1) % LINE_COUNT;
  // When current catches up with oldest, the oldest line is given up, so that equal indexes keep
  // meaning "no lines" in GetLastLine.
  if (current == oldest) oldest = (oldest + 1) % LINE_COUNT;
  lines[current][0] = 0;
}

const char* OutputDev::GetLine(int back) {
  TES_ASSERT(init==true);
  if (back < 0 || back >= LINE_COUNT) return "";
  int index = current - 1 - back;
  // With current 0 and back 0 the index is -1, which wraps to 1023.
  if (index < 0) index += LINE_COUNT;
  return lines[index];
}

const char* OutputDev::GetLastLine() {
  TES_ASSERT(init==true);
  if (current == oldest) return nullptr;
  return lines[current == 0 ? LINE_COUNT - 1 : current - 1];
}
