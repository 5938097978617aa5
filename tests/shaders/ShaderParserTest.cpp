/*
 * Feeds short shader scripts from a fake file system through the parser and compares the hooks it
 * calls, the names it offers and the warnings it prints with exact expected text. A parser
 * subclass turns the hooks into log characters, and a fixture helper joins those logs with the
 * shader names into one string per script. The script is reached through the global fsys, which
 * the fixture points at the fake for the length of a test. Warnings pile up in the harness's
 * output, so the table-driven tests clear it before each case.
 */
#include <gtest/gtest.h>

#include <string>

#include "Engine/source/ShaderParser.h"
#include "Kernel/include/Kernel.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/ModuleHarness.h"

namespace {

// Writes down the block structure it is driven through, and two keywords with their
// parameter: "<" and ">" a body, "[" and "]" a stage, "cull:none", "map:image".
class RecordingParser : public ShaderParser {
 public:
  using ShaderParser::ShaderParser;

  std::string log;

 protected:
  void BeginShader() override { log += "<"; }
  void EndShader() override { log += ">"; }
  void BeginStage() override { log += "["; }
  void EndStage() override { log += "]"; }
  void Cull() override { Record("cull"); }
  void Map() override { Record("map"); }

 private:
  // Asks for one parameter at most, so further words on the line stay with the parser: "cull none
  // extra" logs "cull:none " and extra turns up in a warning. The closing blank is written even
  // without a parameter, so a bare cull logs "cull ".
  void Record(const char* keyword) {
    log += keyword;
    if (NextParam()) log += std::string(":") + Token();
    log += " ";
  }
};

class ShaderParserTest : public ::testing::Test {
 protected:
  void SetUp() override { fsys = &files; }
  void TearDown() override {
    // Runs after the test body, when the parsers local to it are already destroyed, so the count
    // covers their whole lifetime.
    EXPECT_EQ(files.openFiles, 0);
    // The fake dies with the fixture, so the global must not keep pointing at it.
    fsys = nullptr;
  }

  // Every definition of the script parsed, as "name=log" items separated by blanks.
  std::string ParseAll(const std::string& script) {
    // Stored before the parser exists, so the text is there whenever the file gets opened. Each
    // call replaces the script of the one before.
    files.files["scripts/s.shader"] = script;
    RecordingParser parser("scripts/s.shader");
    std::string result;
    for (const char* name = parser.NextShaderName(); name != nullptr; name = parser.NextShaderName()) {
      if (!result.empty()) result += "|";
      // The name is copied before ParseShader moves on, so the result doesn't depend on how long
      // the returned pointer stays valid.
      result += std::string(name) + "=";
      // The hooks only append, so without this a definition's log would repeat those before it.
      parser.log.clear();
      parser.ParseShader();
      result += parser.log;
    }
    return result;
  }
  const std::string& Printed() const { return harness.output.text; }

  ModuleHarness harness;
  FakeFileSystem files;
};

// One row of either table below; what only labels a failure.
struct StructureCase {
  const char* what;
  const char* script;
  const char* parsed;    // ParseAll's result
  const char* printed;   // every warning, byte for byte
};

const StructureCase structureCases[] = {
    {"stages and keywords", "a\n{\ncull none\n{\nmap x\n}\n}\nb\n{\n}\n", "a=<cull:none [map:x ]>|b=<>", ""},
    {"a stage keyword needs its own stage", "a\n{\nmap x\n}\n", "a=<>",
     "*** Warning: invalid token: map in line 3\n*** Warning: skipping x in line 3\n"},
    {"a shader keyword inside a stage is invalid", "a\n{\n{\ncull none\n}\n}\n", "a=<[]>",
     "*** Warning: invalid token: cull in line 4\n*** Warning: skipping none in line 4\n"},
    {"a missing brace ends the definition; names resume after the bad word", "a\ncull\nb\n{\n}\n", "a=<|b=<>",
     "*** Warning: '{' expected in line 2\n"},
    {"a word too many on a keyword line", "a\n{\ncull none extra\n}\n", "a=<cull:none >",
     "*** Warning: skipping extra in line 3\n"},
    {"a missing parameter", "a\n{\ncull\n}\n", "a=<cull >", "*** Warning: parameter expected in line 3\n"},
    {"quiet keywords skip any parameters", "a\n{\ntessSize 64 128\nqer_editorimage x.tga\nq3map_sun 1 1 1 100 45 45\n}\n",
     "a=<>", ""},
    {"an undocumented keyword warns once", "a\n{\nlight 1 2 3\n}\n", "a=<>",
     "*** Warning: Undocumented command light appears in line 3\n"},
    {"undocumented stage keywords", "a\n{\n{\nalphaMap x y\ndepthMask\n}\n}\n", "a=<[]>",
     "*** Warning: Undocumented command alphaMap appears in line 4\n"
     "*** Warning: Undocumented command depthMask appears in line 5\n"},
    {"text after a stage's closing brace", "a\n{\n{\nmap x\n} trailing words\n}\n", "a=<[map:x ]>",
     "*** Warning: skipping trailing in line 5\n*** Warning: skipping words in line 5\n"},
    {"the end of the file inside a stage ends stage and body", "a\n{\n{\nmap x\n", "a=<[map:x ]>", ""},
    {"the end of the file before the body", "a\n", "a=<>", ""},
    {"keywords in any case", "a\n{\nCULL none\nCull back\n{\nMAP x\n}\n}\n", "a=<cull:none cull:back [map:x ]>", ""},
    {"unknown words are reported with their line", "a\n{\nq3map_nolightmap\nsurfacelight 100\n}\n", "a=<>",
     "*** Warning: invalid token: q3map_nolightmap in line 3\n*** Warning: invalid token: surfacelight in line 4\n"
     "*** Warning: skipping 100 in line 4\n"},
    {"a brace inside a stage ends the stage", "a\n{\n{\nmap x\n{\ncull none\n}\n}\n", "a=<[map:x ]cull:none >|}=<>",
     "*** Warning: '{' unexpected token in line 5\n"},
    {"comments", "// head\na // name\n{ /* a\nblock */ cull none // tail\n; a comment\n# another\n}\n", "a=<cull:none >",
     ""},
};

TEST_F(ShaderParserTest, BlocksKeywordsAndWarnings) {
  for (const StructureCase& c : structureCases) {
    harness.output.text.clear();
    EXPECT_EQ(ParseAll(c.script), c.parsed) << c.what;
    EXPECT_EQ(Printed(), c.printed) << c.what;
  }
}

// A brace opens or closes its block wherever it stands on a line.
const StructureCase braceCases[] = {
    {"a stage on one line", "a\n{\n{ map $lightmap }\n}\nb\n{\n}\n", "a=<[map:$lightmap ]>|b=<>", ""},
    {"two closing braces on one line", "a\n{\n{\nmap x\n} }\nb\n{\n}\n", "a=<[map:x ]>|b=<>", ""},
    {"the body opened on the name's line", "a {\ncull none }\nb{\n}\n", "a=<cull:none >|b=<>", ""},
    {"the whole definition on one line", "a { cull none { map x } } b { }\n", "a=<cull:none [map:x ]>|b=<>", ""},
    {"a brace ends a keyword's parameters", "a\n{\n{\nmap }\n}\nb\n{\n}\n", "a=<[map ]>|b=<>",
     "*** Warning: parameter expected in line 4\n"},
    {"a brace ends a skipped line", "a\n{\n{ alphaGen wave sin 0 1 0 1 }\n}\nb\n{\n}\n", "a=<[]>|b=<>", ""},
    {"words around a one-line stage are still reported", "a\n{\n{ map x extra } more\n}\n", "a=<[map:x ]>",
     "*** Warning: skipping extra in line 3\n*** Warning: skipping more in line 3\n"},
    {"braces glued to words", "a{cull none{map x}}\n", "a=<cull:none [map:x ]>", ""},
};

// A brace is never taken as a parameter or skipped as a surplus word: "map }" logs "map " with a
// warning, then "]". In "{ map x extra } more" both extra and more are warned about, yet the stage
// still closes between them.
TEST_F(ShaderParserTest, BracesOnALineWithOtherWords) {
  for (const StructureCase& c : braceCases) {
    harness.output.text.clear();
    EXPECT_EQ(ParseAll(c.script), c.parsed) << c.what;
    EXPECT_EQ(Printed(), c.printed) << c.what;
  }
}

TEST_F(ShaderParserTest, PlusSignsInsideWordsBelongToTheWord) {
  EXPECT_EQ(ParseAll("textures/o/+0sflob\n{\n{\nmap textures/o/+0squarea.tga\n}\n}\nb\n{\n}\n"),
            "textures/o/+0sflob=<[map:textures/o/+0squarea.tga ]>|b=<>");
  EXPECT_EQ(Printed(), "");
  // A plus sign that starts a word still separates.
  EXPECT_EQ(ParseAll("a\n{\ncull +none\n}\n"), "a=<cull >");
}

// In the first script b is followed by c, not a brace, so skipping b uses up c and the next name
// is d.
TEST_F(ShaderParserTest, SkipShaderPassesABodyWithItsStages) {
  struct {
    const char* script;
    const char* names;
  } cases[] = {
      {"a\n{\ncull none\n{\nmap x\n}\n{\n}\n}\nb\nc\nd\n{\n{\n}\n}\n", "a b d "},
      // A first word other than an opening brace is passed alone, a closing brace too.
      {"x\n}\ny\n{\n}\n", "x y "},
  };
  for (const auto& c : cases) {
    files.files["scripts/s.shader"] = c.script;
    RecordingParser parser("scripts/s.shader");
    std::string names;
    for (const char* name = parser.NextShaderName(); name != nullptr; name = parser.NextShaderName()) {
      names += std::string(name) + " ";
      parser.SkipShader();
    }
    EXPECT_EQ(names, c.names) << c.script;
    // Skipping must not reach any of the recorded hooks.
    EXPECT_EQ(parser.log, "");
  }
  EXPECT_EQ(Printed(), "");
}

TEST_F(ShaderParserTest, MissingAndEmptyFilesOfferNoNames) {
  files.files["scripts/empty.shader"] = "";
  files.files["scripts/blank.shader"] = " \n\t\n// only a comment\n";
  for (const char* path : {"scripts/none.shader", "scripts/empty.shader", "scripts/blank.shader"}) {
    RecordingParser parser(path);
    EXPECT_EQ(parser.NextShaderName(), nullptr) << path;
  }
  fsys = nullptr;
  RecordingParser withoutFiles("scripts/none.shader");
  EXPECT_EQ(withoutFiles.NextShaderName(), nullptr);
  // Restored before withoutFiles goes out of scope, so its destructor runs with a file system set.
  fsys = &files;
}

// The 3000 letters must exceed TOKEN_SIZE - 1 for a cut to happen. The rest of the word is
// dropped, not offered as another word, since that would add a skipping warning to the single one
// expected.
TEST_F(ShaderParserTest, LongWordsAreCutToTheTokenSize) {
  const std::string word(3000, 'w');
  EXPECT_EQ(ParseAll("a\n{\n" + word + "\n{\nmap " + word + "\n}\n}\n"),
            "a=<[map:" + std::string(Tokenizer::TOKEN_SIZE - 1, 'w') + " ]>");
  EXPECT_EQ(Printed(), "*** Warning: invalid token: " + std::string(Tokenizer::TOKEN_SIZE - 1, 'w') + " in line 3\n");
}

}  // namespace
