#include "Kernel/source/Win32FileSystem.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "Common/Report.h"
#include "Common/StrUtil.h"
#include "Common/TesIOutputDev.h"
#include "Kernel/include/Modules.h"
#include "Kernel/source/Pack.h"
#include "Kernel/source/PackIndex.h"
#include "Kernel/source/SearchPath.h"
#include "Platform/CaselessPath.h"
#include "Platform/DirListing.h"
#include "Platform/SafePath.h"

FileSystemState fileSystemState;

namespace {

// Room for a search directory and a name; longer compositions are not tried.
const size_t kComposedPathSize = 2048;

size_t BaseLength() { return strlen(fileSystemState.baseDirectory); }

bool Compose(char* buffer, const char* directory, const char* name) {
  const int written = snprintf(buffer, kComposedPathSize, "%s%s", directory, name);
  if (written < 0 || static_cast<size_t>(written) >= kComposedPathSize) return false;
  PathToSlashes(buffer);
  return true;
}

// Reads the whole of fp into file; leaves file without data when it cannot.
void ReadWholeFile(FILE* fp, FileData* file) {
  if (fseek(fp, 0, SEEK_END) != 0) return;
  const long length = ftell(fp);
  if (length < 0 || static_cast<unsigned long>(length) > 0xFFFFFFFFul || fseek(fp, 0, SEEK_SET) != 0)
    return;
  uint8_t* data = static_cast<uint8_t*>(malloc(length > 0 ? static_cast<size_t>(length) : 1));
  if (data == nullptr) return;
  if (fread(data, 1, static_cast<size_t>(length), fp) != static_cast<size_t>(length)) {
    free(data);
    return;
  }
  file->data = data;
  file->size = static_cast<uint32_t>(length);
}

// The entries of fileSystemState.packs: built when the packs are read, cleared before they are freed.
PackIndex packIndex;

// Takes the first pack entry of the name, from the pack read last to the first.
void ReadFromPacks(const char* name, FileData* file) {
  const Pack* pack = nullptr;
  const PackEntry* entry = nullptr;
  if (!packIndex.Find(name, pack, entry)) return;
  FILE* fp = OpenRegularFile(pack->path, BaseLength());
  if (fp == nullptr) {
    ReportError("Error abriendo el fichero %s ", pack->path);
    return;
  }
  uint32_t localSize = 0;
  uint8_t* data = nullptr;
  if (fseek(fp, static_cast<long>(entry->localHeaderOffset), SEEK_SET) == 0) data = ExtractPackEntry(fp, &localSize);
  fclose(fp);
  if (data != nullptr && localSize < entry->size) {
    free(data);
    data = nullptr;
  }
  file->data = data;
  file->size = data != nullptr ? entry->size : 0;
}

// Reads the pack at path (listed as name) to the head of the pack list.
void ReadPackFile(const char* path, const char* name) {
  FILE* fp = OpenRegularFile(path, BaseLength());
  if (fp == nullptr) return;
  if (out != nullptr) out->Print("---\t%s\n", path);
  Pack* pack = ReadPack(fp, path, name);
  fclose(fp);
  if (pack == nullptr) return;
  pack->next = fileSystemState.packs;
  fileSystemState.packs = pack;
  fileSystemState.packedFiles += pack->count;
}

// True when the pack was read from another directory than where, under the file name name.
bool IsCopyElsewhere(const Pack* pack, const SearchPath* where, const char* name) {
  const size_t directoryLength = strlen(where->path);
  const bool sameDirectory = strncmp(pack->path, where->path, directoryLength) == 0 &&
                             strchr(pack->path + directoryLength, '/') == nullptr;
  return !sameDirectory && CompareCaseless(GetFilename(pack->path), name) == 0;
}

// A pack name listed by a later search directory too: the copy of the earlier directory, read
// before, moves to the head of the list, so its entries win over the later copy's and keep the
// place the name has in the reading order.
void RaiseEarlierCopy(const SearchPath* where, const char* name) {
  for (Pack** link = &fileSystemState.packs; *link != nullptr; link = &(*link)->next) {
    Pack* pack = *link;
    if (!IsCopyElsewhere(pack, where, name)) continue;
    *link = pack->next;
    pack->next = fileSystemState.packs;
    fileSystemState.packs = pack;
    return;
  }
}

void Print(const char* text) {
  if (out != nullptr) out->Print("%s", text);
}

}  // namespace

Win32FileSystem::Win32FileSystem() : init(false) {
  memset(&fileSystemState, 0, sizeof fileSystemState);
  packIndex.Clear();
}

bool Win32FileSystem::Init() {
  init = true;
  char* base = fileSystemState.baseDirectory;
  const size_t room = sizeof fileSystemState.baseDirectory;
  // A current directory too long for the field leaves the search paths relative to it.
  if (getcwd(base, room - 1) == nullptr) base[0] = '\0';
  if (base[0] != '\0' && base[strlen(base) - 1] != '/') strcat(base, "/");
  AddSearchPath("base");
  AddSearchPath("baseq3");
  return true;
}

bool Win32FileSystem::Shutdown() {
  TES_ASSERT(init);
  init = false;
  while (SearchPath* path = fileSystemState.searchPaths) {
    fileSystemState.searchPaths = path->next;
    delete path;
  }
  packIndex.Clear();
  while (Pack* pack = fileSystemState.packs) {
    fileSystemState.packs = pack->next;
    FreePack(pack);
  }
  fileSystemState.packedFiles = 0;
  return true;
}

void Win32FileSystem::AddSearchPath(const char* name) {
  TES_ASSERT(init);
  SearchPath* path = new (std::nothrow) SearchPath;
  if (path == nullptr) return;
  const int written = snprintf(path->path, sizeof path->path, "%s%s/", fileSystemState.baseDirectory, name);
  if (written < 0 || static_cast<size_t>(written) >= sizeof path->path) {
    delete path;
    return;
  }
  PathToSlashes(path->path);
  path->next = fileSystemState.searchPaths;
  fileSystemState.searchPaths = path;
}

void Win32FileSystem::ReadPacks() {
  TES_ASSERT(init);
  Print("--- Reading Packs:\n");
  FileSearch* search = FindFirst("*.zan", false);
  char path[kComposedPathSize];
  for (const char* name = search->First(); name != nullptr; name = search->Next()) {
    // Each pack is read from the directory that listed it.
    const SearchPath* where = search->currentPath;
    if (where == nullptr || !Compose(path, where->path, name)) continue;
    ReadPackFile(path, name);
    RaiseEarlierCopy(where, name);
  }
  CloseSearch(search);
  packIndex.Build(fileSystemState.packs);
  if (out != nullptr) out->Print("--- %d packed files\n", fileSystemState.packedFiles);
}

FileData* Win32FileSystem::OpenFile(const char* name, bool searchPacks) {
  TES_ASSERT(init);
  if (!IsSafeRelativePath(name)) return nullptr;
  FileData* file = new (std::nothrow) FileData{};
  if (file == nullptr) return nullptr;
  bool found = false;
  char path[kComposedPathSize];
  for (const SearchPath* where = fileSystemState.searchPaths; where != nullptr && !found; where = where->next) {
    if (!Compose(path, where->path, name)) continue;
    FormatText(file->path, sizeof file->path, "%s", path);
    FILE* fp = OpenRegularFile(path, BaseLength());
    if (fp == nullptr) continue;
    found = true;
    ReadWholeFile(fp, file);
    fclose(fp);
  }
  if (!found && searchPacks) ReadFromPacks(name, file);
  if (file->data == nullptr || file->size == 0) {
    CloseFile(file);
    return nullptr;
  }
  return file;
}

void Win32FileSystem::CloseFile(FileData* file) {
  TES_ASSERT(init);
  if (file == nullptr) return;
  free(file->data);
  delete file;
}

FileStream* Win32FileSystem::OpenStream(const char* name) {
  TES_ASSERT(init);
  FileStream* stream = new (std::nothrow) FileStream{};
  TES_ASSERT(stream);
  stream->fp = fopen(name, "w+");
  if (stream->fp == nullptr) {
    delete stream;
    return nullptr;
  }
  return stream;
}

void Win32FileSystem::CloseStream(FileStream* stream) {
  TES_ASSERT(init);
  if (stream == nullptr) return;
  if (stream->fp != nullptr) fclose(stream->fp);
  delete stream;
}

FileSearch* Win32FileSystem::FindFirst(const char* pattern, bool includePacks) {
  TES_ASSERT(init);
  FileSearch* search = new (std::nothrow) FileSearch{};
  TES_ASSERT(search);
  search->pattern = pattern;
  search->includePacks = includePacks;
  search->currentPath = IsSafeRelativePath(pattern) ? fileSystemState.searchPaths : nullptr;
  search->entryIndex = -1;
  return search;
}

void Win32FileSystem::CloseSearch(FileSearch* search) {
  TES_ASSERT(init);
  if (search == nullptr) return;
  CloseDirListing(search->findHandle);
  free(search->fullPattern);
  delete search;
}
