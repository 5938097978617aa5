/*
 * Checks how entity text becomes a linked list and how that list is searched. Most parse cases are
 * rows of a table: the text is parsed from a buffer without a terminator, and the list is
 * flattened to one string to compare with the expected one. The remaining tests cover lookups by
 * key, the search that resumes between calls, clearing, and the assertions on null arguments.
 * Entities and their pairs both come out last read first, which the expected strings and the
 * search order depend on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Engine/include/Entities.h"

namespace {

std::string Number(float v) {
  char text[32];
  // %g drops trailing zeros, so 3e1 prints as 30 and -2.5 stays -2.5, as the expected strings are
  // written.
  snprintf(text, sizeof text, "%g", v);
  return text;
}

// The list as the game walks it: entities from First, each as "(origin) key=value ...".
std::string Dump(Entities& entities) {
  std::string text;
  for (Entity* e = entities.First(); e != nullptr; e = e->next) {
    if (!text.empty()) text += " / ";
    text += "(" + Number(e->origin.x) + " " + Number(e->origin.y) + " " + Number(e->origin.z) + ")";
    for (EntityPair* p = e->pairs; p != nullptr; p = p->next) text += std::string(" ") + p->key + "=" + p->value;
  }
  return text;
}

// Parses text from a buffer of exactly its length, with nothing after it.
void Parse(Entities& entities, const std::string& text) {
  // The buffer dies when this function returns, so the list must hold its own copies of the
  // strings for the later checks to work.
  std::vector<char> exact(text.begin(), text.end());
  entities.Parse(exact.data(), static_cast<int>(exact.size()));
}

struct ParseRow {
  const char* name;
  const char* text;
  int count;
  const char* dump;
};

// GoogleTest finds this by its name and the argument's type, and shows the row's name where it
// would otherwise print raw bytes.
void PrintTo(const ParseRow& row, std::ostream* os) { *os << row.name; }

// A value must stand on its key's line. In KeyWithoutValueOnItsLine "target" gets an empty value
// and its entity ends; the next token is "t1", not an opening brace, so the second entity is never
// read. In ValueIsAClosingBrace the brace is on the key's line and is used up as the entity ends,
// so the parse goes on. Text that stops early still keeps the entity read so far.
const ParseRow kParseRows[] = {
    {"Empty", "", 0, ""},
    {"ReverseOrder", "{ \"classname\" \"a\" }\n{ \"classname\" \"b\" \"x\" \"1\" }", 2,
     "(0 0 0) x=1 classname=b / (0 0 0) classname=a"},
    {"Origin", "{\n\"origin\" \"1 -2.5 3e1\"\n\"classname\" \"light\"\n}", 1, "(1 -2.5 30) classname=light"},
    {"CapitalOriginIsAPair", "{ \"Origin\" \"1 2 3\" }", 1, "(0 0 0) Origin=1 2 3"},
    // Only two numbers: the entity ends there and so does the parse, the next token not being "{".
    {"ShortOrigin", "{ \"origin\" \"1 2\" \"classname\" \"x\" }\n{ \"classname\" \"y\" }", 1, "(1 2 0)"},
    {"OriginWithoutValue", "{ \"origin\"", 1, "(0 0 0)"},
    {"KeyWithoutValueOnItsLine", "{ \"target\"\n\"t1\" }\n{ \"a\" \"b\" }", 1, "(0 0 0) target="},
    {"ValueIsAClosingBrace", "{ \"a\" }\n{ \"b\" \"c\" }", 2, "(0 0 0) b=c / (0 0 0) a="},
    {"StrayTokenEndsTheParse", "{ \"a\" \"1\" }\nworldspawn\n{ \"b\" \"2\" }", 1, "(0 0 0) a=1"},
    {"UnterminatedQuote", "{ \"a\" \"1\" }\n{ \"b\" \"2", 2, "(0 0 0) b=2 / (0 0 0) a=1"},
    {"CutInsideAnEntity", "{ \"a\" \"1\"", 1, "(0 0 0) a=1"},
};

class EntityParseTest : public ::testing::TestWithParam<ParseRow> {};

TEST_P(EntityParseTest, GivesTheList) {
  Entities entities;
  Parse(entities, GetParam().text);
  EXPECT_EQ(GetParam().count, entities.GetCount());
  EXPECT_EQ(GetParam().dump, Dump(entities));
}

// The row names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Texts, EntityParseTest, ::testing::ValuesIn(kParseRows),
                         [](const ::testing::TestParamInfo<ParseRow>& info) { return std::string(info.param.name); });

TEST(EntitiesTest, TheZeroThatEndsALumpSeparatesTokens) {
  Entities entities;
  const char text[] = "{ \"a\" \"1\" }\0{ \"b\" \"2\" }";
  // sizeof counts the literal's own terminator as well; subtracting 1 leaves just the zero in the
  // middle.
  entities.Parse(text, sizeof text - 1);
  EXPECT_EQ("(0 0 0) b=2 / (0 0 0) a=1", Dump(entities));
}

TEST(EntitiesTest, LookupsIgnoreCaseAndNeverGiveNull) {
  Entities entities;
  Parse(entities,
        "{ \"classname\" \"first\" \"speed\" \"2.5\" \"speed\" \"7\" \"angles\" \"0 90 180\" \"pair\" \"1 2\" "
        "\"origin\" \"4 5 6\" }");
  Entity* e = entities.First();
  ASSERT_NE(nullptr, e);
  EXPECT_STREQ("first", entities.ValueForKey(e, "ClassName"));
  EXPECT_STREQ("7", entities.ValueForKey(e, "speed"));  // the later of two
  // The origin is kept in the entity and not as a pair, so the text lookup finds nothing while
  // VectorForKey below gives 4 5 6.
  EXPECT_STREQ("", entities.ValueForKey(e, "origin"));
  EXPECT_STREQ("", entities.ValueForKey(e, "missing"));
  EXPECT_STREQ("", entities.ValueForKey(nullptr, "classname"));
  EXPECT_EQ(7.0f, entities.FloatForKey(e, "SPEED"));
  EXPECT_EQ(0.0f, entities.FloatForKey(e, "missing"));
  EXPECT_EQ(0.0f, entities.FloatForKey(nullptr, "speed"));

  const struct {
    const Entity* entity;
    const char* key;
    Vec3 out;
  } vectors[] = {
      {e, "angles", {0, 90, 180}}, {e, "ORIGIN", {4, 5, 6}}, {e, "pair", {0, 0, 0}},
      {e, "missing", {0, 0, 0}},   {nullptr, "angles", {0, 0, 0}},
  };
  for (const auto& row : vectors) {
    // Starting from 9 shows that zeros are really written when the key is missing, the entity is
    // null or, as with "1 2", a number is lacking.
    Vec3 out = {9, 9, 9};
    entities.VectorForKey(row.entity, row.key, &out);
    EXPECT_EQ(row.out.x, out.x) << row.key;
    EXPECT_EQ(row.out.y, out.y) << row.key;
    EXPECT_EQ(row.out.z, out.z) << row.key;
  }
}

TEST(EntitiesTest, StringsMayBeEditedInPlace) {
  Entities entities;
  Parse(entities, "{ \"target\" \"door\" }");
  char* value = const_cast<char*>(entities.ValueForKey(entities.First(), "target"));
  value[0] = 'D';
  EXPECT_STREQ("Door", entities.ValueForKey(entities.First(), "target"));
}

TEST(EntitiesTest, FindWalksTheMatchesOnceThenStartsAgainForOtherStrings) {
  Entities entities;
  Parse(entities,
        "{ \"classname\" \"info_player_deathmatch\" \"n\" \"1\" }\n"
        "{ \"classname\" \"light\" }\n"
        "{ \"classname\" \"INFO_player_deathmatch\" \"n\" \"2\" }");
  // Find tells a continued search by the pointers, so the same two variables are passed each time;
  // equal literals need not share an address.
  const char* key = "classname";
  const char* value = "info_player_deathmatch";
  Entity* first = entities.Find(key, value);
  ASSERT_NE(nullptr, first);
  // The last entity in the text comes first in the list, and its capital INFO still matches.
  EXPECT_STREQ("2", entities.ValueForKey(first, "n"));
  Entity* second = entities.Find(key, value);
  ASSERT_NE(nullptr, second);
  EXPECT_STREQ("1", entities.ValueForKey(second, "n"));
  EXPECT_EQ(nullptr, entities.Find(key, value));
  // Other pointers (even to equal text) start from the first entity.
  const std::string sameText = value;
  EXPECT_EQ(first, entities.Find(key, sameText.c_str()));
  EXPECT_EQ(nullptr, entities.Find(key, "nothing"));
}

TEST(EntitiesTest, ClearEmptiesAndAParseStartsAfresh) {
  Entities entities;
  Parse(entities, "{ \"a\" \"1\" }");
  entities.Clear();
  EXPECT_EQ(0, entities.GetCount());
  EXPECT_EQ(nullptr, entities.First());
  // An empty text after a parse reads nothing of the earlier one.
  Parse(entities, "{ \"a\" \"1\" }");
  entities.Clear();
  // The length alone decides: with 0, the text given here must not be read.
  entities.Parse("{ \"b\" \"2\" }", 0);
  EXPECT_EQ(0, entities.GetCount());
}

TEST(EntitiesDeathTest, FindNeedsAKeyAndAValue) {
  Entities entities;
  // The pattern is matched against what the dying child process prints, so it follows the spelling
  // of the asserted expression.
  EXPECT_DEATH(entities.Find(nullptr, "x"), "key!=NULL");
  EXPECT_DEATH(entities.Find("x", nullptr), "value!=NULL");
}

}  // namespace
