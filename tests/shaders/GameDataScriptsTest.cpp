// The material scripts of the free game data (Debian's openarena-data and openarena-088-data),
// read straight from their archives: every script parses, the parser finds every definition,
// and it prints only the warnings it is meant to. The test prints how often each warning came.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "Common/Shader.h"
#include "Kernel/include/Kernel.h"
#include "tests/shaders/GameDataScripts.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/ModuleHarness.h"

namespace {

// Counts the top-level definitions of a script, a word followed by an opening brace, with its
// own reading of the format: blanks, "//" and "/* */" comments, quoted words and braces.
int CountDefinitions(const std::string& text) {
  int depth = 0;
  int definitions = 0;
  // Kept across blanks and comments, so a name and its brace may stand on different lines.
  bool wordAtTop = false;  // the last token was a word at depth 0
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c <= ' ') {
      ++i;
    } else if (text.compare(i, 2, "//") == 0) {
      // Stops on the line feed itself, which the next round skips as a blank.
      i = text.find('\n', i);
      if (i == std::string::npos) break;
    } else if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (c == '{' || c == '}') {
      // "a { { } }" counts once, because the inner brace opens at depth 1; a "{" with no word
      // before it counts as nothing.
      if (c == '{' && depth == 0 && wordAtTop) ++definitions;
      depth += c == '{' ? 1 : -1;
      // A stray "}" at the top would otherwise take the depth to -1, and the next definition's
      // brace would no longer be at depth 0.
      if (depth < 0) depth = 0;
      wordAtTop = false;
      ++i;
    } else {
      if (c == '"') {
        // Braces and blanks inside the quotes are part of the word. An unclosed quote takes the
        // rest of the text.
        const size_t close = text.find('"', i + 1);
        i = close == std::string::npos ? text.size() : close + 1;
      } else {
        // A word ends before a brace, so "name{" is a word and then a brace. The first character
        // has already failed these tests in the branches above, so the loop moves on by at least
        // one and the outer loop cannot stall.
        while (i < text.size() && static_cast<unsigned char>(text[i]) > ' ' && text[i] != '{' && text[i] != '}' &&
               text.compare(i, 2, "//") != 0) {
          ++i;
        }
      }
      wordAtTop = depth == 0;
    }
  }
  return definitions;
}

// Whether the line matches the pattern, where "%d" stands for digits and "%s" for any text,
// which is kept in word.
bool Matches(const char* line, const char* pattern, std::string& word) {
  // Recursive: each call settles one pattern element and leaves the rest to the next call. The
  // whole line has to be used up, so text after the last digit is a mismatch.
  if (*pattern == '\0') return *line == '\0';
  if (pattern[0] == '%' && pattern[1] == 'd') {
    if (*line < '0' || *line > '9') return false;
    while (line[1] >= '0' && line[1] <= '9') ++line;
    return Matches(line + 1, pattern + 2, word);
  }
  if (pattern[0] == '%' && pattern[1] == 's') {
    for (const char* end = line; *end != '\0'; ++end) {
      if (end > line && Matches(end, pattern + 2, word)) {
        word.assign(line, end);
        return true;
      }
    }
    return false;
  }
  // At the end of the line the comparison fails against the remaining pattern character, so line +
  // 1 is not read past the terminator.
  return *line == *pattern && Matches(line + 1, pattern + 1, word);
}

// The warnings the material scripts may cause.
struct WarningKind {
  // The label under which the warning is counted and printed.
  const char* kind;
  const char* pattern;
};

const WarningKind warningKinds[] = {
    {"invalid token", "*** Warning: invalid token: %s in line %d"},
    {"skipping", "*** Warning: skipping %s in line %d"},
    {"undocumented", "*** Warning: Undocumented command %s appears in line %d"},
    {"parameter expected", "*** Warning: parameter expected in line %d"},
    {"'{' expected", "*** Warning: '{' expected in line %d"},
    {"'{' unexpected", "*** Warning: '{' unexpected token in line %d"},
    {"more than 8 stages", "*** Warning: more than 8 stages, skipping the stage in line %d"},
    {"more than 8 images", "*** Warning: more than 8 images, skipping %s and the rest of line %d"},
    {"sort above 127", "*** Warning: sort %s is above 127 in line %d, using 127"},
};

// Changes ASCII letters only, so that spellings of a word that differ in case are counted
// together.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  return text;
}

TEST(GameDataScriptsTest, EveryScriptParsesWithOnlyTheKnownWarnings) {
  ModuleHarness harness;
  FakeFileSystem files;
  std::vector<std::string> errors;
  const std::vector<GameDataScript> scripts = ReadGameDataScripts(errors);
  for (const std::string& error : errors) ADD_FAILURE() << error;
  // Returns before fsys is pointed at the local file system. Archive errors reported above still
  // fail the test.
  if (scripts.empty()) GTEST_SKIP() << "the game data packages are not installed";

  fsys = &files;
  int definitions = 0;
  int materials = 0;
  int names = 0;
  std::map<std::string, int> kindCounts;
  std::map<std::string, std::map<std::string, int>> wordCounts;
  for (const GameDataScript& script : scripts) {
    const std::string path = GameDataScriptPath(script);
    files.files[path] = script.text;
    // The captured output has to start empty for each script, or its warnings would be charged to
    // the next one.
    harness.output.text.clear();
    const int expected = CountDefinitions(script.text);
    const int found = ParseEveryDefinition(path.c_str(), &names, [](const std::string& name, const Shader& record, const ShaderMng&) {
      EXPECT_LE(record.numLayers, TES_SHADER_MAXLAYERS) << name;
    });
    // Compares bodies read to their end, not names offered, so a definition the parser gives up
    // halfway shows here.
    EXPECT_EQ(found, expected) << path;
    definitions += expected;
    materials += found;
    files.files.erase(path);

    const std::string& printed = harness.output.text;
    size_t start = 0;
    while (start < printed.size()) {
      size_t end = printed.find('\n', start);
      EXPECT_NE(end, std::string::npos) << path << ": a warning without its line end";
      if (end == std::string::npos) end = printed.size();
      const std::string line = printed.substr(start, end - start);
      start = end + 1;
      bool known = false;
      for (const WarningKind& kind : warningKinds) {
        // A fresh string for each pattern: it stays empty for kinds without "%s", and those get no
        // word count below.
        std::string word;
        if (!Matches(line.c_str(), kind.pattern, word)) continue;
        ++kindCounts[kind.kind];
        if (!word.empty()) ++wordCounts[kind.kind][Lower(word)];
        known = true;
        break;
      }
      EXPECT_TRUE(known) << path << ": " << line;
    }
  }
  // files is a local object, so the global pointer must not outlive it.
  fsys = nullptr;
  EXPECT_EQ(materials, definitions);
  EXPECT_EQ(files.openFiles, 0);

  std::cout << scripts.size() << " scripts, " << definitions << " definitions counted, " << materials
            << " materials parsed, " << names << " names offered\n";
  for (const auto& kind : kindCounts) {
    std::cout << kind.first << ": " << kind.second << "\n";
    std::vector<std::pair<int, std::string>> words;
    for (const auto& word : wordCounts[kind.first]) words.emplace_back(word.second, word.first);
    // The most frequent word comes first, and equal counts go by the alphabet to keep the printout
    // stable.
    std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    // Skipped words are cut to the first 15; the line after the loop says how many were left out.
    const size_t shown = kind.first == "skipping" ? 15 : words.size();
    for (size_t i = 0; i < words.size() && i < shown; ++i) {
      std::cout << "    " << words[i].second << " " << words[i].first << "\n";
    }
    if (words.size() > shown) std::cout << "    ... " << words.size() - shown << " other words\n";
  }
}

}  // namespace
