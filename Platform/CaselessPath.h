#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Finding files the way a case-insensitive file system would. Paths may use either
// separator; the first fixedLength characters (a directory known to exist as written) are
// taken as they stand, and every later component that does not exist as written is matched
// against its directory's names without regard to ASCII case (the first in byte order wins).

// The path of the file or directory that path names, with slashes; false when some component
// has no match.
bool ResolveCaseless(const char* path, size_t fixedLength, std::string& resolved);

// Opens the regular file that path names for reading in byte mode; null when there is none,
// when it is a directory or another kind of file, or when it cannot be opened.
FILE* OpenRegularFile(const char* path, size_t fixedLength);

// ASCII comparison without regard to case, in the manner of strcmp.
int CompareCaseless(const char* a, const char* b);
