#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kernel/source/Win32FileSystem.h"
#include "tests/support/CaptureOutput.h"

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
  CaptureOutput output;

 private:
  std::string previousDirectory;
};
