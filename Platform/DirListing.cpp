/*
 * Resolves the directory of a pattern, collects the names in it that pass the wildcard and file
 * tests, and sorts them into a listing held on the heap. The whole directory is read at opening,
 * so stepping only moves an index, and files added later do not appear. The caller closes each
 * listing it gets.
 */
#include "Platform/DirListing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "Common/StrUtil.h"
#include "Platform/CaselessPath.h"

namespace {

char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Folding to upper case puts the underscore after the letters. Names equal but for case fall back
// to byte order, so that the result does not depend on the order readdir gave.
bool FoldedLess(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ca = static_cast<unsigned char>(ToUpper(a[i]));
    const unsigned char cb = static_cast<unsigned char>(ToUpper(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool MatchCaselessWildcard(const char* name, const char* pattern) {
  const char* starPattern = nullptr;
  const char* starName = nullptr;
  while (*name != '\0') {
    if (*pattern == '*') {
      starPattern = ++pattern;
      starName = name;
    } else if (*pattern == '?' || (*pattern != '\0' && ToUpper(*pattern) == ToUpper(*name))) {
      ++pattern;
      ++name;
    } else if (starPattern != nullptr) {
      // Backtracks by letting the last star take one more character. For aab against *ab, the
      // first try fails at the second a, and the retry from there matches.
      pattern = starPattern;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

DirListing* OpenDirListing(const char* fullPattern, size_t fixedLength) {
  std::string text(fullPattern);
  PathToSlashes(&text[0]);
  const size_t slash = text.rfind('/');
  const std::string dirPart = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
  const std::string filePattern = slash == std::string::npos ? text : text.substr(slash + 1);

  std::string dir;
  if (!ResolveCaseless(dirPart.c_str(), std::min(fixedLength, dirPart.size()), dir)) return nullptr;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  DIR* handle = opendir(dir.empty() ? "." : dir.c_str());
  if (handle == nullptr) return nullptr;

  DirListing* listing = new DirListing;
  while (const dirent* entry = readdir(handle)) {
    if (entry->d_name[0] == '.') continue;
    if (!MatchCaselessWildcard(entry->d_name, filePattern.c_str())) continue;
    if (!IsRegularFile(dir + entry->d_name)) continue;
    listing->names.emplace_back(entry->d_name);
  }
  closedir(handle);
  if (listing->names.empty()) {
    delete listing;
    return nullptr;
  }
  std::sort(listing->names.begin(), listing->names.end(), FoldedLess);
  return listing;
}

const char* NextDirListing(DirListing* listing) {
  if (listing == nullptr || listing->next >= listing->names.size()) return nullptr;
  // The pointer stays valid until the listing is closed, since names no longer changes.
  return listing->names[listing->next++].c_str();
}

void CloseDirListing(DirListing* listing) { delete listing; }
