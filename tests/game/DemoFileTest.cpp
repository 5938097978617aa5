// Demo files: the packed player state, files written and read back, and files that are
// refused whole, with what was in memory left as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Common/PlayerState.h"
#include "Game/source/Demo.h"
#include "tests/game/DemoBytes.h"
#include "tests/game/GameFixture.h"

namespace {

// A float field through packing and back.
struct FixedCase {
  const char* name;
  float value;
  // Compared without tolerance, which works because eighths in this range are exact as floats.
  float back;
};

// GoogleTest calls this to show the parameter of a failed test; without it the struct would be
// dumped as raw bytes.
void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }

class FixedPointTest : public testing::TestWithParam<FixedCase> {};

// The same value travels through a coordinate, the speed and an event parameter, so a conversion
// that treats one of them differently fails here.
TEST_P(FixedPointTest, KeepsEighthsWithinRange) {
  const FixedCase& c = GetParam();
  PlayerState ps = {};
  ps.origin = {0.0f, c.value, 0.0f};
  ps.xySpeed = c.value;
  ps.events[0].param2 = c.value;
  ps.eventCount = 1;
  PackedPlayerState packed;
  packed.Pack(ps);
  PlayerState back = {};
  packed.Unpack(back);
  EXPECT_EQ(back.origin.y, c.back);
  EXPECT_EQ(back.xySpeed, c.back);
  EXPECT_EQ(back.events[0].param2, c.back);
}

// A value is multiplied by eight and cut toward zero: 100.3 becomes 802.4, is stored as 802 and
// returns as 100.25, while -0.1 becomes -0.8 and is stored as 0. The 16-bit limits -32768 and
// 32767 are -4096 and 4095.875. One step higher, 4096 gives 32768, which wraps to -32768 and
// returns as -4096. Values with no usable integer form, such as NaN and 1e20, must come back as 0.
INSTANTIATE_TEST_SUITE_P(
    Demo, FixedPointTest,
    testing::Values(FixedCase{"Eighths", 100.3f, 100.25f}, FixedCase{"NegativeEighths", -100.3f, -100.25f},
                    FixedCase{"SmallNegativeIsZero", -0.1f, 0.0f}, FixedCase{"Lowest", -4096.0f, -4096.0f},
                    FixedCase{"Highest", 4095.875f, 4095.875f}, FixedCase{"PastTheRangeWraps", 4096.0f, -4096.0f},
                    FixedCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(), 0.0f},
                    FixedCase{"HugeIsZero", 1e20f, 0.0f}),
    [](const testing::TestParamInfo<FixedCase>& info) { return std::string(info.param.name); });

// Ten events are announced but a packed state has room for eight. Fractions are cut toward zero to
// eighths, so -1.9 is stored as -15 and returns as -1.875, and its whole-number twin is -1 rather
// than -2. Plain integers keep only their low 16 bits: 70000 returns as 4464.
TEST(PackedPlayerStateTest, KeepsEightEventsAndTheLow16BitsOfIntegers) {
  PlayerState ps = {};
  ps.eventCount = 10;
  for (int i = 0; i < TES_PLAYER_EVENTS; ++i) {
    ps.events[i].id = TES_EV_FOOTSTEP + i;
    ps.events[i].origin = {1.0f * i, 2.0f, 3.0f};
    ps.events[i].param1 = -1.9f;
    ps.events[i].param2 = 7.99f;
  }
  ps.bobCycle = 70000;
  ps.viewHeight = -1;
  ps.pmFlags = TES_PMF_DUCKED;
  ps.viewAngles = {-30.0f, 359.9f, 0.0f};
  PackedPlayerState packed;
  packed.Pack(ps);
  EXPECT_EQ(packed.eventCount, 8);

  PlayerState back = {};
  // Set before unpacking, to show that Unpack writes only the fields it carries and leaves the
  // others of the target as they were.
  back.waterLevel = 3;
  packed.Unpack(back);
  EXPECT_EQ(back.eventCount, 8);
  EXPECT_EQ(back.events[7].id, TES_EV_FOOTSTEP + 7);
  EXPECT_EQ(back.events[7].origin.x, 7.0f);
  EXPECT_EQ(back.events[0].param1, -1.875f);
  EXPECT_EQ(back.events[0].param1Int, -1);
  EXPECT_EQ(back.events[0].param2, 7.875f);
  EXPECT_EQ(back.events[0].param2Int, 7);
  EXPECT_EQ(back.bobCycle, 70000 - 65536);
  EXPECT_EQ(back.viewHeight, -1);
  EXPECT_EQ(back.pmFlags, TES_PMF_DUCKED);
  EXPECT_EQ(back.viewAngles.y, 359.875f);
  EXPECT_EQ(back.waterLevel, 3);  // not in a demo
}

// Files through the reader and then the writer come out byte for byte.
struct RoundTripCase {
  const char* name;
  std::string bytes;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTripTest : public GameTest, public testing::WithParamInterface<RoundTripCase> {
 protected:
  TempFolder folder;
};

// The demo is read from the fixture's in-memory files but written to a real folder, so the
// comparison covers the header, the packed states and the entity records together. The temporary
// file must be gone once the demo stands under its final name.
TEST_P(RoundTripTest, WritesWhatItRead) {
  files.files["demos/d.dem"] = GetParam().bytes;
  demo.LoadFile("d");
  ASSERT_TRUE(demo.loaded);
  folder.Make("out");
  demo.WriteFile("out/d.dem");
  EXPECT_EQ(folder.Read("out/d.dem"), GetParam().bytes);
  EXPECT_FALSE(folder.Exists("out/d.dem.tmp"));
}

// All eight slots are filled whatever the count, because the file has room for eight in every
// frame. The count is written unchecked, so 9, 127 or -1 makes a frame that is malformed in that
// byte alone. Slot i has its origin at x = -i.
std::string Events(int count) {
  DemoBytes::Frame frame;
  frame.eventCount = count;
  for (int i = 0; i < 8; ++i) frame.Event(i, static_cast<int16_t>(TES_EV_STEP + i), -8 * i);
  return frame.Bytes();
}

// The cases touch the upper limits the reader accepts: eight events, 256 entity records in one
// frame and 4096 frames. The frames with entities differ in length, so the second is found only if
// the first one's records are stepped over correctly.
INSTANTIATE_TEST_SUITE_P(
    Demo, RoundTripTest,
    testing::Values(RoundTripCase{"OneFrame", DemoBytes("room").Add(DemoBytes::Frame().Bytes()).Bytes()},
                    RoundTripCase{"EightEvents", DemoBytes("room").Add(Events(8)).Add(Events(0)).Bytes()},
                    RoundTripCase{"EntityRecords",
                                  DemoBytes("room").Add(DemoBytes::Frame().Entities(3).Bytes())
                                      .Add(DemoBytes::Frame().Entities(256).Bytes()).Bytes()},
                    RoundTripCase{"FullTable", DemoBytes("maps2/hall").Frames(4096).Bytes()}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// A file that is refused, with the line it gets.
struct BadFileCase {
  const char* name;
  std::string bytes;
  std::string printed;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class BadFileTest : public GameTest, public testing::WithParamInterface<BadFileCase> {};

// A good demo is loaded first, so there is something in memory to lose. The bad one must then
// print exactly one line, start neither playback nor a map, close its file, and leave the header
// and frames byte for byte as they were. A reader that filled the table while still checking would
// fail here.
TEST_P(BadFileTest, IsRefusedAndChangesNothing) {
  const BadFileCase& c = GetParam();
  Start();
  files.files["demos/good.dem"] = DemoBytes("room").Frames(3).Bytes();
  demo.LoadFile("good");
  ASSERT_TRUE(demo.loaded);
  const DemoHeader header = demo.header;
  // Four table entries are kept though only three were loaded, so a stray write just behind the
  // good demo's last frame shows as well.
  std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(demo.Frames()),
                              reinterpret_cast<uint8_t*>(demo.Frames() + 4));
  files.files["demos/bad.dem"] = c.bytes;
  gameLog.clear();
  cmdSystem.ExecString("play bad");
  EXPECT_THAT(gameLog, testing::ElementsAre(c.printed));
  EXPECT_FALSE(demo.IsPlaying());
  EXPECT_FALSE(made->IsMapRunning());
  EXPECT_EQ(memcmp(&header, &demo.header, sizeof header), 0);
  EXPECT_EQ(memcmp(before.data(), demo.Frames(), before.size()), 0);
  EXPECT_EQ(files.openFiles, 0);
}

// The file holds two frames whatever count the header claims.
std::string WithFrameCount(int count) {
  DemoBytes demoBytes("room");
  demoBytes.Frames(2);
  demoBytes.frameCount = count;
  return demoBytes.Bytes();
}

std::string WithMapName(const std::string& name) {
  DemoBytes demoBytes(name);
  return demoBytes.Frames(1).Bytes();
}

std::string Cut(const std::string& bytes, size_t by) { return bytes.substr(0, bytes.size() - by); }

// The count and the bytes that follow are chosen separately, so a frame can claim more records
// than it has.
std::string WithEntities(int count, size_t present) {
  DemoBytes::Frame frame;
  frame.entityCount = count;
  std::string bytes = frame.Bytes() + std::string(present, 'e');
  return DemoBytes("room").Add(bytes).Bytes();
}

// Each file breaks one rule, and the expected line tells which check caught it. Frame numbers in
// the messages start at 0: with two frames present and three claimed, frame 2 is the one that runs
// out. The 257 records are all there, so only the limit of 256 can refuse them, while 55 bytes are
// one short of two 28-byte records. Cutting 2 * 122 bytes removes both frames and leaves the bare
// 136-byte header. The short header gives its length explicitly because the literal contains
// zeros.
INSTANTIATE_TEST_SUITE_P(
    Demo, BadFileTest,
    testing::Values(
        BadFileCase{"Empty", "", "Can't found file : demos/bad.dem\n."},
        BadFileCase{"ShortHeader", std::string("\x02\0\0\0\x01\0\0\0room", 12),
                    "*** Demo demos/bad.dem: 12 bytes, too short for a demo header\n"},
        BadFileCase{"HeaderOnlyWithoutFrames", Cut(WithFrameCount(1), 2 * 122),
                    "*** Demo demos/bad.dem: frame 0 runs past the end of the file\n"},
        BadFileCase{"BadVersion", [] { DemoBytes d("room"); d.version = 1; return d.Frames(1).Bytes(); }(),
                    "Bad demofile version. Got 1, expected 2.\n"},
        BadFileCase{"NoFrames", WithFrameCount(0), "*** Demo demos/bad.dem: 0 frames; a demo holds 1 to 4096\n"},
        BadFileCase{"NegativeFrameCount", WithFrameCount(-1),
                    "*** Demo demos/bad.dem: -1 frames; a demo holds 1 to 4096\n"},
        BadFileCase{"MoreFramesThanTheTable", WithFrameCount(4097),
                    "*** Demo demos/bad.dem: 4097 frames; a demo holds 1 to 4096\n"},
        BadFileCase{"FrameCountPastTheEnd", WithFrameCount(3),
                    "*** Demo demos/bad.dem: frame 2 runs past the end of the file\n"},
        BadFileCase{"LastFrameCut", Cut(WithFrameCount(2), 1),
                    "*** Demo demos/bad.dem: frame 1 runs past the end of the file\n"},
        BadFileCase{"NegativeEntityCount", WithEntities(-1, 0),
                    "*** Demo demos/bad.dem: frame 0 has -1 entity records; at most 256\n"},
        BadFileCase{"TooManyEntities", WithEntities(257, 257 * 28),
                    "*** Demo demos/bad.dem: frame 0 has 257 entity records; at most 256\n"},
        BadFileCase{"EntitiesPastTheEnd", WithEntities(2, 55),
                    "*** Demo demos/bad.dem: the entity records of frame 0 run past the end of the file\n"},
        BadFileCase{"NineEvents", DemoBytes("room").Add(Events(9)).Bytes(),
                    "*** Demo demos/bad.dem: frame 0 has an event count outside 0 to 8\n"},
        BadFileCase{"EventCountOfAByte", DemoBytes("room").Add(Events(127)).Bytes(),
                    "*** Demo demos/bad.dem: frame 0 has an event count outside 0 to 8\n"},
        BadFileCase{"NegativeEventCount", DemoBytes("room").Add(Events(-1)).Bytes(),
                    "*** Demo demos/bad.dem: frame 0 has an event count outside 0 to 8\n"},
        BadFileCase{"MapNameWithoutEnd", WithMapName(std::string(128, 'm')),
                    "*** Demo demos/bad.dem: the map name has no end\n"},
        BadFileCase{"MapNameLeavesTheFolder", WithMapName("../../etc/x"),
                    "*** Demo demos/bad.dem: the map name \"../../etc/x\" is not a map of the game folder\n"},
        BadFileCase{"AbsoluteMapName", WithMapName("/tmp/x"),
                    "*** Demo demos/bad.dem: the map name \"/tmp/x\" is not a map of the game folder\n"},
        BadFileCase{"NoMapName", WithMapName(""),
                    "*** Demo demos/bad.dem: the map name \"\" is not a map of the game folder\n"}),
    [](const testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

// The header's frame count, not the file size, decides where reading ends.
TEST_F(GameTest, BytesAfterTheLastFrameAreIgnored) {
  files.files["demos/d.dem"] = DemoBytes("room").Frames(2).Bytes() + "tail";
  demo.LoadFile("d");
  EXPECT_TRUE(demo.loaded);
  EXPECT_EQ(demo.FrameCount(), 2);
}

// The file a demo name is read from.
struct ReadNameCase {
  // Serves both as the test's label and as the name handed to LoadFile.
  const char* name;
  const char* file;     // where the demo lies, or null
  const char* printed;  // null when it loads
};

void PrintTo(const ReadNameCase& c, std::ostream* os) { *os << c.name; }

class ReadNameTest : public GameTest, public testing::WithParamInterface<ReadNameCase> {};

TEST_P(ReadNameTest, FindsTheFileInTheDemoFolder) {
  const ReadNameCase& c = GetParam();
  if (c.file != nullptr) files.files[c.file] = DemoBytes("room").Frames(1).Bytes();
  demo.LoadFile(c.name);
  EXPECT_EQ(demo.loaded, c.printed == nullptr);
  if (c.printed != nullptr) {
    EXPECT_THAT(gameLog, testing::ElementsAre(c.printed));
  }
}

// A named object because the case below keeps only its c_str() pointer, which must stay valid
// until the tests run. With the folder and the extension added, 60 characters make 70, above the
// limit of 63.
const std::string kLongName(60, 'n');

// The extension is added only to a name that has none, and the folder only to one that does not
// already start with it. For "../x" a demo does lie at x.dem, yet the name is refused.
INSTANTIATE_TEST_SUITE_P(
    Demo, ReadNameTest,
    testing::Values(ReadNameCase{"x", "demos/x.dem", nullptr}, ReadNameCase{"x.old", "demos/x.old", nullptr},
                    ReadNameCase{"demos/y", "demos/y.dem", nullptr},
                    ReadNameCase{"../x", "x.dem", "*** Demo ../x: the name leaves the game folder\n"},
                    ReadNameCase{kLongName.c_str(), nullptr,
                                 "*** Demo nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn: the demo's path "
                                 "would be longer than 63 characters\n"}),
    [](const testing::TestParamInfo<ReadNameCase>& info) {
      // GoogleTest allows only letters, digits and underscores in these names and wants them
      // unique, so other characters become underscores and the index is appended: "demos/y" turns
      // into "demos_y_2". The cut at 12 characters keeps the long name readable.
      std::string name;
      for (const char* p = info.param.name; *p != '\0' && name.size() < 12; ++p) name += isalnum(*p) ? *p : '_';
      return name + "_" + std::to_string(info.index);
    });

}  // namespace
