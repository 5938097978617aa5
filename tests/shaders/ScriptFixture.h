#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/Shader.h"
#include "Engine/include/Shader.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/ModuleHarness.h"

// Material scripts read from an in-memory file system into records, over a real shader
// manager (stages, images, sky-box sides), a real variable system and a capturing output
// device.
class ScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Parses the script's first definition into a new record, as the shader manager's script
  // pass does; the fixture owns the record.
  Shader* LoadFirst(const std::string& script);
  // Parses the body text as the body of a material.
  Shader* LoadBody(const std::string& body) { return LoadFirst("m\n{\n" + body + "}\n"); }

  // The name of the image slot that holds an image, or "<none>".
  std::string ImageName(const TexDesc* image) const;
  // The texture flags of the image's first request, or -1.
  int ImageFlags(const TexDesc* image) const;
  // The names of every image slot in use, in slot order.
  std::vector<std::string> ImageNames() const;
  // The name of a material slot, or "<none>".
  std::string MaterialName(int handle) const;

  const std::string& Printed() const { return harness.output.text; }
  void ForgetPrinted() { harness.output.text.clear(); }

  ModuleHarness harness;
  FakeFileSystem files;
  std::unique_ptr<ShaderMng> shaders;

 private:
  std::vector<std::unique_ptr<Shader>> records;
};
