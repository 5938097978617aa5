/*
 * Checks the texture manager's slots, loading, reference counts and screenshots without a graphics
 * card. Load only finds or reserves a slot and counts the reference; Update does the reading,
 * uploading and deleting, so most tests load, update and then look at what the renderer and the
 * output device recorded. The fakes reach the manager through the module globals, which SetUp
 * points at the fixture's members and TearDown clears. Screenshot tests add a scratch directory,
 * because the files land in the current one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Common/Shader.h"
#include "Common/TesIRender.h"
#include "Engine/include/Tex.h"
#include "Kernel/include/Kernel.h"
#include "tools/ImageWriter.h"
#include "tests/images/RecordingRender.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/FakeVarSystem.h"

namespace {

// The texture manager over an in-memory file system and a recording renderer.
class TexMngTest : public testing::Test {
 protected:
  // The manager is a member, so it is built before these globals are set and destroyed after
  // TearDown has cleared them. Its constructor and destructor therefore cannot count on them.
  void SetUp() override {
    fsys = &files;
    render = &renderer;
    vars = &varSystem;
    out = &output;
  }
  void TearDown() override {
    fsys = nullptr;
    render = nullptr;
    vars = nullptr;
    out = nullptr;
  }

  // Compares with the stored name exactly, so callers must give it bare and in lower case, as in
  // "textures/wall". A slot without a name is free and is passed over.
  const TexMng::Slot* SlotNamed(const char* name) const {
    for (int i = 0; i < TexMng::MAX_SLOTS; ++i) {
      if (tex.GetSlot(i).name != nullptr && std::string(tex.GetSlot(i).name) == name) return &tex.GetSlot(i);
    }
    return nullptr;
  }

  FakeFileSystem files;
  RecordingRender renderer;
  FakeVarSystem varSystem;
  CaptureOutput output;
  TexMng tex;
};

TEST_F(TexMngTest, OneSlotPerBareNameAndTheTgaWinsOverTheJpeg) {
  // The two files differ in size, so the 4 x 2 upload below proves that the TGA was read although
  // the first request named the JPEG.
  files.files["textures/wall.tga"] = SolidTga(4, 2, 10, 20, 30);
  files.files["textures/wall.jpg"] = JpegFile(8, 8, 3, std::vector<uint8_t>(8 * 8 * 3, 99));
  TexDesc* jpg = tex.Load("textures/wall.jpg", TEXFLAG_CLAMP);
  TexDesc* upper = tex.Load("TEXTURES/WALL", 0);
  EXPECT_EQ(jpg, upper);
  EXPECT_EQ(tex.GetCount(), 1);
  const TexMng::Slot* slot = SlotNamed("textures/wall");
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->refCount, 2);
  // No name on the card yet: Load has not uploaded anything.
  EXPECT_EQ(jpg->glName, 0);

  tex.Update();
  ASSERT_EQ(renderer.uploads.size(), 1u);
  const RecordingRender::Upload& up = renderer.uploads[0];
  EXPECT_EQ(up.width, 4);
  EXPECT_EQ(up.height, 2);
  EXPECT_EQ(up.bytesPerPixel, 3);
  EXPECT_EQ(up.flags, TEXFLAG_CLAMP);  // the first request's
  EXPECT_EQ(up.pixels.substr(0, 3), Bytes({10, 20, 30}));
  EXPECT_EQ(jpg->glName, up.glName);
  EXPECT_EQ(jpg->pixels, nullptr);  // freed once on the card
  EXPECT_EQ(files.openFiles, 0);
  EXPECT_TRUE(output.Printed("TexMng: 1 textures in memory\n"));

  // Asked for again after the upload: the same slot, not read a second time.
  EXPECT_EQ(tex.Load("textures/wall.tga", 0), jpg);
  tex.Update();
  EXPECT_EQ(renderer.uploads.size(), 1u);
  EXPECT_EQ(slot->refCount, 3);
}

TEST_F(TexMngTest, EachFormatIsTriedInTurn) {
  files.files["a.jpg"] = JpegFile(8, 8, 1, std::vector<uint8_t>(64, 128), 100);
  files.files["b.wal"] = WalFile(2, 2, Bytes({255, 0, 0, 0}));
  TexDesc* a = tex.Load("a", 0);
  // The extension asked for does not matter: there is no b.tga, and b.wal is found.
  TexDesc* b = tex.Load("b.tga", 0);
  tex.Update();
  ASSERT_EQ(renderer.uploads.size(), 2u);
  EXPECT_EQ(renderer.uploads[0].glName, a->glName);
  EXPECT_EQ(renderer.uploads[0].bytesPerPixel, 3);  // grey expanded
  // JPEG is lossy, so the grey may come back slightly off 128.
  EXPECT_NEAR(static_cast<uint8_t>(renderer.uploads[0].pixels[1]), 128, 2);
  EXPECT_EQ(renderer.uploads[1].glName, b->glName);
  // A WAL pixel is one palette index and becomes three bytes: index 255 gives 159, 91, 83 and
  // index 0 gives black.
  EXPECT_EQ(renderer.uploads[1].pixels.substr(0, 6), Bytes({159, 91, 83, 0, 0, 0}));
}

TEST_F(TexMngTest, MissingAndBrokenImagesGetTheDefaultAndAreTriedAgain) {
  // A pixel depth that the decoder refuses, so the file is found but cannot be decoded.
  files.files["bad.tga"] = TgaFile(TgaLayout{0, 0, 2, 1, 1, 8, 0}, Bytes({1}));
  files.files["good.tga"] = SolidTga(1, 1, 1, 2, 3);
  TexDesc* missing = tex.Load("missing", 0);
  TexDesc* bad = tex.Load("bad", 0);
  TexDesc* good = tex.Load("good", 0);
  tex.Update();
  EXPECT_TRUE(output.Printed("*** Coudn't load missing\n"));
  EXPECT_TRUE(output.Printed("*** bad.tga: only 24- and 32-bit pixels are read\n"));
  EXPECT_TRUE(output.Printed("*** Error Decoding File bad.tga, loading default file instead...\n"));
  // Both descriptors take on the default image's 8 x 8 size but are not uploaded, which leaves the
  // name at 0 and lets the next Update try them again.
  for (TexDesc* image : {missing, bad}) {
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->height, 8);
    EXPECT_EQ(image->bytesPerPixel, 3);
    EXPECT_EQ(image->glName, 0);
    EXPECT_EQ(image->pixels, nullptr);
  }
  EXPECT_NE(good->glName, 0);  // the program goes on
  EXPECT_EQ(files.openFiles, 0);

  tex.Update();
  EXPECT_EQ(output.Count("*** Coudn't load missing\n"), 2);
  EXPECT_EQ(output.Count("*** Error Decoding File bad.tga"), 2);
  // The good image was uploaded by the first Update and is not sent again.
  EXPECT_EQ(renderer.uploads.size(), 1u);
}

TEST_F(TexMngTest, BuiltInNamesReadNothing) {
  for (const char* name : {"noname", "$LightMap", "$whiteimage"}) {
    TexDesc* image = tex.Load(name, 0);
    ASSERT_NE(image, nullptr) << name;
  }
  tex.Update();
  EXPECT_TRUE(renderer.uploads.empty());
  EXPECT_FALSE(output.Printed("***"));
}

TEST_F(TexMngTest, UnreferencedImagesAreDeletedAndTheirSlotsStartAfresh) {
  files.files["a.tga"] = SolidTga(1, 1, 1, 2, 3);
  files.files["b.tga"] = SolidTga(1, 1, 4, 5, 6);
  TexDesc* a = tex.Load("a", 0);
  tex.Load("a", 0);
  tex.Update();
  // Noted now, because the Update after the releases empties the slot that this descriptor belongs
  // to.
  const int aName = a->glName;
  tex.Release(a);
  tex.Release(a);
  tex.Release(a);  // at 0 already
  tex.Release(nullptr);
  TexDesc unknown = {};
  // A descriptor that belongs to no slot is ignored, just like a null one.
  tex.Release(&unknown);
  tex.Update();
  EXPECT_EQ(renderer.deleted, std::vector<int>{aName});
  EXPECT_EQ(tex.GetCount(), 0);
  EXPECT_TRUE(output.Printed("TexMng: 0 textures in memory\n"));

  // The freed slot is taken again with one reference and is loaded anew.
  TexDesc* b = tex.Load("b", 0);
  EXPECT_EQ(tex.GetSlot(0).refCount, 1);
  EXPECT_EQ(b->glName, 0);
  tex.Update();
  ASSERT_EQ(renderer.uploads.size(), 2u);
  EXPECT_EQ(renderer.uploads[1].pixels, Bytes({4, 5, 6}));
}

TEST_F(TexMngTest, ClearedReferencesLetTheNextUpdateDeleteEverything) {
  files.files["a.tga"] = SolidTga(1, 1, 1, 2, 3);
  tex.Load("a", 0);
  tex.Load("never-read", 0);  // never uploaded: nothing to delete on the card
  tex.Update();
  // Drops the counts of all slots at once but frees nothing itself; the deleting is left to the
  // Update that follows.
  tex.ClearReferences();
  tex.Update();
  EXPECT_EQ(renderer.deleted.size(), 1u);
  EXPECT_EQ(tex.GetCount(), 0);
  for (int i = 0; i < TexMng::MAX_SLOTS; ++i) {
    EXPECT_EQ(tex.GetSlot(i).name, nullptr);
    EXPECT_EQ(tex.GetSlot(i).refCount, 0);
  }
}

TEST_F(TexMngTest, AnImageWithoutANameIsRefused) {
  EXPECT_EQ(tex.Load(nullptr, 0), nullptr);
  EXPECT_EQ(tex.Load("", 0), nullptr);
  EXPECT_EQ(output.Count("*** Warning: an image without a name was asked for\n"), 2);
  EXPECT_EQ(tex.GetCount(), 0);
}

// Fills every slot with names that have no files. That is enough, since a slot is taken by Load
// whether or not the image can be read later.
TEST_F(TexMngTest, NamesPastAFullTableGetTheDefaultImageWhichNothingCountsOrFrees) {
  char name[32];
  for (int i = 0; i < TexMng::MAX_SLOTS; ++i) {
    snprintf(name, sizeof(name), "t%d", i);
    ASSERT_NE(tex.Load(name, 0), tex.GetDefaultImage());
  }
  // A full table still answers for names it holds: "t0.tga" is cut down to "t0" and gets a second
  // reference instead of the default image.
  TexDesc* first = tex.Load("t0.tga", 0);
  EXPECT_EQ(first, SlotNamed("t0")->image);
  EXPECT_EQ(output.text, "");

  TexDesc* late = tex.Load("textures/late.jpg", TEXFLAG_CLAMP);
  EXPECT_EQ(late, tex.GetDefaultImage());
  EXPECT_EQ(output.text, "*** Warning: no room for the image textures/late.jpg, using the default image\n");
  EXPECT_EQ(late->width, TexMng::DEFAULT_SIZE);
  EXPECT_EQ(late->height, TexMng::DEFAULT_SIZE);
  EXPECT_EQ(late->glName, 0);
  EXPECT_EQ(late->pixels, nullptr);
  EXPECT_EQ(tex.GetCount(), TexMng::MAX_SLOTS);

  // Never read, uploaded or deleted; given back, it stays, and a freed slot takes new names.
  tex.Release(late);
  tex.Release(first);
  // The second Release brings t0 down from 2 references to 0, so the Update frees one slot and
  // 1023 remain.
  tex.Release(first);
  output.text.clear();
  tex.Update();
  // Update reports images it cannot read by name, so silence about this one shows that it never
  // tried.
  EXPECT_FALSE(output.Printed("late")) << output.text;
  EXPECT_TRUE(output.Printed("TexMng: 1023 textures in memory\n"));
  EXPECT_EQ(tex.GetDefaultImage()->glName, 0);
  EXPECT_EQ(tex.GetDefaultImage()->width, TexMng::DEFAULT_SIZE);
  EXPECT_NE(tex.Load("textures/late", 0), tex.GetDefaultImage());
}

// Doubling the first pixel gives 400, 200, 100. The largest is past 255, so all three are scaled
// by 255 / 400 to 255, 128, 64 and keep their proportions. The second pixel becomes 200, 100, 50
// and needs no scaling. The fourth byte of each pixel, 77 and 88, is left as it was.
TEST(ColorNormalize, ScalesAndKeepsTheHueOfColoursPastFullBrightness) {
  uint8_t pixels[] = {200, 100, 50, 77, 100, 50, 25, 88};
  TexDesc image = {0, pixels, 2, 1, 4};
  ColorNormalize(&image, 2.0f);
  EXPECT_EQ(std::vector<int>(pixels, pixels + 8), (std::vector<int>{255, 128, 64, 77, 200, 100, 50, 88}));
}

// Screenshots go to the current directory: each test runs in a directory of its own.
class ScreenshotTest : public TexMngTest {
 protected:
  void SetUp() override {
    TexMngTest::SetUp();
    char pattern[] = "/tmp/tes-screenshot-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // 3 x 2 pixels: rows of 9 bytes, not a multiple of 4.
    varSystem.CreateFloat("v_width", 3, 0);
    varSystem.CreateFloat("v_height", 2, 0);
    renderer.frame = Bytes({100, 50, 25, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  }
  void TearDown() override {
    // The directory is left before it is removed, and the base class clears the globals last.
    ASSERT_EQ(chdir(previous), 0);
    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    TexMngTest::TearDown();
  }

  // A file that does not exist reads as an empty string, so a size check on the result also fails
  // for a missing file.
  static std::string Read(const char* name) {
    std::ifstream file(name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

  std::string dir;
  char previous[4096];
};

// The 18 bytes expected ahead of the pixels; with 3 x 2 pixels of 3 bytes the whole file comes to
// 36.
const std::string header3x2 = Bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0});

TEST_F(ScreenshotTest, WritesTheFrameBlueGreenRedBottomRowFirstUnderTheNextNumber) {
  tex.Screenshot();
  // Each group of three is turned round, 100, 50, 25 into 25, 50, 100, while the rows stay in the
  // order the renderer gave them.
  EXPECT_EQ(Read("scr0.tga"),
            header3x2 + Bytes({25, 50, 100, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13}));
  tex.Screenshot();
  EXPECT_EQ(Read("scr1.tga").size(), 18u + 18u);
}

TEST_F(ScreenshotTest, EarlierScreenshotsAreNeverReplaced) {
  // The gap at 2 matters: the first screenshot fills it, and the second has to step over 3 to
  // reach 4.
  for (const char* name : {"scr0.tga", "scr1.tga", "scr3.tga"}) std::ofstream(name) << "kept";
  tex.Screenshot();
  tex.Screenshot();
  EXPECT_EQ(Read("scr0.tga"), "kept");
  EXPECT_EQ(Read("scr1.tga"), "kept");
  EXPECT_EQ(Read("scr3.tga"), "kept");
  EXPECT_EQ(Read("scr2.tga").size(), 36u);
  EXPECT_EQ(Read("scr4.tga").size(), 36u);
}

TEST_F(ScreenshotTest, HardwareGammaWithOverbrightBitsDoublesTheColours) {
  varSystem.CreateFloat("v_hardwareGamma", 1, 0);
  varSystem.CreateFloat("r_overBrightBits", 1, 0);
  tex.Screenshot();
  // The first pixel 100, 50, 25 doubles to 200, 100, 50 and is written blue first.
  EXPECT_EQ(Read("scr0.tga").substr(18, 3), Bytes({50, 100, 200}));
}

TEST_F(ScreenshotTest, NothingIsWrittenWhenTheFileCannotBeCreated) {
  // A current directory that has been removed takes no file, whoever runs the test.
  ASSERT_EQ(mkdir("gone", 0700), 0);
  ASSERT_EQ(chdir("gone"), 0);
  ASSERT_EQ(rmdir("../gone"), 0);
  tex.Screenshot();
  // The path is absolute, so it works even from a directory that no longer exists.
  ASSERT_EQ(chdir(dir.c_str()), 0);
  tex.Screenshot();
  EXPECT_EQ(Read("scr0.tga").size(), 36u);  // the number was not used up
  EXPECT_FALSE(output.Printed("***"));
}

}  // namespace
