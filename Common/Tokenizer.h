#pragma once

// Splits script text (console commands, command files, the command line, entity text and
// shader scripts) into tokens. Reads a buffer it does not own. A line ends at a line feed, or
// at a carriage return that no line feed follows (a CR LF pair is one line end); a line
// comment ends its line.
struct Tokenizer {
  enum { TOKEN_SIZE = 1024 };

  char token[TOKEN_SIZE];  // current token, terminated; at most TOKEN_SIZE - 1 characters
  int line;                // line ends passed since the text was set
  const char* cursor;      // next character to read; null until a text is set
  const char* end;         // one past the last character

  Tokenizer();

  void SetBuffer(const char* data, int length);
  void SetString(const char* text);
  bool GetToken(bool crossLines);
  bool ReadVector(float* values, int count);
  bool PeekIdentifier();
  bool PeekToken(const char* word);
  bool TokenAvailable() const;
};
