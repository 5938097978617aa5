/*
 * Prints through the two output devices and checks the three places the text can go: a log in a
 * memory file system, a ring of recent lines, and the console of the window device. Most tests use
 * the first device; the window device is tested where it differs, in its line ends and its
 * console. The expected strings follow from two limits, the length at which long text is broken
 * and the size of the message buffer. The final tests cover printing outside the span from Init to
 * Shutdown, a missing log, reports made through the global device, and asserted misuse.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/Report.h"
#include "Kernel/include/Kernel.h"
#include "Kernel/source/OutputDev.h"
#include "Kernel/source/Win32OutputWin.h"
#include "tests/kernel/AssertionRows.h"
#include "tests/support/FakeFileSystem.h"

namespace {

// Both devices, each with its log in a memory file system.
template <class Device>
class DeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    // Set before Init, which opens the log through this global.
    fsys = &files;
    device.reset(new Device());
    device->Init("console.log");
  }
  void TearDown() override {
    // The device goes while the file system is still set, in case its destructor has to close the
    // log.
    device.reset();
    fsys = nullptr;
  }

  FakeFileSystem files;
  std::unique_ptr<Device> device;
};

using OutputDevTest = DeviceTest<OutputDev>;
using Win32OutputWinTest = DeviceTest<Win32OutputWin>;

std::string Repeat(char c, int count) { return std::string(count, c); }

struct BreakCase {
  const char* label;
  std::string text;
  std::string logged;
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.label; }

// Up to 81 characters stay on a line. Beyond that the last blank within the limit is replaced by a
// line end, or, without a blank, the 82nd character is. The text therefore keeps its length: 100
// letters become 81, a line end and 18. In ExistingLineEndsAreNotCounted, 50 letters, the old line
// end and 30 more make 81, the 31st b is replaced, and 9 remain.
const BreakCase kBreakCases[] = {
    {"EightyOneCharactersStayWhole", Repeat('a', 81), Repeat('a', 81)},
    {"BlankBeforeTheLimitBecomesALineEnd", Repeat('a', 40) + " " + Repeat('b', 41),
     Repeat('a', 40) + "\n" + Repeat('b', 41)},
    {"RunWithoutBlanksIsCutAtTheLimit", Repeat('a', 100),
     Repeat('a', 81) + "\n" + Repeat('a', 18)},
    {"LastBlankBeforeTheLimitWins", Repeat('a', 30) + " " + Repeat('b', 30) + " " + Repeat('c', 30),
     Repeat('a', 30) + " " + Repeat('b', 30) + "\n" + Repeat('c', 30)},
    // Line ends already in the text do not restart the count.
    {"ExistingLineEndsAreNotCounted", Repeat('a', 50) + "\n" + Repeat('b', 40),
     Repeat('a', 50) + "\n" + Repeat('b', 30) + "\n" + Repeat('b', 9)},
    {"TabsAreNoBlanks", Repeat('a', 40) + "\t" + Repeat('b', 50),
     Repeat('a', 40) + "\t" + Repeat('b', 40) + "\n" + Repeat('b', 9)},
};

class OutputDevBreaking : public OutputDevTest, public testing::WithParamInterface<BreakCase> {};

TEST_P(OutputDevBreaking, LogHoldsTheBrokenText) {
  device->Print("%s", GetParam().text.c_str());
  EXPECT_EQ(files.Written(), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(Texts, OutputDevBreaking, testing::ValuesIn(kBreakCases),
                         [](const testing::TestParamInfo<BreakCase>& info) {
                           return std::string(info.param.label);
                         });

TEST_F(OutputDevTest, OpensTheLogByName) {
  EXPECT_EQ(files.streamName, "console.log");
  device->Print("%d%%\n", 50);
  EXPECT_EQ(files.Written(), "50%\n");
  device->Shutdown();
  EXPECT_EQ(files.Written(), "50%\n");
}

TEST_F(OutputDevTest, TextAfterTheLastLineEndIsLoggedButNotKept) {
  device->Print("abc");
  // The log is a plain stream and joins both pieces to "abcde", while the ring starts its line
  // anew with each Print and keeps only "de".
  device->Print("de\n");
  EXPECT_EQ(files.Written(), "abcde\n");
  EXPECT_STREQ(device->GetLastLine(), "de");
}

struct LineEndCase {
  const char* label;
  bool window;
  std::vector<std::string> newestFirst;
};

// For "a\r\nb\n" the first device ends a line at the carriage return and again at the line feed,
// which gives "a", an empty line and "b". The window device ends lines only at the line feed, so
// its first line keeps the carriage return.
TEST(OutputDeviceLineEnds, CarriageReturnEndsLinesOnlyInTheFirstDevice) {
  const LineEndCase cases[] = {
      {"OutputDev", false, {"b", "", "a"}},
      {"Win32OutputWin", true, {"b", "a\r"}},
  };
  for (const LineEndCase& c : cases) {
    FakeFileSystem files;
    fsys = &files;
    OutputDev plain;
    Win32OutputWin window;
    TesIOutputDev* d = c.window ? static_cast<TesIOutputDev*>(&window) : &plain;
    d->Init("console.log");
    testing::internal::CaptureStderr();
    d->Print("a\r\nb\n");
    std::string shown = testing::internal::GetCapturedStderr();
    for (size_t i = 0; i < c.newestFirst.size(); ++i) {
      EXPECT_STREQ(d->GetLine(static_cast<int>(i)), c.newestFirst[i].c_str()) << c.label << i;
    }
    // One step further back than the expected lines, to show that no additional line was kept.
    EXPECT_STREQ(d->GetLine(static_cast<int>(c.newestFirst.size())), "") << c.label;
    EXPECT_EQ(shown, c.window ? "a\r\nb\n" : "") << c.label;
    d->Shutdown();
    fsys = nullptr;
  }
}

TEST_F(Win32OutputWinTest, ShowsEachCompletedLineOnItsConsole) {
  testing::internal::CaptureStderr();
  device->Print("one\ntw");
  device->Print("o\n");
  // The console gets a line only when it is completed, and then just the part from the last Print:
  // "tw" is never shown, though the log holds "two" whole.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "one\no\n");
  EXPECT_EQ(device->GetVersion(), 2);
  EXPECT_EQ(files.Written(), "one\ntwo\n");
}

TEST_F(OutputDevTest, GetLineOutsideTheRingIsEmpty) {
  // With no line completed the last line is null, whereas GetLine answers with an empty string.
  EXPECT_EQ(device->GetLastLine(), nullptr);
  device->Print("first\nsecond\nthird\n");
  // The index counts back from the newest line. 5 is a place in the ring that has not been filled
  // yet; -1 and 1024 lie outside its 1024 places.
  struct Row {
    int back;
    const char* line;
  } rows[] = {{0, "third"}, {1, "second"}, {2, "first"}, {5, ""}, {-1, ""}, {1024, ""}};
  for (const Row& row : rows) EXPECT_STREQ(device->GetLine(row.back), row.line) << row.back;
  EXPECT_STREQ(device->GetLastLine(), "third");
}

TEST_F(OutputDevTest, RingKeepsTheMostRecentLines) {
  for (int i = 1; i <= 1024; ++i) device->Print("line %d\n", i);
  EXPECT_STREQ(device->GetLastLine(), "line 1024");
  EXPECT_STREQ(device->GetLine(1022), "line 2");
  for (int i = 1025; i <= 1030; ++i) device->Print("line %d\n", i);
  EXPECT_STREQ(device->GetLastLine(), "line 1030");
  EXPECT_STREQ(device->GetLine(1022), "line 8");
}

// Lines of the longest length the breaking makes, written into the last ring line, where an
// overrun would reach the ring's indices.
TEST_F(OutputDevTest, LongestLinesFitTheRing) {
  for (int i = 0; i < 1023; ++i) device->Print("x\n");
  // One character below the limit, exactly at it, and beyond it. The third is broken into 81 and
  // 18, so the three messages take four lines of the ring.
  const std::string lines[] = {Repeat('a', 80), Repeat('b', 81), Repeat('c', 100)};
  device->Print("%s\n", lines[0].c_str());  // into ring line 1023
  device->Print("%s\n", lines[1].c_str());
  device->Print("%s\n", lines[2].c_str());
  EXPECT_EQ(device->GetLine(3), lines[0]);
  EXPECT_EQ(device->GetLine(2), lines[1]);
  EXPECT_EQ(device->GetLine(1), Repeat('c', 81));
  EXPECT_EQ(device->GetLine(0), Repeat('c', 18));
  device->Print("after\n");
  EXPECT_STREQ(device->GetLastLine(), "after");
}

TEST_F(OutputDevTest, OverlongMessageIsCut) {
  std::string huge = Repeat('z', 3000);
  device->Print("%s", huge.c_str());
  std::string logged = files.Written();
  // The message buffer has 1024 places, one of them for the terminator. Line ends added by the
  // breaking replace characters and do not change the size.
  EXPECT_EQ(logged.size(), 1023u);
  device->Print("tail\n");
  EXPECT_STREQ(device->GetLastLine(), "tail");
}

TEST_F(OutputDevTest, LineBeingFilledIsAlwaysTerminated) {
  // Once the ring has wrapped, the line being filled held a longer line before.
  for (int i = 0; i < 1025; ++i) device->Print("%s\n", Repeat('q', 70).c_str());
  device->Print("ab");
  // The oldest place in the ring is the line being filled.
  EXPECT_STREQ(device->GetLine(1023), "ab");
}

TEST_F(OutputDevTest, PrintsOnlyBetweenInitAndShutdown) {
  OutputDev fresh;
  fresh.Print("dropped before init\n");
  // A null format is ignored, and the device goes on working.
  device->Print(nullptr);
  device->Print("kept\n");
  device->Shutdown();
  device->Print("dropped after shutdown\n");
  EXPECT_EQ(files.Written(), "kept\n");
}

TEST_F(OutputDevTest, SecondInitEmptiesTheLogAndTheRing) {
  device->Print("old\n");
  // Needed before the second Init, which asserts that the device is not already initialised.
  device->Shutdown();
  device->Init("console.log");
  EXPECT_EQ(device->GetLastLine(), nullptr);
  EXPECT_STREQ(device->GetLine(0), "");
  device->Print("new\n");
  EXPECT_EQ(files.Written(), "new\n");
}

TEST(OutputDeviceLog, WorksWithoutALog) {
  FakeFileSystem files;
  // The file system now gives out no stream. The ring must work without one, and so must Shutdown.
  files.refuseStreams = true;
  fsys = &files;
  OutputDev device;
  device.Init("console.log");
  device.Print("still kept\n");
  EXPECT_STREQ(device.GetLastLine(), "still kept");
  device.Shutdown();
  fsys = nullptr;
}

TEST_F(OutputDevTest, ReportsArePrintedAsTheyStand) {
  out = device.get();
  // The percent signs belong to the argument. If the finished report were used as a format again,
  // "%s" and "%n" would be interpreted with no arguments behind them.
  ReportError("%s", "100% of %s and %n\n");
  ReportError("rate %d%%\n", 5);
  ReportError("%s", Repeat('r', 2000).c_str());
  // TearDown destroys the device, so the global must not go on pointing to it.
  out = nullptr;
  std::string logged = files.Written();
  // 18 characters from the first report and 8 from the second.
  EXPECT_EQ(logged.substr(0, 26), "100% of %s and %n\nrate 5%\n");
  // The report buffer holds 1023 characters and a terminator.
  EXPECT_EQ(logged.size(), 26u + 1023u);
}

TEST(OutputDeviceDeath, LifecycleIsAsserted) {
  // Unlike Print, which drops its text on a device that is not initialised, these calls must stop
  // the program.
  const AssertionRow rows[] = {
      {"GetLineBeforeInit", [] { OutputDev d; d.GetLine(0); }, "init==true"},
      {"GetLastLineBeforeInit", [] { OutputDev d; d.GetLastLine(); }, "init==true"},
      {"ShutdownBeforeInit", [] { OutputDev d; d.Shutdown(); }, "init==true"},
      {"InitTwice",
       [] {
         OutputDev d;
         d.Init("a.log");
         d.Init("a.log");
       },
       "init==false"},
  };
  ExpectAssertionRows(rows, "Kernel/source/OutputDev.cpp");
}

}  // namespace
