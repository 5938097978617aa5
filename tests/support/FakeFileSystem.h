#pragma once

#include <map>
#include <string>

#include "Common/TesIFileSystem.h"

// A file system held in memory: files by exact name for OpenFile, and one log stream whose
// written bytes can be read back. Plain files are found at once; pack files only once
// ReadPacks has run and only when the caller asks for packs, and a plain file of the same
// name wins. Buffers it hands out hold exactly the file's bytes, with no terminator after them.
class FakeFileSystem final : public TesIFileSystem {
 public:
  ~FakeFileSystem();

  int GetVersion() override { return 1; }
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  void AddSearchPath(const char*) override {}
  void ReadPacks() override { packsRead = true; }
  FileData* OpenFile(const char* name, bool searchPacks) override;
  void CloseFile(FileData* file) override;
  FileStream* OpenStream(const char* name) override;
  void CloseStream(FileStream* stream) override;
  FileSearch* FindFirst(const char*, bool) override { return nullptr; }
  void CloseSearch(FileSearch*) override {}

  // What has been written to the stream opened last, open or closed.
  std::string Written() const;

  std::map<std::string, std::string> files;
  std::map<std::string, std::string> packFiles;
  bool packsRead = false;
  bool refuseStreams = false;
  std::string streamName;
  int openFiles = 0;  // OpenFile results not yet closed

 private:
  FileStream* stream = nullptr;
  char* buffer = nullptr;
  size_t size = 0;
  std::string closedText;
};
