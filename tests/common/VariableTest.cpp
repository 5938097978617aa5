/*
 * Tests a variable that holds one value in three views: text, float and int. Each setter takes one
 * form and derives the other two, and ExpectViews compares all three at once. The other concern is
 * ownership: a name or text is either kept by pointer or copied and later freed, and Assign has to
 * respect that choice for both. Mistakes there show up when the destructors run at the end of a
 * scope, so several tests matter as much for leaving their scope as for their checks.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "Common/Variable.h"

namespace {

void ExpectViews(const Variable& v, const char* text, float f, int i) {
  EXPECT_STREQ(v.string, text);
  EXPECT_EQ(v.floatValue, f);
  EXPECT_EQ(v.intValue, i);
}

struct SetterCase {
  const char* label;
  std::function<void(Variable&)> set;
  const char* text;
  float floatValue;
  int intValue;
};

const SetterCase kSetterCases[] = {
    {"float 2.5", [](Variable& v) { v.SetFloat(2.5f); }, "2.500000", 2.5f, 2},
    {"float 3.5", [](Variable& v) { v.SetFloat(3.5f); }, "3.500000", 3.5f, 4},
    {"float -2.5", [](Variable& v) { v.SetFloat(-2.5f); }, "-2.500000", -2.5f, -2},
    {"float 7", [](Variable& v) { v.SetFloat(7.0f); }, "7", 7.0f, 7},
    {"float 1.3375", [](Variable& v) { v.SetFloat(1.3375f); }, "1.337500", 1.3375f, 1},
    {"float -0.25", [](Variable& v) { v.SetFloat(-0.25f); }, "-0.250000", -0.25f, 0},
    {"float -2^31", [](Variable& v) { v.SetFloat(-2147483648.0f); }, "-2147483648",
     -2147483648.0f, INT_MIN},
    {"float 2^31", [](Variable& v) { v.SetFloat(2147483648.0f); }, "2147483648", 2147483648.0f,
     INT_MIN},
    {"float 3e9", [](Variable& v) { v.SetFloat(3e9f); }, "3000000000", 3e9f, INT_MIN},
    {"float max", [](Variable& v) { v.SetFloat(-FLT_MAX); },
     "-340282346638528859811704183484516925440", -FLT_MAX, INT_MIN},
    {"float assigned", [](Variable& v) { v = 0.5f; }, "0.500000", 0.5f, 0},
    {"text 2.5", [](Variable& v) { v.SetString("2.5", false); }, "2.5", 2.5f, 2},
    {"text abc", [](Variable& v) { v.SetString("abc", false); }, "abc", 0.0f, 0},
    {"text 1e3", [](Variable& v) { v.SetString("1e3", false); }, "1e3", 1000.0f, 1},
    {"text -7.9", [](Variable& v) { v.SetString(" -7.9", true); }, " -7.9", -7.9f, -7},
    {"text beyond int", [](Variable& v) { v.SetString("99999999999", false); }, "99999999999",
     99999999999.0f, INT_MAX},
    {"text below int", [](Variable& v) { v.SetString("-99999999999", false); }, "-99999999999",
     -99999999999.0f, INT_MIN},
    {"int -7", [](Variable& v) { v.SetInt(-7); }, "-7", -7.0f, -7},
    {"int min", [](Variable& v) { v.SetInt(INT_MIN); }, "-2147483648", -2147483648.0f, INT_MIN},
    {"int assigned", [](Variable& v) { v = 12; }, "12", 12.0f, 12},
};

TEST(Variable, SettersKeepTheThreeViewsInStep) {
  for (const SetterCase& c : kSetterCases) {
    SCOPED_TRACE(c.label);
    // Start from each kind of previous value, owned and not owned.
    Variable fromInt("v", 1, 0, false);
    Variable fromStaticText("v", "static", 0, true);
    Variable fromText("v", "owned", 0, false);
    // All three variables take the same setter, so replacing the old text is tried both when it
    // must be freed and when it must not.
    for (Variable* v : {&fromInt, &fromStaticText, &fromText}) {
      c.set(*v);
      ExpectViews(*v, c.text, c.floatValue, c.intValue);
    }
  }
}

TEST(Variable, NanGivesTheIntMin) {
  Variable v("v", 0, 0, false);
  v.SetFloat(NAN);
  EXPECT_EQ(v.intValue, INT_MIN);
  // NaN is unequal to itself, so ExpectViews could not check this value.
  EXPECT_TRUE(std::isnan(v.floatValue));
}

// The flags are compared after the views to show that deriving the value in the constructor does
// not disturb them.
TEST(Variable, ConstructorsSetTheDefaultAndFlagsLast) {
  Variable i("i", 3, TES_VAR_OPTION, false);
  ExpectViews(i, "3", 3.0f, 3);
  Variable f("f", 2.5f, TES_VAR_READONLY, false);
  ExpectViews(f, "2.500000", 2.5f, 2);
  Variable t("t", "4.75", TES_VAR_CREATED, false);
  ExpectViews(t, "4.75", 4.75f, 4);
  EXPECT_EQ(i.flags, TES_VAR_OPTION);
  EXPECT_EQ(f.flags, TES_VAR_READONLY);
  EXPECT_EQ(t.flags, TES_VAR_CREATED);
}

TEST(Variable, StaticDeclarationKeepsPointersAndFreesNothing) {
  static const char name[] = "r_static";
  static const char value[] = "1.5";
  {
    // A true last argument stores both pointers as given, so the name and text must outlive the
    // variable.
    Variable v(name, value, 0, true);
    EXPECT_EQ(v.name, name);
    EXPECT_EQ(v.string, value);
    ExpectViews(v, "1.5", 1.5f, 1);
  }  // deleting the literals would fail under the address sanitizer
  char buffer[] = "r_owned";
  Variable v(buffer, "2", 0, false);
  // With false the name was copied, so changing the caller's buffer no longer reaches it.
  buffer[0] = 'x';
  EXPECT_STREQ(v.name, "r_owned");
}

// Assigning a const char* stores the pointer itself, so the buffer must stay alive while the
// variable uses it. The numbers are parsed once at the assignment: after the buffer changes, the
// text reads "72" but both numbers are still 42.
TEST(Variable, TextAssignmentSharesTheCallersBuffer) {
  char buffer[] = "42";
  Variable v("v", 0, 0, false);
  v = static_cast<const char*>(buffer);
  EXPECT_EQ(v.string, buffer);
  buffer[0] = '7';
  ExpectViews(v, "72", 42.0f, 42);
}

// Assign copies from variables whose name and text are owned or not.
TEST(Variable, AssignTakesTheOthersValuesAndFlags) {
  struct Case {
    bool staticName;
    bool staticText;
  };
  for (Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "static name " << c.staticName << " text " << c.staticText);
    static const char otherName[] = "other";
    static const char otherText[] = "6.5";
    Variable other(otherName, otherText, TES_VAR_CREATED, c.staticName);
    // The constructor's last argument governs name and text together; setting the text again lets
    // its ownership vary separately from the name's.
    other.SetString(otherText, c.staticText);
    Variable target("target", 1, TES_VAR_OPTION, false);

    target.Assign(other);
    ExpectViews(target, "6.5", 6.5f, 6);
    EXPECT_EQ(target.flags, TES_VAR_CREATED);
    // A static name is taken over by pointer, while an owned one is not taken at all and the
    // target keeps its own. Text is taken either way, shared when static and copied when owned.
    EXPECT_EQ(target.name == other.name, c.staticName);
    EXPECT_STREQ(target.name, c.staticName ? "other" : "target");
    EXPECT_EQ(target.string == other.string, c.staticText);
    // Both destructors then run; a shared owned pointer would be freed twice.
  }
}

TEST(Variable, AssignFromAnotherWhoseViewsDisagree) {
  Variable other("o", "5", 0, false);
  other.floatValue = 9.0f;  // as the variable system may leave it
  Variable target("t", 0, 0, false);
  target.Assign(other);
  // Assign copies each view as it stands. Deriving the float from the text again would give 5
  // here, not 9.
  ExpectViews(target, "5", 9.0f, 5);
}

TEST(Variable, AssignOntoItselfKeepsItsValue) {
  Variable v("self", "owned text", 0, false);
  // The source text is also the target's old text, so freeing it before copying would read freed
  // memory.
  v.Assign(v);
  ExpectViews(v, "owned text", 0.0f, 0);
  v.SetFloat(1.25f);
  v.Assign(v);
  ExpectViews(v, "1.250000", 1.25f, 1);
}

TEST(Variable, ReadOnlyTargetIgnoresAssignButNotSetters) {
  Variable other("other", "3", TES_VAR_CREATED, true);
  Variable target("ro", 8, TES_VAR_READONLY, false);
  // The read-only flag makes Assign leave value, name and flags alone. The setters do not look at
  // it, so code that must honour it has to test the flag before calling them.
  target.Assign(other);
  ExpectViews(target, "8", 8.0f, 8);
  EXPECT_EQ(target.flags, TES_VAR_READONLY);
  EXPECT_STREQ(target.name, "ro");
  target.SetString("4", false);
  ExpectViews(target, "4", 4.0f, 4);
  target.SetFloat(0.5f);
  ExpectViews(target, "0.500000", 0.5f, 0);
}

// Text is written and read with a dot whatever locale the process was switched to.
TEST(Variable, TextIgnoresTheProcessLocale) {
  std::string dir = testing::TempDir() + "tes_locale";
  // A locale with a decimal comma is built in the temporary directory, so the test does not depend
  // on those installed; if that fails, it is skipped.
  std::string make = "localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
  if (std::system(("mkdir -p " + dir).c_str()) != 0 || std::system(make.c_str()) != 0) {
    GTEST_SKIP() << "no localedef";
  }
  // The path has to be set before setlocale, which searches it for the new locale.
  setenv("LOCPATH", dir.c_str(), 1);
  if (setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no comma locale";

  Variable v("v", 0, 0, false);
  v.SetFloat(1.3375f);
  // The text is copied out because the next SetString replaces it.
  std::string text = v.string;
  v.SetString("2.5", false);
  float parsed = v.floatValue;
  // The results are checked only after the C locale is back, so a failed check does not leave the
  // comma locale active for later tests. Under that locale plain C formatting would give
  // "1,337500", and parsing "2.5" would stop at 2.
  setlocale(LC_ALL, "C");
  EXPECT_EQ(text, "1.337500");
  EXPECT_EQ(parsed, 2.5f);
}

}  // namespace
