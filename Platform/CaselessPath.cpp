/*
 * Walks a path one component at a time, keeping a name that exists as written and otherwise
 * searching the directory resolved so far for one that differs only in ASCII case. Opening a file
 * starts with that walk, then checks the type on the open descriptor, so that the check and the
 * returned stream concern the same file.
 */
#include "Platform/CaselessPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "Common/StrUtil.h"

namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.empty() ? "." : path.c_str(), &info) == 0;
}

// The name in directory dir that equals component without regard to case; false if none.
bool FindCaseless(const std::string& dir, const std::string& component, std::string& found) {
  DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return false;
  bool any = false;
  while (const dirent* entry = readdir(listing)) {
    if (CompareCaseless(entry->d_name, component.c_str()) != 0) continue;
    // readdir gives names in no set order, so the lowest is kept: of Maps and MAPS, MAPS wins
    // whichever comes first.
    if (!any || strcmp(entry->d_name, found.c_str()) < 0) found = entry->d_name;
    any = true;
  }
  closedir(listing);
  return any;
}

}  // namespace

int CompareCaseless(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // Unsigned, so that bytes above 127 sort after ASCII whatever the sign of char.
    const unsigned char ca = static_cast<unsigned char>(FoldCase(*a));
    const unsigned char cb = static_cast<unsigned char>(FoldCase(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

bool ResolveCaseless(const char* path, size_t fixedLength, std::string& resolved) {
  std::string text(path);
  PathToSlashes(&text[0]);
  if (fixedLength > text.size()) fixedLength = text.size();
  resolved.assign(text, 0, fixedLength);
  size_t pos = fixedLength;
  while (pos < text.size()) {
    size_t end = text.find('/', pos);
    if (end == std::string::npos) end = text.size();
    const std::string component = text.substr(pos, end - pos);
    // Doubled slashes leave empty components, which are skipped, so a//b becomes a/b.
    if (!component.empty()) {
      if (!resolved.empty() && resolved.back() != '/') resolved += '/';
      std::string candidate = resolved + component;
      if (!Exists(candidate)) {
        std::string match;
        if (!FindCaseless(resolved, component, match)) return false;
        candidate = resolved + match;
      }
      // Later searches look in the directory as it is spelled on disk.
      resolved = candidate;
    }
    pos = end + 1;
  }
  return true;
}

FILE* OpenRegularFile(const char* path, size_t fixedLength) {
  std::string resolved;
  if (!ResolveCaseless(path, fixedLength, resolved) || resolved.empty()) return nullptr;
  // Non-blocking, so that a named pipe in the data folders cannot stall the open.
  const int fd = open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  FILE* fp = fdopen(fd, "rb");
  // fdopen takes the descriptor over only when it succeeds.
  if (fp == nullptr) close(fd);
  return fp;
}
