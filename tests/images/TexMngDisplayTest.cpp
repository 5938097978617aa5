#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Shader.h"
#include "Common/TesIRender.h"
#include "Engine/include/Tex.h"
#include "tools/ImageWriter.h"
#include "tests/images/RealRender.h"

namespace {

// The texture manager over the real renderer on a window 641 pixels wide, so that a frame's
// rows are not a multiple of four bytes.
class TexMngDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!real.Start(641, 480)) GTEST_SKIP() << real.error;
    char pattern[] = "/tmp/tes-screenshot-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    if (!dir.empty()) {
      EXPECT_EQ(chdir(previous), 0);
      EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    real.Stop();
  }

  RealRender real;
  std::string dir;
  char previous[4096];
};

TEST_F(TexMngDisplayTest, ImagesReachTheCardAndTheFrameReachesAScreenshot) {
  real.files.files["textures/a.tga"] = SolidTga(256, 256, 200, 10, 10);
  real.files.files["textures/b.jpg"] = JpegFile(64, 32, 3, std::vector<uint8_t>(64 * 32 * 3, 90));
  {
    TexMng tex;
    TexDesc* a = tex.Load("textures/a", 0);
    TexDesc* b = tex.Load("textures/b", TEXFLAG_CLAMP | TEXFLAG_NOMIPMAPS);
    tex.Update();
    EXPECT_NE(a->glName, 0);
    EXPECT_NE(b->glName, 0);
    EXPECT_NE(a->glName, b->glName);
    EXPECT_EQ(a->pixels, nullptr);

    render->BeginFrame();
    tex.Screenshot();
    tex.Release(a);
    tex.Release(b);
    tex.Update();
    EXPECT_EQ(tex.GetCount(), 0);
  }
  EXPECT_FALSE(real.device.Printed("***")) << real.device.text;

  std::ifstream file("scr0.tga", std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  const std::string shot = bytes.str();
  ASSERT_EQ(shot.size(), 18u + 641u * 480u * 3u);
  EXPECT_EQ(shot.substr(12, 5), Bytes({0x81, 0x02, 0xE0, 0x01, 24}));
  // The cleared frame is one colour: rows padded in the read would have shifted it.
  const std::string first = shot.substr(18, 3);
  EXPECT_EQ(shot.substr(shot.size() - 3), first);
}

}  // namespace
