/*
 * Formats each message at its full length and appends it to text, which Count then searches.
 */
#include "tests/support/CaptureOutput.h"

#include <cstdarg>
#include <cstdio>

void CaptureOutput::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // Measuring uses up an argument list, so it works on a copy and args stays fresh for the second
  // vsnprintf.
  va_copy(copy, args);
  const int length = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length > 0) {
    std::string printed(static_cast<size_t>(length) + 1, '\0');
    vsnprintf(&printed[0], printed.size(), format, args);
    printed.resize(static_cast<size_t>(length));
    text += printed;
  }
  va_end(args);
}

int CaptureOutput::Count(const std::string& part) const {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}
