#pragma once

#include <map>
#include <string>

#include "Common/TesIFileSystem.h"

// A file system held in memory: files by exact name for OpenFile, and one log stream whose
// written bytes can be read back. Buffers it hands out hold exactly the file's bytes, with no
// terminator after them.
class FakeFileSystem final : public TesIFileSystem {
 public:
  ~FakeFileSystem();

  int GetVersion() override { return 1; }
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  void AddSearchPath(const char*) override {}
  void ReadPacks() override {}
  FileData* OpenFile(const char* name, bool searchPacks) override;
  void CloseFile(FileData* file) override;
  FileStream* OpenStream(const char* name) override;
  void CloseStream(FileStream* stream) override;
  FileSearch* FindFirst(const char*, bool) override { return nullptr; }
  void CloseSearch(FileSearch*) override {}

  // What has been written to the stream opened last, open or closed.
  std::string Written() const;

  std::map<std::string, std::string> files;
  bool refuseStreams = false;
  std::string streamName;
  int openFiles = 0;  // OpenFile results not yet closed

 private:
  FileStream* stream = nullptr;
  char* buffer = nullptr;
  size_t size = 0;
  std::string closedText;
};
