#include "Common/StrUtil.h"

#include <climits>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

bool InRange(signed char c, signed char a, signed char b) {
  return a <= b ? (c >= a && c <= b) : (c >= b && c <= a);
}

// Matches one character of the name against the set that starts after '['. Moves the pattern
// past the set (or to its end when the set is never closed). False when nothing matched.
bool MatchSet(char c, const char*& pattern) {
  for (;;) {
    char member = *pattern;
    if (member == ']' || member == '\0') return false;
    bool matched;
    if (pattern[1] == '-') {
      char upper = pattern[2];
      if (upper == '\0') return false;
      matched = InRange(c, member, upper);
      pattern += 3;
    } else {
      matched = c == member;
      pattern += 1;
    }
    if (matched) break;
  }
  while (*pattern != '\0' && *pattern != ']') ++pattern;
  if (*pattern == ']') ++pattern;
  return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Index of the last dot, searching back from the end and stopping at `stop` unless it is the
// last character; -1 when there is none or it is the first character.
int FindExtensionDot(const char* text, char stop) {
  int length = static_cast<int>(strlen(text));
  for (int i = length - 1; i > 0; --i) {
    if (text[i] == '.') return i;
    if (text[i] == stop && i != length - 1) return -1;
  }
  return -1;
}

locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

}  // namespace

bool MatchWildcard(const char* name, const char* pattern) {
  for (;;) {
    char p = *pattern;
    if (p == '\0') return *name == '\0';
    if (p == '*') {
      ++pattern;
      if (*pattern == '\0') return true;
      // The empty rest of the name is tried too, so that "**" matches the empty run.
      for (;; ++name) {
        if (MatchWildcard(name, pattern)) return true;
        if (*name == '\0') return false;
      }
    }
    if (*name == '\0') return false;
    switch (p) {
      case '?':
        ++pattern;
        break;
      case '[':
        ++pattern;
        if (!MatchSet(*name, pattern)) return false;
        break;
      case '\\':
        if (pattern[1] == '\0' || pattern[1] != *name) return false;
        pattern += 2;
        break;
      default:
        if (p != *name) return false;
        ++pattern;
        break;
    }
    ++name;
  }
}

bool IsIdentifier(const char* text) {
  if (text == nullptr || *text == '\0') return true;
  if (!IsLetter(*text)) return false;
  for (++text; *text != '\0'; ++text) {
    if (!IsLetterOrDigit(*text)) return false;
  }
  return true;
}

void PathToSlashes(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == '\\') *text = '/';
  }
}

void PathToBackslashes(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == '/') *text = '\\';
  }
}

void StripExtension(char* text) {
  int dot = FindExtensionDot(text, '\\');
  if (dot >= 0) text[dot] = '\0';
}

void StripFilename(char* text) {
  int last = -1;
  for (int i = 0; text[i] != '\0'; ++i) {
    if (IsSeparator(text[i])) last = i;
  }
  text[last > 0 ? last + 1 : 0] = '\0';
}

const char* GetFilename(const char* text) {
  const char* file = text;
  for (; *text != '\0'; ++text) {
    if (IsSeparator(*text)) file = text + 1;
  }
  return file;
}

const char* GetExtension(const char* text) {
  int dot = FindExtensionDot(text, '/');
  return dot >= 0 ? text + dot : text + strlen(text);
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsLetterOrDigit(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }

double TextToFloat(const char* text) { return strtod_l(text, nullptr, CLocale()); }

int TextToInt(const char* text) {
  long value = strtol_l(text, nullptr, 10, CLocale());
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int FormatText(char* buffer, size_t size, const char* format, ...) {
  locale_t previous = uselocale(CLocale());
  va_list args;
  va_start(args, format);
  int length = vsnprintf(buffer, size, format, args);
  va_end(args);
  uselocale(previous);
  return length;
}
