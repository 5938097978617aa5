/*
 * Runs the shader manager against script files on disk and checks which definition each loaded
 * material ends up with. A test writes scripts with Put, asks for materials with Load, then calls
 * Reload, which reads the scripts and fills in the materials already asked for. Built and Find
 * look at the result by handle and by name. The file system gets no root path, so the fixture
 * makes the temporary folder the working directory before starting it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Common/Shader.h"
#include "Engine/include/Shader.h"
#include "Kernel/include/Kernel.h"
#include "Kernel/source/Win32FileSystem.h"
#include "tests/support/ModuleHarness.h"

namespace {

// The shader manager's script pass over scripts in a temporary game folder, read through the
// real file system.
class ShaderReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    previousDirectory = buffer;
    // mkdtemp writes the unique ending over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/tes-shaders-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = std::string(pattern) + "/";
    std::filesystem::create_directories(root + "base/scripts");
    std::filesystem::create_directories(root + "baseq3");
    ASSERT_EQ(chdir(root.c_str()), 0);
    ASSERT_TRUE(fs.Init());
    fsys = &fs;
    shaders.reset(new ShaderMng());
  }
  void TearDown() override {
    // The manager goes while the global file system is still set, and the working directory moves
    // back before the folder under it is deleted.
    shaders.reset();
    fsys = nullptr;
    fs.Shutdown();
    EXPECT_EQ(chdir(previousDirectory.c_str()), 0);
    std::filesystem::remove_all(root);
  }
  void Put(const std::string& relative, const std::string& text) { std::ofstream(root + relative) << text; }
  const Shader& Built(int handle) {
    const Shader* shader = shaders->GetShader(handle);
    EXPECT_NE(shader, nullptr);
    // Static, so that the returned reference stays valid when the handle has no shader and the
    // expectation above has already failed.
    static const Shader none;
    return shader != nullptr ? *shader : none;
  }
  int Find(const char* name) {
    for (int i = 0; i < ShaderMng::MAX_SLOTS; ++i) {
      // Unused slots have a null name, which must not reach the std::string constructor.
      const char* slotName = shaders->GetSlot(i).name;
      if (slotName != nullptr && std::string(slotName) == name) return i;
    }
    return -1;
  }

  ModuleHarness harness;
  Win32FileSystem fs;
  std::unique_ptr<ShaderMng> shaders;
  std::string root;
  std::string previousDirectory;
};

TEST_F(ShaderReloadTest, WaitingMaterialsTakeTheirFirstDefinition) {
  Put("base/scripts/a.shader",
      "textures/one\n{\n{\nmap textures/one.tga\nblendFunc add\n}\n}\n"
      "textures/unused\n{\n{\nmap textures/unused.tga\n}\n}\n"
      "sky/box\n{\nskyParms env/space 512 -\n}\n");
  Put("base/scripts/b.shader",
      "textures/ONE\n{\ncull front\n}\n"
      "env/space_ft\n{\n{\nmap env/red.tga\n}\n}\n");
  const int one = shaders->Load("textures/one", 0, ShaderMng::KIND_PLANAR);
  const int sky = shaders->Load("sky/box", 0, ShaderMng::KIND_PLANAR);
  const int missing = shaders->Load("textures/missing", 0, ShaderMng::KIND_PLANAR);
  shaders->Reload();

  const Shader& first = Built(one);
  EXPECT_EQ(first.numLayers, 1);
  // Also shows that names match without regard to case, as b.shader writes textures/ONE.
  EXPECT_EQ(first.cull, CULL_BACK);  // the second file's definition is skipped
  EXPECT_EQ(first.sort, SORT_ADDITIVE);

  const Shader& box = Built(sky);
  EXPECT_EQ(box.cloudHeight, 512.0f);
  // A side that a later file defines takes that definition, the others their defaults.
  const Shader& front = Built(box.farBox[0]);
  EXPECT_EQ(front.flags, 0u);
  EXPECT_EQ(front.numLayers, 1);
  const Shader& back = Built(box.farBox[1]);
  EXPECT_EQ(back.flags, SHADER_DEFAULT);
  EXPECT_EQ(back.layers[0]->flags, LAYER_NOMIPMAPS | LAYER_NOPICMIP | LAYER_CLAMP);

  EXPECT_EQ(Built(missing).flags, SHADER_LIGHTMAP | SHADER_DEFAULT);
  EXPECT_EQ(Find("textures/unused"), -1);
  // Three materials were asked for and the sky box adds six sides, which makes 9.
  EXPECT_EQ(shaders->GetCount(), 9);
  const std::string& printed = harness.output.text;
  EXPECT_EQ(printed.find("*** Warning"), std::string::npos) << printed;
  EXPECT_NE(printed.find("ShaderMng: 9 shaders in memory\n"), std::string::npos) << printed;

  // The sky-box sides go with the material that holds them.
  shaders->Release(sky);
  shaders->Reload();
  EXPECT_EQ(Find("env/space_ft"), -1);
  // Of the 9, the sky and its six sides are gone, leaving textures/one and textures/missing.
  EXPECT_EQ(shaders->GetCount(), 2);
}

TEST_F(ShaderReloadTest, ABrokenScriptLeavesTheOthersReadable) {
  Put("base/scripts/a.shader", "textures/broken\n{\n{\nmap x\n{\n}\n} }\ntextures/lost\n");
  Put("base/scripts/b.shader", "textures/fine\n{\ncull none\n}\n");
  const int broken = shaders->Load("textures/broken", 0, ShaderMng::KIND_PLANAR);
  const int fine = shaders->Load("textures/fine", 0, ShaderMng::KIND_PLANAR);
  shaders->Reload();
  // The layer read before the bad token is kept.
  EXPECT_EQ(Built(broken).numLayers, 1);
  EXPECT_EQ(Built(fine).cull, CULL_NONE);
  EXPECT_NE(harness.output.text.find("*** Warning: '{' unexpected token in line 5\n"), std::string::npos);
}

}  // namespace
