#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "Common/TesIFileSystem.h"
#include "Common/TesITimer.h"
#include "Kernel/source/Kernel.h"
#include "Kernel/source/LuaVM.h"
#include "tests/support/CaptureOutput.h"

// Files by name, handed out in buffers of exactly their size (no terminating zero), so a
// read past the end shows under AddressSanitizer. Empty files are not found, as on disk.
class FakeFileSystem final : public TesIFileSystem {
 public:
  int GetVersion() override { return 1; }
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  void AddSearchPath(const char*) override {}
  void ReadPacks() override {}
  FileData* OpenFile(const char* name, bool) override {
    auto found = files.find(name);
    if (found == files.end() || found->second.empty()) return nullptr;
    FileData* file = new FileData{};
    file->size = static_cast<uint32_t>(found->second.size());
    file->data = static_cast<uint8_t*>(malloc(file->size));
    memcpy(file->data, found->second.data(), file->size);
    ++openFiles;
    return file;
  }
  void CloseFile(FileData* file) override {
    free(file->data);
    delete file;
    --openFiles;
  }
  FileStream* OpenStream(const char*) override { return nullptr; }
  void CloseStream(FileStream*) override {}
  FileSearch* FindFirst(const char*, bool) override { return nullptr; }
  void CloseSearch(FileSearch*) override {}

  std::map<std::string, std::string> files;
  int openFiles = 0;
};

class FakeTimer final : public TesITimer {
 public:
  int GetVersion() override { return 1; }
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  double GetTime() override { return time; }
  double GetFrameTime() override { return frameTime; }
  int64_t GetFrameCount() override { return frameCount; }
  void Reset() override {}
  int64_t Update() override { return ++frameCount; }

  double time = 0;
  double frameTime = 0;
  int64_t frameCount = 0;
};

// A script host over the fake file system, printing into a capture.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fsys = &files;
    out = &output;
  }
  void TearDown() override {
    if (started) host.Shutdown();
    fsys = nullptr;
    out = nullptr;
    timer = nullptr;
  }

  void Start() {
    ASSERT_EQ(host.Init(), 1);
    started = true;
    output.text.clear();
  }

  // Runs a script and returns what it printed.
  std::string Run(const std::string& source) {
    output.text.clear();
    files.files["Run.lua"] = source;
    EXPECT_TRUE(host.DoFile("Run.lua")) << output.text;
    return output.text;
  }

  lua_State* State() { return luaState.State(); }

  FakeFileSystem files;
  CaptureOutput output;
  LuaVM host;
  bool started = false;
};
