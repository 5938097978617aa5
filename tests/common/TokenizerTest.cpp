/*
 * Drives the tokenizer over scripts, entity text and command lines and checks its tokens and line
 * count. The kCases table holds a text and the sequence of reads to make on it, and RunReads
 * replays that sequence on one tokenizer, so each read depends on where the one before it stopped.
 * The same table runs once on terminated strings and once on exact-size heap blocks without a
 * terminator. Further tests cover token truncation, null input, vectors, peeking and random text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/Tokenizer.h"

namespace {

constexpr bool T = true;   // read across lines
constexpr bool F = false;  // read on the current line only

struct Read {
  bool crossLines;
  const char* token;  // null: no token
  int line;           // line count after the read
};

// The text is a std::string, not a C string, because one case holds a zero byte in the middle and
// needs its length kept.
struct Case {
  const char* label;
  std::string text;
  std::vector<Read> reads;
};

// A same-line read that meets a line end returns nothing and leaves it unread, so repeating it
// fails again until a read across lines moves on. A plus sign stops such a read too, but adds no
// line. Quoted text and block comments may span lines even in a same-line read, and the line ends
// inside them are counted. A carriage return counts as a line end unless a line feed follows: in
// "b\r\r\n\r\nc" the three ends take the count from 1 to 4. The split literal "\x1F" "c" keeps the
// c out of the hex escape.
const Case kCases[] = {
    {"two commands", "set a 1\nset b 2",
     {{T, "set", 0}, {T, "a", 0}, {T, "1", 0}, {T, "set", 1}, {T, "b", 1}, {T, "2", 1},
      {T, nullptr, 1}}},
    {"same-line read stops at the line end", "a\nb",
     {{T, "a", 0}, {F, nullptr, 0}, {F, nullptr, 0}, {T, "b", 1}, {F, nullptr, 1}}},
    {"plus splits a command line", "+set a 1 +map x",
     {{T, "set", 0}, {F, "a", 0}, {F, "1", 0}, {F, nullptr, 0}, {T, "map", 0}, {F, "x", 0},
      {F, nullptr, 0}}},
    {"plus ends a word", "a+b", {{T, "a", 0}, {F, nullptr, 0}, {T, "b", 0}}},
    {"slashes inside a word", "a//b", {{T, "a//b", 0}, {T, nullptr, 0}}},
    {"line comment", "a // b\nc", {{T, "a", 0}, {T, "c", 1}}},
    {"line comment ends a same-line read and leaves its line end", "a // b\nc",
     {{T, "a", 0}, {F, nullptr, 0}, {F, nullptr, 0}, {T, "c", 1}}},
    // Material script lines as the free game data writes them.
    {"comment after a keyword's parameters",
     "\tq3map_surfacelight 80 //Diffuse light\r\n\tskyParms env/earthsky/earthsky 1024 -\r\n}\r\n",
     {{T, "q3map_surfacelight", 0}, {F, "80", 0}, {F, nullptr, 0}, {F, nullptr, 0}, {T, "skyParms", 1},
      {F, "env/earthsky/earthsky", 1}, {F, "1024", 1}, {F, "-", 1}, {F, nullptr, 1}, {T, "}", 2}, {T, nullptr, 3}}},
    {"lone carriage returns end lines",
     "\t{\r\t\tmap $lightmap \r\t\tblendfunc filter\r\t\trgbGen identity\r\t}\n}\n",
     {{T, "{", 0}, {T, "map", 1}, {F, "$lightmap", 1}, {F, nullptr, 1}, {T, "blendfunc", 2}, {F, "filter", 2},
      {F, nullptr, 2}, {T, "rgbGen", 3}, {F, "identity", 3}, {F, nullptr, 3}, {T, "}", 4}, {T, "}", 5},
      {T, nullptr, 6}}},
    {"a lone carriage return ends a comment",
     "        surfaceparm metalsteps\r        q3map_surfacelight 15000\n"
     "//        q3map_lightimage textures/sfx/jc2.jpg\r\r\n"
     "\t{\r\t\tclampmap textures/sfx/jc2.jpg\r\t\ttcMod stretch sin 1.2 .8 0 1.5\r\n",
     {{T, "surfaceparm", 0}, {F, "metalsteps", 0}, {F, nullptr, 0}, {T, "q3map_surfacelight", 1},
      {F, "15000", 1}, {F, nullptr, 1}, {T, "{", 4}, {F, nullptr, 4}, {T, "clampmap", 5},
      {F, "textures/sfx/jc2.jpg", 5}, {F, nullptr, 5}, {T, "tcMod", 6}}},
    {"lone carriage returns inside quotes and block comments", "\"a\rb\" /*\r*/ c\r",
     {{T, "a\rb", 1}, {F, "c", 2}, {F, nullptr, 2}, {T, nullptr, 3}}},
    {"semicolon and hash comments", "; one\n# two\nx;y",
     {{T, "x", 2}, {F, nullptr, 2}, {T, nullptr, 2}}},
    {"comment without a line end", "a ;c", {{T, "a", 0}, {T, nullptr, 0}}},
    {"block comment with a star", "/* a*b */ x", {{T, "x", 0}, {T, nullptr, 0}}},
    {"block comment spanning lines", "a /* 1\n2\n*/ b", {{T, "a", 0}, {F, "b", 2}}},
    {"unclosed block comment", "x /* a *", {{T, "x", 0}, {T, nullptr, 0}}},
    {"quoted token", "\"a b; c\nd\" e", {{F, "a b; c\nd", 1}, {F, "e", 1}}},
    {"empty quote", "\"\"x", {{T, "", 0}, {T, "x", 0}}},
    {"unclosed quote", "\"abc", {{T, "abc", 0}, {T, nullptr, 0}}},
    {"quote at the very end", "a \"", {{T, "a", 0}, {T, "", 0}, {T, nullptr, 0}}},
    {"quote inside a word", "a\"b c", {{T, "a\"b", 0}, {T, "c", 0}}},
    {"braces and brackets", "x{y}(z)",
     {{T, "x", 0}, {F, "{", 0}, {F, "y", 0}, {F, "}", 0}, {F, "(", 0}, {F, "z", 0}, {F, ")", 0}}},
    {"high bytes are characters", "a\xC8z \xFF", {{T, "a\xC8z", 0}, {T, "\xFF", 0}}},
    {"control bytes separate", std::string("a\0b\x01\x1F" "c", 6),
     {{T, "a", 0}, {F, "b", 0}, {F, "c", 0}}},
    {"carriage return before a line feed is a blank", "a\r\nb\r\r\n\r\nc",
     {{T, "a", 0}, {F, nullptr, 0}, {T, "b", 1}, {F, nullptr, 1}, {T, "c", 4}}},
    {"lone slash at the end", "x /", {{T, "x", 0}, {T, "/", 0}, {T, nullptr, 0}}},
    {"only blanks", " \t\n ", {{T, nullptr, 1}}},
    {"entity text",
     "{\n\"classname\" \"worldspawn\"\n\"message\" \"The Hall\"\n}\n{\n\"origin\" \"0 0 64\"\n}\n",
     {{T, "{", 0}, {T, "classname", 1}, {F, "worldspawn", 1}, {T, "message", 2},
      {F, "The Hall", 2}, {T, "}", 3}, {T, "{", 4}, {T, "origin", 5}, {F, "0 0 64", 5},
      {T, "}", 6}, {T, nullptr, 7}}},
    {"shader script",
     "textures/base/wall\n{\n\tsurfaceparm nolightmap // none\n\t{\n\t\tmap $lightmap\n"
     "\t\tblendFunc GL_DST_COLOR GL_ZERO\n\t}\n}\n",
     {{T, "textures/base/wall", 0}, {T, "{", 1}, {T, "surfaceparm", 2}, {F, "nolightmap", 2},
      {F, nullptr, 2}, {T, "{", 3}, {T, "map", 4}, {F, "$lightmap", 4}, {F, nullptr, 4},
      {T, "blendFunc", 5}, {F, "GL_DST_COLOR", 5}, {F, "GL_ZERO", 5}, {F, nullptr, 5},
      {T, "}", 6}, {T, "}", 7}, {T, nullptr, 8}}},
};

// Replays the reads in order on a tokenizer that already has its text. The trace names the failing
// read by index, and the caller's trace adds the case label.
void RunReads(Tokenizer& t, const Case& c) {
  for (size_t i = 0; i < c.reads.size(); ++i) {
    const Read& r = c.reads[i];
    SCOPED_TRACE(testing::Message() << "read " << i);
    bool got = t.GetToken(r.crossLines);
    EXPECT_EQ(got, r.token != nullptr) << "token \"" << t.token << "\"";
    // After a failed read the token text is not compared, so the table makes no promise about what
    // the buffer then holds.
    if (got && r.token != nullptr) {
      EXPECT_STREQ(t.token, r.token);
    }
    // The line is checked after failed reads too, which proves that a same-line read did not
    // consume the line end it stopped at.
    EXPECT_EQ(t.line, r.line);
  }
}

TEST(Tokenizer, ReadsTheTokensOfATerminatedText) {
  for (const Case& c : kCases) {
    // SetString gets no length, so a zero byte would end the text early and the expected tokens
    // after it would never come; that case runs through SetBuffer alone.
    if (c.text.find('\0') != std::string::npos) continue;
    SCOPED_TRACE(c.label);
    Tokenizer t;
    t.SetString(c.text.c_str());
    RunReads(t, c);
  }
}

// The text ends the heap block, so any read past the end is caught by the address sanitizer.
TEST(Tokenizer, NeverReadsPastAnUnterminatedBuffer) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<char[]> data(new char[c.text.size()]);
    memcpy(data.get(), c.text.data(), c.text.size());
    Tokenizer t;
    t.SetBuffer(data.get(), static_cast<int>(c.text.size()));
    RunReads(t, c);
  }
}

TEST(Tokenizer, BufferLengthBoundsTheText) {
  const char text[] = "one two three";
  Tokenizer t;
  // Six bytes cover "one tw", so the second token ends at the length limit in the middle of a
  // word.
  t.SetBuffer(text, 6);
  EXPECT_TRUE(t.GetToken(true));
  EXPECT_STREQ(t.token, "one");
  EXPECT_TRUE(t.GetToken(true));
  EXPECT_STREQ(t.token, "tw");
  EXPECT_FALSE(t.GetToken(true));
}

TEST(Tokenizer, LongTokensAreCutAndPassedWhole) {
  // Words and quoted tokens are both tried, since each must be cut to the token buffer on its own.
  for (std::string quote : {"", "\""}) {
    SCOPED_TRACE(quote.empty() ? "word" : "quoted");
    std::string longToken(3000, 'w');
    std::string text = quote + longToken + quote + " next";
    std::unique_ptr<char[]> data(new char[text.size()]);
    memcpy(data.get(), text.data(), text.size());
    Tokenizer t;
    t.SetBuffer(data.get(), static_cast<int>(text.size()));
    ASSERT_TRUE(t.GetToken(true));
    // One byte of the buffer is kept for the terminator. The rest of the long token is consumed
    // and dropped, so the next read gives "next" and not the remaining w's.
    EXPECT_EQ(std::string(t.token), longToken.substr(0, Tokenizer::TOKEN_SIZE - 1));
    ASSERT_TRUE(t.GetToken(true));
    EXPECT_STREQ(t.token, "next");
  }
}

// A fresh tokenizer can be read at once and reports no token. Null or empty input then leaves it
// in that same state.
TEST(Tokenizer, NothingSetGivesNoToken) {
  Tokenizer t;
  EXPECT_FALSE(t.GetToken(true));
  EXPECT_FALSE(t.TokenAvailable());
  t.SetString(nullptr);
  t.SetBuffer(nullptr, 4);
  t.SetBuffer("abc", 0);
  EXPECT_FALSE(t.GetToken(true));
}

TEST(Tokenizer, NullOrEmptyBufferKeepsTheCurrentText) {
  Tokenizer t;
  t.SetString("a\nb");
  ASSERT_TRUE(t.GetToken(true));
  ASSERT_TRUE(t.GetToken(true));
  EXPECT_EQ(t.line, 1);
  // These three calls are ignored completely: the line count stays at 1 and is not reset. The
  // later SetString("c") shows that real text does restart the count at 0.
  t.SetBuffer(nullptr, 3);
  t.SetBuffer("x", 0);
  t.SetString(nullptr);
  EXPECT_EQ(t.line, 1);
  t.SetString("c");
  EXPECT_EQ(t.line, 0);
  ASSERT_TRUE(t.GetToken(true));
  EXPECT_STREQ(t.token, "c");
}

TEST(Tokenizer, ReadVector) {
  struct VectorCase {
    const char* text;
    bool result;
    std::vector<float> values;  // the floats written
  };
  // The opening bracket may follow line ends, but the numbers and the closing bracket must share
  // its line. Numbers are stored as they are read, so a failure can leave the output partly
  // written: "( 1 2\n3 )" stores two values and then fails.
  const VectorCase cases[] = {
      {"( 1 2.5 -3 )", true, {1.0f, 2.5f, -3.0f}},
      {"\n\n(1 2 3)", true, {1.0f, 2.0f, 3.0f}},
      {"( 1 2\n3 )", false, {1.0f, 2.0f}},
      {"( 1 2 3\n)", false, {1.0f, 2.0f, 3.0f}},
      {"( 1 2 3 4 )", false, {1.0f, 2.0f, 3.0f}},
      {"1 2 3", false, {}},
      {"", false, {}},
  };
  for (const VectorCase& c : cases) {
    SCOPED_TRACE(c.text);
    // 99 marks the slots that must stay untouched, and the check below expects it in each slot
    // past the listed values.
    float values[3] = {99.0f, 99.0f, 99.0f};
    Tokenizer t;
    t.SetString(c.text);
    EXPECT_EQ(t.ReadVector(values, 3), c.result);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(values[i], i < c.values.size() ? c.values[i] : 99.0f) << i;
    }
  }
}

// A peek reads across lines, puts the cursor and line count back, and leaves what it read in the
// token buffer. A caller must therefore not rely on the previous token after peeking.
TEST(Tokenizer, PeeksRestoreThePositionButKeepTheToken) {
  Tokenizer t;
  t.SetString("\n map1 \n{");
  EXPECT_TRUE(t.PeekIdentifier());
  EXPECT_STREQ(t.token, "map1");
  EXPECT_EQ(t.line, 0);
  EXPECT_TRUE(t.PeekToken("map1"));
  EXPECT_FALSE(t.PeekToken("MAP1"));
  ASSERT_TRUE(t.GetToken(true));
  EXPECT_STREQ(t.token, "map1");
  EXPECT_EQ(t.line, 1);
  EXPECT_FALSE(t.PeekIdentifier());
  EXPECT_STREQ(t.token, "{");
  EXPECT_TRUE(t.PeekToken("{"));
  EXPECT_EQ(t.line, 1);
  ASSERT_TRUE(t.GetToken(true));
  EXPECT_FALSE(t.PeekIdentifier());
  // At the end of the text there is no token at all, so even an empty expected string does not
  // match.
  EXPECT_FALSE(t.PeekToken(""));
}

TEST(Tokenizer, TokenAvailable) {
  struct AvailableCase {
    const char* text;
    bool available;
  };
  // The answer covers the current line only, and comments do not count as tokens. In "\r\"" the
  // lone carriage return ends the line before the quote, while in " a//b" the slashes belong to a
  // word.
  const AvailableCase cases[] = {
      {"  x", true}, {" \n x", false}, {" ; x", false}, {"", false}, {" \t", false}, {"+x", true},
      {"\r\n", false}, {"\r\"", false}, {" \t\"", true},
      // What follows the last parameter of "q3map_surfacelight 80 //Diffuse light".
      {" //Diffuse light\r\n\tskyParms", false}, {" # x", false}, {" a//b", true}, {" /", true},
  };
  for (const AvailableCase& c : cases) {
    SCOPED_TRACE(c.text);
    Tokenizer t;
    t.SetString(c.text);
    EXPECT_EQ(t.TokenAvailable(), c.available);
  }
}

// Random text made of the bytes the rules treat specially, each in an exact-size heap block:
// every read stays inside the text, tokens stay terminated within their buffer, and the
// reader always reaches the end.
TEST(Tokenizer, RandomTextStaysInBounds) {
  const char alphabet[] = "ab/*\"\n\r+;#{}() \xC8";
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(1234);
  for (int round = 0; round < 3000; ++round) {
    size_t size = 1 + random() % 64;
    std::unique_ptr<char[]> data(new char[size]);
    // The subtraction leaves out the literal's terminator, so no zero bytes are generated.
    for (size_t i = 0; i < size; ++i) data[i] = alphabet[random() % (sizeof(alphabet) - 1)];
    // Line feeds and carriage returns before anything but a line feed.
    int lineEnds = 0;
    // A carriage return in the last byte counts as a line end, and a CR LF pair counts once,
    // through its line feed.
    for (size_t i = 0; i < size; ++i) lineEnds += data[i] == '\n' || (data[i] == '\r' && (i + 1 == size || data[i + 1] != '\n'));
    Tokenizer t;
    t.SetBuffer(data.get(), static_cast<int>(size));
    int reads = 0;
    // Alternating the two modes mixes their stopping rules. A failed same-line read may just mean
    // a line end or a plus sign, so the loop ends only when a read across lines fails.
    for (bool crossLines = false;; crossLines = !crossLines) {
      // A text has at most 64 bytes, so reaching 1000 reads means the cursor has stopped
      // advancing.
      ASSERT_LT(++reads, 1000) << "no progress";
      bool got = t.GetToken(crossLines);
      ASSERT_LT(strlen(t.token), static_cast<size_t>(Tokenizer::TOKEN_SIZE));
      // The cursor may rest one past the last byte, which is the end position, but no further.
      ASSERT_TRUE(t.cursor >= data.get() && t.cursor <= data.get() + size);
      if (!got && crossLines) break;
    }
    // Counting a line end twice, once when a same-line read stops at it and again when the next
    // read crosses it, could break this bound.
    EXPECT_LE(t.line, lineEnds);
  }
}

}  // namespace
