#pragma once

#include <string>

#include <gtest/gtest.h>

#include "Kernel/include/Kernel.h"
#include "Kernel/source/LuaVM.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/FakeTimer.h"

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

  ScriptState* State() { return luaState.State(); }
  int StackTop() { return LuaAdapter::Top(State()); }

  FakeFileSystem files;
  CaptureOutput output;
  LuaVM host;
  bool started = false;
};
