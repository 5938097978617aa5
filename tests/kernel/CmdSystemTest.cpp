/*
 * Runs console text through a real command system and checks the variables it leaves and the
 * messages it reports. The fixture puts a memory file system, a capturing output device and a real
 * variable system in the globals the commands use, so each effect can be read back. One table of
 * texts is executed twice, as a string and as the contents of a command file, with the same
 * expectations. The later tests register commands whose handlers log into a shared vector, fill
 * the command table to its limit, and end the process to check fatal errors and asserted misuse.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Common/TesIVarSystem.h"
#include "Common/Tokenizer.h"
#include "Common/Variable.h"
#include "Kernel/include/Kernel.h"
#include "Kernel/source/CmdSystem.h"
#include "Kernel/source/VarSystem.h"
#include "tests/kernel/AssertionRows.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/FakeFileSystem.h"

namespace {

// The command, the variable and the output systems the commands talk to, in the globals.
class CmdSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    fsys = &files;
    out = &capture;
    vars = &variables;
    variables.Init();
    commands.Init();
    // Cleared last, so that text printed by either Init does not count in a test's expected
    // output.
    capture.text.clear();
  }
  void TearDown() override {
    commands.Shutdown();
    variables.Shutdown();
    vars = nullptr;
    out = nullptr;
    fsys = nullptr;
    // Checked after both shutdowns: a command file that ExecFile opened and did not close shows up
    // here.
    EXPECT_EQ(files.openFiles, 0);
  }

  FakeFileSystem files;
  CaptureOutput capture;
  VarSystem variables;
  CmdSystem commands;
};

struct TextCase {
  const char* label;
  const char* text;
  std::map<std::string, std::string> values;  // variables expected afterwards
  std::vector<std::string> absent;            // names that must not exist
  const char* output;                         // everything reported
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.label; }

const char* const kSyntax = "*** sintax error:\n--- set varname value\n";

// Each text is read word by word, and the rows show what ends it. In EchoTakesOneWord, echo prints
// "hello", "world" is then looked up as a command, and the failed lookup drops the rest, so
// "after" is not set. A set without a value only reports its syntax and goes on: in
// SetMissingValueThenSet b still becomes 2. In SetMissingValueThenNumber it is the unknown command
// "5" that stops the text before c.
const TextCase kTextCases[] = {
    {"SetOnTwoLines", "set renderModule Lumora\nset v_fullscreen 1\n",
     {{"renderModule", "Lumora"}, {"v_fullscreen", "1"}}, {}, ""},
    {"EchoTakesOneWord", "echo hello world\nset after 1",
     {}, {"after"}, "hello\n*** Command \"world\" not found\n"},
    {"EchoQuotedText", "echo \"hello world\"", {}, {}, "hello world\n"},
    {"EchoWithoutWord", "echo\nset a 1", {{"a", "1"}}, {}, ""},
    {"SetMissingValueThenSet", "set a\nset b 2", {{"b", "2"}}, {"a"}, kSyntax},
    {"SetMissingValueThenNumber", "set a\n5\nset c 3", {}, {"a", "5", "c"},
     "*** sintax error:\n--- set varname value\n*** Command \"5\" not found\n"},
    {"SetWithoutArguments", "set", {}, {}, kSyntax},
    {"NamesIgnoreCase", "SET a 1", {{"a", "1"}}, {}, ""},
    {"CommandLine", "+set a 1 +set b 2", {{"a", "1"}, {"b", "2"}}, {}, ""},
    {"QuotedValue", "set msg \"hello there\"", {{"msg", "hello there"}}, {}, ""},
    {"UnknownStopsTheText", "set a 1\nfrobnicate\nset b 2", {{"a", "1"}}, {"b"},
     "*** Command \"frobnicate\" not found\n"},
    {"CommentsAndCarriageReturns", "// settings\r\nset a 1 ; first\r\nset b 2\r\n",
     {{"a", "1"}, {"b", "2"}}, {}, ""},
    // A file whose lines end with a carriage return alone: echo has no word on its line.
    {"LoneCarriageReturnsEndLines", "echo\rset a 1\recho done\r", {{"a", "1"}}, {}, "done\n"},
};

class CmdSystemText : public CmdSystemTest, public testing::WithParamInterface<TextCase> {
 protected:
  void Check() {
    const TextCase& c = GetParam();
    for (const auto& value : c.values) {
      EXPECT_STREQ(vars->GetString(value.first.c_str()), value.second.c_str()) << value.first;
    }
    for (const std::string& name : c.absent) EXPECT_FALSE(vars->Exists(name.c_str())) << name;
    EXPECT_EQ(capture.text, c.output);
  }
};

TEST_P(CmdSystemText, FromAString) {
  commands.ExecString(GetParam().text);
  Check();
}

// The file's bytes come without a terminator, so reading past them shows under ASan.
TEST_P(CmdSystemText, FromACommandFile) {
  files.files["default.cmd"] = GetParam().text;
  commands.ExecFile("default.cmd");
  Check();
}

INSTANTIATE_TEST_SUITE_P(Texts, CmdSystemText, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase>& info) {
                           return std::string(info.param.label);
                         });

TEST_F(CmdSystemTest, SetReachesAVariableRegisteredLater) {
  // No such variable is registered yet, so the value 2 has to wait in the variable system and win
  // over the default of 1 given below.
  commands.ExecString("set r_gamma 2");
  Variable gamma("r_gamma", 1, 0, true);
  vars->Register(&gamma);
  EXPECT_EQ(gamma.intValue, 2);
  // The variable lives in this function while the variable system lasts until TearDown, so it must
  // be taken out before the function returns.
  vars->Unregister(&gamma);
}

TEST_F(CmdSystemTest, MissingAndEmptyCommandFilesAreIgnored) {
  // Only empty.cmd is put in the file system: default.cmd is the missing file, and this one is
  // present with no bytes.
  files.files["empty.cmd"] = "";
  commands.ExecFile("default.cmd");
  commands.ExecFile("empty.cmd");
  EXPECT_EQ(capture.text, "");
}

// Handlers are plain functions without a context pointer, so they record their calls here. Tests
// that read it clear it first.
std::vector<std::string> calls;
void First(Tokenizer*) { calls.push_back("first"); }
void Second(Tokenizer*) { calls.push_back("second"); }
void ReadsItsArgument(Tokenizer* tokens) {
  calls.push_back(tokens->GetToken(false) ? tokens->token : "<none>");
}

TEST_F(CmdSystemTest, LowestSlotWinsAndRemovalUncoversTheNext) {
  calls.clear();
  // The two names differ only in case, so both match "map" and "Map", and the slot alone decides
  // which handler runs.
  Command first = {"map", First};
  Command second = {"MAP", Second};
  commands.AddCommand(&first);
  commands.AddCommand(&second);
  commands.ExecString("map");
  commands.RemoveCommand(&first);
  commands.ExecString("Map");
  commands.RemoveCommand(&first);  // no longer registered: nothing happens
  // The built-in echo and set, plus the second command. A repeated removal that lowered the count
  // again would give 2.
  EXPECT_EQ(commands.Count(), 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(CmdSystemTest, HandlerReadsArgumentsFromTheSameLineOnly) {
  calls.clear();
  Command take = {"take", ReadsItsArgument};
  commands.AddCommand(&take);
  commands.ExecString("take one two\ntake\ntake three");
  // "two" is read as a command and stops the text.
  EXPECT_EQ(calls, (std::vector<std::string>{"one"}));
  EXPECT_EQ(capture.text, "*** Command \"two\" not found\n");
  calls.clear();
  capture.text.clear();
  // The first take finds no word left on its line. If it read on into the next line it would
  // swallow the second take as its argument.
  commands.ExecString("take\ntake three");
  EXPECT_EQ(calls, (std::vector<std::string>{"<none>", "three"}));
}

// The entries share one name, because the tests that use them care only about how many slots are
// filled.
std::vector<Command> ManyCommands(int count) {
  std::vector<Command> list(count);
  for (Command& c : list) c = {"filler", First};
  return list;
}

TEST_F(CmdSystemTest, TableHoldsTwoHundredFiftySixCommands) {
  // Init has already registered two commands, so 254 more fill the table exactly.
  std::vector<Command> list = ManyCommands(254);
  for (Command& c : list) commands.AddCommand(&c);
  EXPECT_EQ(commands.Count(), 256);
  // A freed slot can be used again.
  Command extra = {"extra", First};
  commands.RemoveCommand(&list[10]);
  commands.AddCommand(&extra);
  EXPECT_TRUE(commands.Execute("extra", nullptr));
}

TEST_F(CmdSystemTest, ClearEmptiesTheCountToo) {
  // This fits only if Clear resets the count. With the two built-in commands still counted, the
  // 255th addition would be one too many.
  std::vector<Command> list = ManyCommands(256);
  commands.Clear();
  for (Command& c : list) commands.AddCommand(&c);
  EXPECT_EQ(commands.Count(), 256);
  EXPECT_FALSE(commands.Execute("echo", nullptr));
}

TEST_F(CmdSystemTest, TheTwoHundredFiftySeventhCommandIsFatal) {
  std::vector<Command> list = ManyCommands(254);
  for (Command& c : list) commands.AddCommand(&c);
  Command last = {"last", First};
  // 2 + 254 slots are taken, so this is number 257. The pattern accepts any line number in the
  // source file.
  EXPECT_DEATH(commands.AddCommand(&last),
               testing::ContainsRegex("\\*\\*\\* Error Kernel/source/CmdSystem\\.cpp/[0-9]+: "
                                      "Too many commands!\n"));
}

TEST(CmdSystemDeath, LifecycleIsAsserted) {
  // The lambdas capture nothing, which lets them convert to the function pointers of the rows.
  // Each makes its own CmdSystem, so no fixture is needed.
  const AssertionRow rows[] = {
      {"AddBeforeInit",
       [] {
         static Command c = {"c", First};
         CmdSystem s;
         s.AddCommand(&c);
       },
       "init==true"},
      {"ExecuteBeforeInit", [] { CmdSystem s; s.Execute("echo", nullptr); }, "init==true"},
      {"InitTwice",
       [] {
         CmdSystem s;
         s.Init();
         s.Init();
       },
       "init==false"},
  };
  ExpectAssertionRows(rows, "Kernel/source/CmdSystem.cpp");
}

}  // namespace
