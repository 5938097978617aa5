/*
 * Gives a test its own temporary folder with base and baseq3 inside, makes it the current
 * directory and starts the file system there. TearDown undoes this in reverse. Put, PutBytes and
 * MakeDir fill the folder through root, while Read and List turn lookups and enumerations into
 * strings that are easy to compare. Packs a test writes take no part until it calls fs.ReadPacks.
 */
#include "tests/files/FileSystemFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Kernel/include/Kernel.h"
#include "tests/files/PackWriter.h"

void FileSystemTest::SetUp() {
  char buffer[4096];
  ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
  previousDirectory = buffer;
  char pattern[] = "/tmp/tes-files-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  root = std::string(pattern) + "/";
  MakeDir("base");
  MakeDir("baseq3");
  ASSERT_EQ(chdir(root.c_str()), 0);
  // Set before Init, so that text printed from the start on is captured in output.
  out = &output;
  ASSERT_TRUE(fs.Init());
}

void FileSystemTest::TearDown() {
  fs.Shutdown();
  out = nullptr;
  // The folder is left before it is deleted.
  EXPECT_EQ(chdir(previousDirectory.c_str()), 0);
  std::filesystem::remove_all(root);
}

void FileSystemTest::MakeDir(const std::string& relative) {
  std::filesystem::create_directories(root + relative);
}

void FileSystemTest::Put(const std::string& relative, const std::string& content) {
  PutBytes(relative, std::vector<uint8_t>(content.begin(), content.end()));
}

void FileSystemTest::PutBytes(const std::string& relative, const std::vector<uint8_t>& content) {
  const std::filesystem::path path(root + relative);
  std::filesystem::create_directories(path.parent_path());
  WriteBinaryFile(path.string(), content);
}

std::string FileSystemTest::Read(const char* name, bool searchPacks) {
  FileData* file = fs.OpenFile(name, searchPacks);
  if (file == nullptr) return "<null>";
  // Built from the size, so zero bytes inside the data are kept.
  std::string text(reinterpret_cast<const char*>(file->data), file->size);
  fs.CloseFile(file);
  return text;
}

std::vector<std::string> FileSystemTest::List(const char* pattern, bool includePacks) {
  std::vector<std::string> names;
  FileSearch* search = fs.FindFirst(pattern, includePacks);
  for (const char* name = search->First(); name != nullptr; name = search->Next()) names.emplace_back(name);
  fs.CloseSearch(search);
  return names;
}
