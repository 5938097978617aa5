#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The regular files of one directory whose names match a wildcard, in a fixed order.
struct DirListing {
  std::vector<std::string> names;
  size_t next = 0;
};

// Lists the directory part of fullPattern (found as ResolveCaseless finds it; the first
// fixedLength characters are taken as written) for regular files whose names match the file
// part without regard to case, '*' matching any run and '?' one character. Names beginning
// with a dot and everything but regular files are left out; the names are sorted in ASCII
// order with case folded to upper case. Null when nothing matches.
DirListing* OpenDirListing(const char* fullPattern, size_t fixedLength);

// The next name, or null after the last.
const char* NextDirListing(DirListing* listing);

// Frees the listing; null is ignored.
void CloseDirListing(DirListing* listing);

// The wildcard test OpenDirListing applies to each name.
bool MatchCaselessWildcard(const char* name, const char* pattern);
