#pragma once

#include <cstdint>
#include <cstdio>

#include "Common/TesIModule.h"

// Lists owned by the file system; searches walk them.
struct SearchPath;
struct Pack;
// The platform's listing of one directory, held by a search while it lists that directory.
struct DirListing;

// A whole file read into memory, from a plain file or a pack entry. Owned by the caller until
// CloseFile. size is never 0. A pack entry's buffer has one zero byte after its size bytes; a
// plain file's has not, so callers never rely on a terminating zero.
struct FileData {
  char path[256];  // the plain-file path composed during the lookup (cut to fit); unused
  uint8_t* data;
  uint32_t size;
};

// An output file opened by OpenStream; owned by the caller until CloseStream.
struct FileStream {
  FILE* fp;  // null when opening failed

  // Writes the text unchanged and flushes at once; does nothing without a file.
  void WriteText(const char* text) {
    if (fp == nullptr || text == nullptr) return;
    fputs(text, fp);
    fflush(fp);
  }
};

// One wildcard enumeration over the search directories, then (when asked) the packs. Made by
// FindFirst, freed by CloseSearch. Call First once, then Next until it returns null. A result
// points into the search and is valid until the next call on it.
struct FileSearch {
  DirListing* findHandle;   // listing of the directory being searched, or null
  const char* pattern;      // the caller's, kept by reference until CloseSearch
  char* fullPattern;        // owned: search path + pattern, or null
  SearchPath* currentPath;  // directory being listed; null once they are exhausted
  char result[1024];
  bool includePacks;
  Pack* currentPack;  // pack being listed; null while directories are listed
  int entryIndex;     // index within currentPack of the last entry returned

  const char* First();
  const char* Next();
};

// The main program's only way to its data: whole files by relative name, looked up in the
// search directories (the most recently added first) and then in the packs, the output
// stream of the log, and wildcard enumeration.
class TesIFileSystem : public TesIModule {
 public:
  int GetType() override { return TES_MODULE_FILESYSTEM; }
  int GetVersion() override = 0;
  virtual bool Init() = 0;
  virtual bool Shutdown() = 0;
  virtual void AddSearchPath(const char* name) = 0;
  virtual void ReadPacks() = 0;
  virtual FileData* OpenFile(const char* name, bool searchPacks) = 0;
  virtual void CloseFile(FileData* file) = 0;
  virtual FileStream* OpenStream(const char* name) = 0;
  virtual void CloseStream(FileStream* stream) = 0;
  virtual FileSearch* FindFirst(const char* pattern, bool includePacks) = 0;
  virtual void CloseSearch(FileSearch* search) = 0;

 protected:
  ~TesIFileSystem() = default;
};
