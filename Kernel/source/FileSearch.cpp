#include <cstdlib>
#include <cstring>

#include "Common/StrUtil.h"
#include "Common/TesIFileSystem.h"
#include "Kernel/source/Pack.h"
#include "Kernel/source/SearchPath.h"
#include "Kernel/source/Win32FileSystem.h"
#include "Platform/DirListing.h"
#include "Platform/SafePath.h"

namespace {

// Called when the last search directory is done: the packs follow when they are wanted.
void EnterPacks(FileSearch* search) {
  search->currentPack = search->includePacks ? fileSystemState.packs : nullptr;
  search->entryIndex = -1;
}

// Starts listing the current search directory; false when nothing there matches.
bool OpenDirectory(FileSearch* search) {
  const size_t length = strlen(search->currentPath->path) + strlen(search->pattern) + 1;
  search->fullPattern = static_cast<char*>(malloc(length));
  if (search->fullPattern == nullptr) return false;
  FormatText(search->fullPattern, length, "%s%s", search->currentPath->path, search->pattern);
  PathToSlashes(search->fullPattern);
  search->findHandle = OpenDirListing(search->fullPattern, strlen(fileSystemState.baseDirectory));
  return search->findHandle != nullptr;
}

void CloseDirectory(FileSearch* search) {
  CloseDirListing(search->findHandle);
  search->findHandle = nullptr;
  free(search->fullPattern);
  search->fullPattern = nullptr;
  search->currentPath = search->currentPath->next;
  if (search->currentPath == nullptr) EnterPacks(search);
}

// The next file of the directories: the pattern's directory part and the file's name.
const char* NextInDirectories(FileSearch* search) {
  while (search->currentPath != nullptr) {
    if (search->findHandle == nullptr && !OpenDirectory(search)) {
      CloseDirectory(search);
      continue;
    }
    const char* found = NextDirListing(search->findHandle);
    if (found == nullptr) {
      CloseDirectory(search);
      continue;
    }
    FormatText(search->result, sizeof search->result, "%s", search->pattern);
    StripFilename(search->result);
    const size_t used = strlen(search->result);
    if (used + strlen(found) >= sizeof search->result) continue;  // does not fit: left out
    memcpy(search->result + used, found, strlen(found) + 1);
    return search->result;
  }
  return nullptr;
}

// Folder entries and names that OpenFile refuses are never offered.
bool IsListedEntry(const char* name) {
  const size_t length = strlen(name);
  return length > 0 && name[length - 1] != '/' && IsSafeRelativePath(name);
}

// The next pack entry whose stored name matches the pattern.
const char* NextInPacks(FileSearch* search) {
  while (search->currentPack != nullptr) {
    const Pack* pack = search->currentPack;
    while (++search->entryIndex < pack->count) {
      const char* name = pack->entries[search->entryIndex].name;
      if (MatchWildcard(name, search->pattern) && IsListedEntry(name)) {
        FormatText(search->result, sizeof search->result, "%s", name);
        return search->result;
      }
    }
    search->currentPack = pack->next;
    search->entryIndex = -1;
  }
  return nullptr;
}

}  // namespace

const char* FileSearch::First() {
  CloseDirListing(findHandle);
  findHandle = nullptr;
  free(fullPattern);
  fullPattern = nullptr;
  currentPack = nullptr;
  // A pattern whose folder would leave the search directories lists nothing, as such a name opens nothing.
  if (!IsSafeRelativePath(pattern)) {
    currentPath = nullptr;
    return nullptr;
  }
  currentPath = fileSystemState.searchPaths;
  if (currentPath == nullptr) EnterPacks(this);
  return Next();
}

const char* FileSearch::Next() {
  if (const char* found = NextInDirectories(this)) return found;
  return NextInPacks(this);
}
