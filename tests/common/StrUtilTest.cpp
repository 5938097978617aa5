/*
 * Table tests for the string helpers: wildcard matching, ASCII character classes, path edits and
 * lookups, number parsing and bounded formatting. Each table row pairs an input with its expected
 * result, and a loop streams the input into the failure message so that a bad row can be found.
 * The path editors change their text in place and share ExpectEdits, while GetFilename and
 * GetExtension return pointers into the text they are given, so their tests compare addresses as
 * well as contents.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Common/StrUtil.h"

namespace {

TEST(MatchWildcard, Table) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  // The rows fix the odd corners of the pattern rules. A reversed range such as [c-a] matches like
  // [a-c], an unclosed set still matches a character already listed in it, and a range cut off
  // after its dash matches nothing. A backslash makes the next character literal, and one at the
  // end of the pattern fails. Ranges compare as signed chars: \xC8 is -56, which lies between \x80
  // (-128) and 'a' (97).
  const Case cases[] = {
      {"", "", true},
      {"a", "", false},
      {"", "a", false},
      {"", "*", true},
      {"", "?", false},
      {"", "**", true},
      {"abc", "a*", true},
      {"abc", "*c", true},
      {"abc", "a?", false},
      {"abc", "a?c", true},
      {"abc", "*b*", true},
      {"abc", "*d*", false},
      {"abc", "abc**", true},
      {"A", "a", false},
      {"maps/q3dm1.bsp", "maps/*.bsp", true},
      {"maps/q3dm1.bsp", "*.tga", false},
      {"a.b.c", "*.c", true},
      {"b", "[a-c]", true},
      {"b", "[c-a]", true},
      {"d", "[a-c]", false},
      {"x", "[]", false},
      {"b", "[xb]", true},
      {"c", "[ab]", false},
      {"b", "[a-", false},
      {"a", "[a", true},
      {"ab", "[a", false},
      {"ab", "[ab]b", true},
      {"7z", "[0-9a-f]z", true},
      {"\xC8", "[a-z]", false},
      {"\xC8", "[\x80-a]", true},
      {"*", "\\*", true},
      {"a", "\\*", false},
      {"?", "\\?", true},
      {"a", "a\\", false},
      {"", "\\", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchWildcard(c.name, c.pattern), c.match)
        << "name \"" << c.name << "\" pattern \"" << c.pattern << "\"";
  }
}

TEST(IsIdentifier, Table) {
  struct Case {
    const char* text;
    bool identifier;
  };
  // Null and empty text both count as identifiers, so a caller that needs a name must test for
  // emptiness itself. An underscore is refused.
  const Case cases[] = {
      {"a1b2", true}, {"Z", true}, {"1ab", false}, {"a-b", false}, {"a_b", false},
      {"", true},     {nullptr, true}, {"\xC8", false}, {"a\xC8", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsIdentifier(c.text), c.identifier) << (c.text ? c.text : "(null)");
  }
}

TEST(CharacterClasses, AsciiOnly) {
  struct Case {
    char c;
    bool letter;
    bool letterOrDigit;
  };
  // The punctuation rows are the direct neighbours of the accepted ranges, such as '@' before 'A'
  // and '[' after 'Z', so an off-by-one bound shows up. The high bytes must be refused whatever a
  // locale says about them.
  const Case cases[] = {
      {'a', true, true},   {'z', true, true},   {'A', true, true},   {'Z', true, true},
      {'0', false, true},  {'9', false, true},  {'@', false, false}, {'[', false, false},
      {'`', false, false}, {'{', false, false}, {'/', false, false}, {':', false, false},
      {'_', false, false}, {'\0', false, false}, {'\xC8', false, false}, {'\xE9', false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsLetter(c.c), c.letter) << static_cast<int>(c.c);
    EXPECT_EQ(IsLetterOrDigit(c.c), c.letterOrDigit) << static_cast<int>(c.c);
  }
}

struct EditCase {
  const char* text;
  const char* result;
};

// Runs an in-place edit on a writable copy. The edit may shorten the text by writing a terminator,
// which leaves the std::string's size unchanged, so the comparison goes through c_str() and stops
// at the first terminator.
void ExpectEdits(void (*edit)(char*), std::initializer_list<EditCase> cases) {
  for (const EditCase& c : cases) {
    std::string text = c.text;
    edit(&text[0]);
    EXPECT_STREQ(text.c_str(), c.result) << "from \"" << c.text << "\"";
  }
}

TEST(PathToSlashes, Table) {
  ExpectEdits(PathToSlashes, {{"a\\b/c\\", "a/b/c/"}, {"", ""}, {"plain", "plain"}});
}

TEST(PathToBackslashes, Table) {
  ExpectEdits(PathToBackslashes, {{"a/b\\c/", "a\\b\\c\\"}, {"", ""}, {"plain", "plain"}});
}

// The last dot is where the text is cut, unless a backslash comes after it: "dir.x\\file" stays
// whole, but "dir.x/file" becomes "dir" because a forward slash does not stop the search. A dot in
// first position is kept, and a backslash as the very last character does not protect the dot
// before it.
TEST(StripExtension, Table) {
  ExpectEdits(StripExtension, {
                                  {"textures\\wall.tga", "textures\\wall"},
                                  {"dir.x\\file", "dir.x\\file"},
                                  {"dir.x/file", "dir"},
                                  {"textures/a.b/wall", "textures/a"},
                                  {".tga", ".tga"},
                                  {"", ""},
                                  {"file", "file"},
                                  {"a.b.c", "a.b"},
                                  {"a.b\\", "a"},
                                  {"a.", "a"},
                              });
}

// The cut comes after the last separator of either kind, which is itself kept. A separator at
// index 0 is the exception: "/a.bsp" becomes empty, not "/".
TEST(StripFilename, Table) {
  ExpectEdits(StripFilename, {
                                 {"base/maps/a.bsp", "base/maps/"},
                                 {"base\\maps\\a.bsp", "base\\maps\\"},
                                 {"a/b\\c", "a/b\\"},
                                 {"dir/", "dir/"},
                                 {"a.bsp", ""},
                                 {"/a.bsp", ""},
                                 {"\\a.bsp", ""},
                                 {"", ""},
                             });
}

TEST(GetFilename, Table) {
  struct Case {
    const char* text;
    size_t offset;  // of the result within the text
  };
  const Case cases[] = {
      {"opengl32.dll", 0},
      {"C:\\WINDOWS\\system32\\opengl32.dll", 20},
      {"C:\\drivers/gl/opengl32.dll", 14},
      {"dir/", 4},
      {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetFilename(c.text), c.text + c.offset) << c.text;
  }
}

TEST(GetExtension, Table) {
  struct Case {
    const char* text;
    const char* extension;
  };
  // The separator rule is the reverse of StripExtension's: a forward slash after the dot means no
  // extension, while a backslash does not, so "dir.x\\file" gives ".x\\file".
  const Case cases[] = {
      {"sound/step.WAV", ".WAV"}, {"a.b.mp3", ".mp3"}, {"dir.x\\file", ".x\\file"},
      {"a.b/", ".b/"},           {"dir.x/file", ""},  {"file", ""},
      {".wav", ""},              {"", ""},
  };
  for (const Case& c : cases) {
    const char* result = GetExtension(c.text);
    EXPECT_STREQ(result, c.extension) << c.text;
    if (*c.extension == '\0') {
      // With no extension the result is the address of the text's own terminator, so callers can
      // still do pointer arithmetic with it.
      EXPECT_EQ(result, c.text + strlen(c.text)) << c.text;
    }
  }
}

TEST(TextToInt, SaturatesInsteadOfWrapping) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"12", 12},          {" -7x", -7},          {"2147483647", 2147483647},
      {"2147483648", 2147483647}, {"99999999999", 2147483647}, {"-2147483649", -2147483647 - 1},
      {"abc", 0},          {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToInt(c.text), c.value) << c.text;
}

TEST(FormatText, CutsToTheBuffer) {
  char buffer[8];
  // The return value is the full length the text needed, 10, although only seven characters and
  // the terminator fit; a result of at least the buffer size therefore signals a cut.
  EXPECT_EQ(FormatText(buffer, sizeof(buffer), "%s", "0123456789"), 10);
  EXPECT_STREQ(buffer, "0123456");
}

}  // namespace
