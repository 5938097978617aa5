#pragma once

#include "Common/TesIFileSystem.h"

struct SearchPath;
struct Pack;

// Module-wide state of the file system: one per process, cleared by the module's constructor.
struct FileSystemState {
  char baseDirectory[1024];  // the current directory at Init, with a trailing slash
  SearchPath* searchPaths;   // the most recently added first
  Pack* packs;               // the pack read last first
  int packedFiles;           // entries read over all packs
};

extern FileSystemState fileSystemState;

// The file system module: plain files under the search directories ("baseq3" before "base"),
// then the entries of the packs.
class Win32FileSystem final : public TesIFileSystem {
 public:
  Win32FileSystem();

  int GetVersion() override { return 1; }
  bool Init() override;
  bool Shutdown() override;
  void AddSearchPath(const char* name) override;
  void ReadPacks() override;
  FileData* OpenFile(const char* name, bool searchPacks) override;
  void CloseFile(FileData* file) override;
  FileStream* OpenStream(const char* name) override;
  void CloseStream(FileStream* stream) override;
  FileSearch* FindFirst(const char* pattern, bool includePacks) override;
  void CloseSearch(FileSearch* search) override;

 private:
  bool init;
};
