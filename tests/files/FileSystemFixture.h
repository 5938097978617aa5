#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Common/TesIOutputDev.h"
#include "Kernel/source/Win32FileSystem.h"

// Keeps everything printed, so that tests can check the file system's messages.
class RecordingOutput final : public TesIOutputDev {
 public:
  int GetVersion() override { return 1; }
  int Init(const char*) override { return 1; }
  int Shutdown() override { return 1; }
  void Print(const char* format, ...) override {
    char buffer[8192];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    text += buffer;
  }
  const char* GetLine(int) override { return ""; }
  const char* GetLastLine() override { return nullptr; }

  std::string text;
};

// A file system started in a fresh temporary folder (the current directory while the test
// runs) with its "base" and "baseq3" search directories, and the output device set.
class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file below the temporary folder, making its folders.
  void Put(const std::string& relative, const std::string& content);
  void PutBytes(const std::string& relative, const std::vector<uint8_t>& content);
  void MakeDir(const std::string& relative);

  // The whole file as the file system reads it, or "<null>".
  std::string Read(const char* name, bool searchPacks = true);
  // Every result of one enumeration.
  std::vector<std::string> List(const char* pattern, bool includePacks);

  std::string root;  // the temporary folder, ending in a slash
  Win32FileSystem fs;
  RecordingOutput output;

 private:
  std::string previousDirectory;
};
