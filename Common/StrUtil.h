#pragma once

#include <cstddef>

// Free functions on zero-terminated byte strings. Characters compare as signed 8-bit values:
// bytes from 128 up are neither letters nor digits. Nothing here allocates or reports errors.

// True when the whole name matches the whole pattern: '*' any run, '?' one character,
// '[a-z]' a set of characters and ranges (either order, no negation), '\' a literal next
// character. Case-sensitive.
bool MatchWildcard(const char* name, const char* pattern);

// True when the text is an ASCII letter followed by ASCII letters and digits; true for a null
// or empty text.
bool IsIdentifier(const char* text);

// Separator conversion, in place.
void PathToSlashes(char* text);
void PathToBackslashes(char* text);

// Cuts the text at its last dot. A backslash before that dot (other than a trailing one) keeps
// the text whole; a slash does not. A dot that is the first character is not cut.
void StripExtension(char* text);

// Keeps the directory part up to and including its last separator (either kind). The text
// becomes empty when it has no separator or its only separator is the first character.
void StripFilename(char* text);

// The part after the last separator (either kind); the whole text when there is none.
const char* GetFilename(const char* text);

// The last dot of the text and what follows. A slash before that dot (other than a trailing
// one) means no extension; a backslash does not. No extension gives the empty text at the
// text's end; a dot that is the first character is not an extension.
const char* GetExtension(const char* text);

bool IsLetter(char c);
bool IsLetterOrDigit(char c);

// The C library's atof and atoi, always read in the "C" locale; TextToInt saturates at the
// int range instead of wrapping.
double TextToFloat(const char* text);
int TextToInt(const char* text);

// snprintf in the "C" locale: the text is cut to the buffer and always terminated.
int FormatText(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
