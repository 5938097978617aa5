/*
 * Splits borrowed text into words, quoted strings and single brackets, one for each GetToken call,
 * which leaves its result in token. SetBuffer or SetString comes first; neither copies the text,
 * so it must outlive the reading. The reads share cursor, end and line, and the two peeks run
 * GetToken and then put cursor and line back, though token stays overwritten.
 */
#include "Common/Tokenizer.h"

#include <cstring>

#include "Common/StrUtil.h"

namespace {

// The cast keeps bytes above 127 from turning negative where char is signed, which would make them
// separators.
bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32 || c == '+'; }

bool IsBlockChar(char c) { return c == '{' || c == '}' || c == '(' || c == ')'; }

// '#' and '/' are absent, so they start a comment only where a token would begin: a//b is one
// word.
bool EndsWord(char c) { return IsSeparator(c) || c == ';' || IsBlockChar(c); }

// A line feed ends a line, and so does a carriage return that no line feed follows; the
// carriage return of a CR LF pair is a blank before the line end.
bool IsLineEnd(const char* p, const char* end) { return *p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n')); }

bool StartsLineComment(const char* p, const char* end) {
  return *p == ';' || *p == '#' || (p + 1 < end && p[0] == '/' && p[1] == '/');
}

// Appends to the token while there is room; the rest of a long token is passed over.
struct TokenWriter {
  char* token;
  int length;

  void Put(char c) {
    if (length < Tokenizer::TOKEN_SIZE - 1) token[length++] = c;
  }
  void Finish() { token[length] = '\0'; }
};

}  // namespace

Tokenizer::Tokenizer() : line(0), cursor(nullptr), end(nullptr) { token[0] = '\0'; }

// A null or empty buffer leaves the previous text and position in place, whereas an empty string
// given to SetString ends the reading.
void Tokenizer::SetBuffer(const char* data, int length) {
  if (data == nullptr || length <= 0) return;
  cursor = data;
  end = data + length;
  line = 0;
}

void Tokenizer::SetString(const char* text) {
  if (text == nullptr) return;
  cursor = text;
  end = text + strlen(text);
  line = 0;
}

bool Tokenizer::GetToken(bool crossLines) {
  if (cursor == nullptr || cursor >= end) return false;
  token[0] = '\0';

  for (;;) {
    for (; cursor < end && IsSeparator(*cursor); ++cursor) {
      const bool lineEnd = IsLineEnd(cursor, end);
      // The cursor stays on the line end or '+', so further same-line reads fail too until a
      // cross-line read steps over it.
      if (!crossLines && (lineEnd || *cursor == '+')) return false;
      if (lineEnd) ++line;
    }
    if (cursor >= end) return false;

    if (StartsLineComment(cursor, end)) {
      while (cursor < end && !IsLineEnd(cursor, end)) ++cursor;
      if (cursor >= end) return false;
      // The comment ended the line: a same-line read stops on its line end, as on any other.
      if (!crossLines) return false;
      ++cursor;
      ++line;
      continue;
    }
    if (cursor + 1 < end && cursor[0] == '/' && cursor[1] == '*') {
      for (cursor += 2; !(cursor + 1 < end && cursor[0] == '*' && cursor[1] == '/'); ++cursor) {
        if (cursor >= end) return false;
        if (IsLineEnd(cursor, end)) ++line;
      }
      cursor += 2;
      continue;
    }
    break;
  }

  TokenWriter writer{token, 0};
  if (*cursor == '"') {
    for (++cursor; cursor < end && *cursor != '"'; ++cursor) {
      if (IsLineEnd(cursor, end)) ++line;
      writer.Put(*cursor);
    }
    // An unclosed quote yields the text up to the end; "" yields an empty token and still returns
    // true.
    if (cursor < end) ++cursor;
  } else if (IsBlockChar(*cursor)) {
    writer.Put(*cursor++);
  } else {
    for (; cursor < end && !EndsWord(*cursor); ++cursor) writer.Put(*cursor);
  }
  writer.Finish();
  return true;
}

// The opening bracket may stand on a later line, but numbers and closing bracket must share its
// line. On failure the tokens stay consumed and values may be partly written.
bool Tokenizer::ReadVector(float* values, int count) {
  if (!GetToken(true) || strcmp(token, "(") != 0) return false;
  for (int i = 0; i < count; ++i) {
    if (!GetToken(false)) return false;
    values[i] = static_cast<float>(TextToFloat(token));
  }
  return GetToken(false) && strcmp(token, ")") == 0;
}

bool Tokenizer::PeekIdentifier() {
  const char* savedCursor = cursor;
  int savedLine = line;
  bool found = GetToken(true) && IsIdentifier(token);
  cursor = savedCursor;
  line = savedLine;
  return found;
}

bool Tokenizer::PeekToken(const char* word) {
  const char* savedCursor = cursor;
  int savedLine = line;
  bool found = GetToken(true) && strcmp(token, word) == 0;
  cursor = savedCursor;
  line = savedLine;
  return found;
}

bool Tokenizer::TokenAvailable() const {
  if (cursor == nullptr) return false;
  for (const char* p = cursor; p < end; ++p) {
    if (IsLineEnd(p, end)) return false;
    if (static_cast<unsigned char>(*p) > 32) return !StartsLineComment(p, end);
  }
  return false;
}
