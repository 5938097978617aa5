/*
 * Checks the table that turns OpenGL constant names in scripts into numbers, and the lookup over
 * it. A second list below takes its values from the system's OpenGL header, so a wrong number in
 * the engine's table shows as a difference. The first test compares the two lists row by row and
 * looks each name up, the second guards the order a binary search needs, and the third covers
 * names that have no row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/source/GLConstTable.h"
#include "Platform/CaselessPath.h"
// For the enumerants of the OpenGL header.
#include "Platform/NvLayer.h"

namespace {

// #name keeps the spelling of the enumerant while the second use expands to its value, so GL_ONE
// gives {"GL_ONE", 1}. Passed through another macro, the name would be expanded before it is
// quoted.
#define TES_GL_ROW(name) {#name, name}

// The names scripts may use, with the values of the system's OpenGL header.
const GLConst headerValues[] = {
    {"FALSE", 0},
    TES_GL_ROW(GL_ALWAYS),
    TES_GL_ROW(GL_BACK),
    TES_GL_ROW(GL_CLAMP),
    TES_GL_ROW(GL_DECAL),
    TES_GL_ROW(GL_DECR),
    TES_GL_ROW(GL_DST_ALPHA),
    TES_GL_ROW(GL_DST_COLOR),
    TES_GL_ROW(GL_EQUAL),
    TES_GL_ROW(GL_EYE_LINEAR),
    TES_GL_ROW(GL_EYE_PLANE),
    TES_GL_ROW(GL_FALSE),
    TES_GL_ROW(GL_FLAT),
    TES_GL_ROW(GL_FRONT),
    TES_GL_ROW(GL_FRONT_AND_BACK),
    TES_GL_ROW(GL_GEQUAL),
    TES_GL_ROW(GL_GREATER),
    TES_GL_ROW(GL_INCR),
    TES_GL_ROW(GL_KEEP),
    TES_GL_ROW(GL_LEQUAL),
    TES_GL_ROW(GL_LESS),
    TES_GL_ROW(GL_LINEAR),
    TES_GL_ROW(GL_LINEAR_MIPMAP_LINEAR),
    TES_GL_ROW(GL_LINEAR_MIPMAP_NEAREST),
    TES_GL_ROW(GL_MODULATE),
    TES_GL_ROW(GL_NEAREST),
    TES_GL_ROW(GL_NEAREST_MIPMAP_LINEAR),
    TES_GL_ROW(GL_NEAREST_MIPMAP_NEAREST),
    TES_GL_ROW(GL_NEVER),
    TES_GL_ROW(GL_NOTEQUAL),
    TES_GL_ROW(GL_OBJECT_LINEAR),
    TES_GL_ROW(GL_OBJECT_PLANE),
    TES_GL_ROW(GL_ONE),
    TES_GL_ROW(GL_ONE_MINUS_DST_ALPHA),
    TES_GL_ROW(GL_ONE_MINUS_DST_COLOR),
    TES_GL_ROW(GL_ONE_MINUS_SRC_ALPHA),
    TES_GL_ROW(GL_ONE_MINUS_SRC_COLOR),
    TES_GL_ROW(GL_REPEAT),
    TES_GL_ROW(GL_REPLACE),
    TES_GL_ROW(GL_SMOOTH),
    TES_GL_ROW(GL_SPHERE_MAP),
    TES_GL_ROW(GL_SRC_ALPHA),
    TES_GL_ROW(GL_SRC_ALPHA_SATURATE),
    TES_GL_ROW(GL_SRC_COLOR),
    TES_GL_ROW(GL_TEXTURE_ENV),
    TES_GL_ROW(GL_TEXTURE_ENV_COLOR),
    TES_GL_ROW(GL_TEXTURE_ENV_MODE),
    TES_GL_ROW(GL_TEXTURE_GEN_MODE),
    TES_GL_ROW(GL_TEXTURE_MAG_FILTER),
    TES_GL_ROW(GL_TEXTURE_MIN_FILTER),
    TES_GL_ROW(GL_TEXTURE_WRAP_S),
    TES_GL_ROW(GL_TEXTURE_WRAP_T),
    TES_GL_ROW(GL_TRUE),
    TES_GL_ROW(GL_ZERO),
    {"TRUE", 1},
};

TEST(GLConstTableTest, EveryNameIsFoundWithItsOpenGLValueInAnyCase) {
  // A row added to the table without one here stops the test at once.
  ASSERT_EQ(sizeof(headerValues) / sizeof(headerValues[0]), static_cast<size_t>(GL_CONST_COUNT));
  std::vector<std::string> tableNames;
  for (const GLConst& row : GLConstTable) tableNames.emplace_back(row.name);
  std::vector<std::string> expectedNames;
  for (const GLConst& row : headerValues) expectedNames.emplace_back(row.name);
  EXPECT_EQ(tableNames, expectedNames);
  for (const GLConst& row : headerValues) {
    EXPECT_EQ(LookupGLConst(row.name), row.value) << row.name;
    std::string lower = row.name;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    EXPECT_EQ(LookupGLConst(lower.c_str()), row.value) << lower;
  }
}

TEST(GLConstTableTest, RowsAreInCaselessOrderForTheBinarySearch) {
  for (int i = 1; i < GL_CONST_COUNT; ++i) {
    // Strictly less, so two rows whose names differ only in case fail too.
    EXPECT_LT(CompareCaseless(GLConstTable[i - 1].name, GLConstTable[i].name), 0) << GLConstTable[i].name;
  }
}

TEST(GLConstTableTest, UnknownNamesGiveZero) {
  // Prefixes and extensions of real names must not match; "A" sorts before the first row and "ZZZ"
  // after the last, which takes the search to both ends. The answer 0 is also the value of GL_ZERO
  // and GL_FALSE.
  for (const char* name : {"", "GL_", "GL_ONE_MINUS", "GL_ZERO_", "A", "ZZZ", "GL_SRC_ALPHA_SATURATEX", "add"}) {
    EXPECT_EQ(LookupGLConst(name), 0) << name;
  }
  EXPECT_EQ(LookupGLConst(nullptr), 0);
}

}  // namespace
