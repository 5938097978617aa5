/*
 * Checks how the variable system joins variables declared in code with ones created at run time
 * under the same name. Variables sit in a linked list whose newest entry is the head, and lookup
 * by name ignores case. The cases register stack objects, go through the setters and getters, and
 * then compare the list, the flags and the printed text. Printed text reaches the tests through
 * the global out pointer, which the fixture aims at a capture buffer. A system must be initialised
 * before use, and a declared variable should be unregistered before Shutdown, which otherwise
 * prints a warning for it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <strings.h>

#include <cstring>
#include <string>

#include "Common/TesIOutputDev.h"
#include "Common/Variable.h"
#include "Kernel/include/Kernel.h"
#include "Kernel/source/VarSystem.h"
#include "tests/kernel/AssertionRows.h"
#include "tests/support/CaptureOutput.h"

using testing::HasSubstr;

namespace {

class VarSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    // The capture goes in before Init, so anything printed from the start of the system's life
    // lands in it.
    out = &capture;
    system.Init();
  }
  // Runs before the fixture's members are destroyed, so the global pointer is not left aimed at a
  // dead capture.
  void TearDown() override { out = nullptr; }

  // Walks the list itself instead of asking the system, because a lookup by name could not show
  // two entries with the same name. It ignores case, as the lookup does.
  int CountNamed(const char* name) {
    int count = 0;
    for (Variable* v = system.Head(); v != nullptr; v = v->next) {
      if (strcasecmp(v->name, name) == 0) ++count;
    }
    return count;
  }

  CaptureOutput capture;
  VarSystem system;
};

struct HandOverCase {
  const char* label;
  bool createdIsHead;  // nothing registered after the created variable
};

// GoogleTest finds this by argument-dependent lookup and shows the label in place of the raw bytes
// of the struct.
void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.label; }

class VarSystemHandOver : public VarSystemTest, public testing::WithParamInterface<HandOverCase> {};

// A value stored under a name before its variable is declared wins over the declared default: 400
// replaces 270 in the text, the integer and the float. The created entry leaves the list and the
// declared one becomes the head. Removal is tried with the created entry at the head and, with
// sv_later in front of it, in the middle.
TEST_P(VarSystemHandOver, ValueSetBeforeRegistrationReachesTheDeclaredVariable) {
  Variable earlier("sv_earlier", 1, 0, true);
  Variable later("sv_later", 2, 0, true);
  system.Register(&earlier);
  system.CreateString("g_jumpspeed", "400", 0);
  if (!GetParam().createdIsHead) system.Register(&later);

  Variable jumpSpeed("g_jumpspeed", 270, 0, true);
  system.Register(&jumpSpeed);

  EXPECT_STREQ(jumpSpeed.string, "400");
  EXPECT_EQ(jumpSpeed.intValue, 400);
  EXPECT_FLOAT_EQ(jumpSpeed.floatValue, 400.0f);
  EXPECT_EQ(jumpSpeed.flags & TES_VAR_CREATED, 0);
  EXPECT_EQ(system.Head(), &jumpSpeed);
  EXPECT_EQ(CountNamed("g_jumpspeed"), 1);
  // sv_earlier sits behind the removed entry, so finding it shows that the list was joined up
  // again.
  EXPECT_EQ(system.GetInt("sv_earlier"), 1);

  system.Unregister(&jumpSpeed);
  system.Unregister(&earlier);
  // In the CreatedAtHead case sv_later was never registered; the call then relies on Unregister
  // ignoring a variable that is not in the list.
  system.Unregister(&later);
  system.Shutdown();
}

INSTANTIATE_TEST_SUITE_P(Positions, VarSystemHandOver,
                         testing::Values(HandOverCase{"CreatedAtHead", true},
                                         HandOverCase{"CreatedInside", false}),
                         [](const testing::TestParamInfo<HandOverCase>& info) {
                           // The label becomes part of the test's name, so it may hold only
                           // letters, digits and underscores and must differ between cases.
                           return std::string(info.param.label);
                         });

// The exception to the hand-over: a read-only variable keeps its declared 7 and the created 0 is
// dropped. The flags are compared whole, so a created mark carried over would fail too.
TEST_F(VarSystemTest, ReadOnlyVariableKeepsItsValueOverACreatedOne) {
  system.CreateInt("sys_instance", 0, 0);
  Variable instance("sys_instance", 7, TES_VAR_READONLY, true);
  system.Register(&instance);

  EXPECT_EQ(instance.intValue, 7);
  EXPECT_EQ(instance.flags, TES_VAR_READONLY);
  EXPECT_EQ(CountNamed("sys_instance"), 1);
  // Shutdown must leave the declared variable alone (a stack object: freeing it would crash).
  system.Shutdown();
  EXPECT_THAT(capture.text, HasSubstr("*** Warning: variable sys_instance not unregistered\n"));
}

// The names differ only in case and still count as the same one. The second object stays out of
// the list, so it needs no Unregister.
TEST_F(VarSystemTest, SecondDeclarationOfANameIsRefused) {
  Variable first("r_fullbright", 1, 0, true);
  Variable second("R_FULLBRIGHT", 2, 0, true);
  system.Register(&first);
  system.Register(&second);

  EXPECT_THAT(capture.text, HasSubstr("*** R_FULLBRIGHT is already registered.\n"));
  EXPECT_EQ(system.Head(), &first);
  EXPECT_EQ(system.GetInt("r_fullbright"), 1);
  system.Unregister(&first);
  system.Shutdown();
}

TEST_F(VarSystemTest, LookupIgnoresCaseAndUnknownNamesReadAsEmpty) {
  Variable width("v_width", 640, 0, true);
  system.Register(&width);

  EXPECT_EQ(system.GetInt("V_WIDTH"), 640);
  EXPECT_TRUE(system.Exists("v_Width"));
  EXPECT_STREQ(system.GetString("nobody"), "");
  EXPECT_EQ(system.GetInt("nobody"), 0);
  EXPECT_EQ(system.GetFloat("nobody"), 0.0f);
  EXPECT_FALSE(system.Exists("nobody"));
  // Setting an unknown name reports failure and must not create the variable, which the Exists
  // call after it confirms.
  EXPECT_FALSE(system.SetInt("nobody", 1, 0));
  EXPECT_FALSE(system.Exists("nobody"));
  system.Unregister(&width);
  system.Shutdown();
}

TEST_F(VarSystemTest, SettersChangeRegisteredVariablesWhateverTheirFlags) {
  Variable gamma("v_gamma", 1.0f, TES_VAR_READONLY, true);
  system.Register(&gamma);

  struct Row {
    const char* label;
    void (*apply)(VarSystem&);
    const char* text;
  } rows[] = {
      {"SetInt", [](VarSystem& s) { EXPECT_TRUE(s.SetInt("v_gamma", 3, 0)); }, "3"},
      {"SetFloat", [](VarSystem& s) { EXPECT_TRUE(s.SetFloat("v_gamma", 2.5f, 0)); }, "2.500000"},
      {"SetString", [](VarSystem& s) { EXPECT_TRUE(s.SetString("v_gamma", "1.25", 0)); }, "1.25"},
      // A registered name is only set: the flags given are not taken.
      {"CreateInt", [](VarSystem& s) { s.CreateInt("v_gamma", 9, TES_VAR_OPTION); }, "9"},
  };
  for (const Row& row : rows) {
    row.apply(system);
    EXPECT_STREQ(system.GetString("v_gamma"), row.text) << row.label;
    EXPECT_EQ(gamma.flags, TES_VAR_READONLY) << row.label;
  }
  EXPECT_EQ(CountNamed("v_gamma"), 1);
  system.Unregister(&gamma);
  system.Shutdown();
}

TEST_F(VarSystemTest, CreatedVariablesCopyTheCallersText) {
  char name[] = "cl_name";
  char value[] = "player";
  system.CreateString(name, value, 0);
  // Overwrites the caller's buffers but keeps their terminators. A system that had kept the
  // pointers would now know the variable as xxxxxxx.
  memset(name, 'x', sizeof(name) - 1);
  memset(value, 'y', sizeof(value) - 1);
  EXPECT_STREQ(system.GetString("cl_name"), "player");
  system.Shutdown();
}

// Both objects have the same name, so this shows that Unregister goes by the object's address and
// not by its name.
TEST_F(VarSystemTest, UnregisterOfAnUnknownVariableDoesNothing) {
  Variable listed("a", 1, 0, true);
  Variable stranger("a", 2, 0, true);
  system.Register(&listed);
  system.Unregister(&stranger);
  EXPECT_EQ(system.Head(), &listed);
  EXPECT_EQ(listed.next, nullptr);
  system.Unregister(&listed);
  system.Shutdown();
}

TEST_F(VarSystemTest, ValueOfAnUnregisteredVariableReachesItsNextRegistration) {
  // The first life of a library's variable: its name and text in memory that goes away.
  Variable* first = new Variable("g_gravity", 800, TES_VAR_OPTION, false);
  system.Register(first);
  system.SetInt("g_gravity", 600, 0);
  system.Unregister(first);
  delete first;

  // The object is already deleted here, so the value has to come from storage that the system
  // owns.
  EXPECT_EQ(system.GetInt("g_gravity"), 600);
  EXPECT_STREQ(system.GetString("g_gravity"), "600");

  Variable second("g_gravity", 800, TES_VAR_OPTION, true);
  system.Register(&second);
  // The 600 set during the first life beats the declared 800, and the exact flag check shows that
  // no created mark remains.
  EXPECT_EQ(second.intValue, 600);
  EXPECT_EQ(second.flags, TES_VAR_OPTION);
  EXPECT_EQ(CountNamed("g_gravity"), 1);
  system.Unregister(&second);
  system.Shutdown();
}

TEST_F(VarSystemTest, ListPrintsOnlyTheCount) {
  Variable a("a", 1, 0, true);
  system.Register(&a);
  system.CreateInt("b", 2, 0);
  // Drops what was printed so far, since the comparison below is with the whole text.
  capture.text.clear();
  system.List();
  EXPECT_EQ(capture.text, "--- 2 varibles:\n");
  system.Unregister(&a);
  system.Shutdown();
}

TEST_F(VarSystemTest, ShutdownFreesCreatedVariablesAndWarnsOfTheOthers) {
  // Created and declared variables interleaved, so that every deletion is followed by a step.
  Variable a("decl_a", 1, 0, true);
  Variable b("decl_b", 2, 0, true);
  system.CreateInt("made_1", 1, 0);
  system.Register(&a);
  system.CreateInt("made_2", 2, 0);
  system.CreateInt("made_3", 3, 0);
  system.Register(&b);
  system.CreateInt("made_4", 4, 0);
  capture.text.clear();
  system.Shutdown();

  // New entries go in at the head, so the list runs made_4, decl_b, made_3, made_2, decl_a,
  // made_1. That is why decl_b is reported before decl_a, and it also puts created entries at both
  // ends and two side by side.
  EXPECT_EQ(capture.text,
            "--- Shuting down variable system.\n"
            "*** Warning: variable decl_b not unregistered\n"
            "*** Warning: variable decl_a not unregistered\n");
}

// Does without the fixture, whose SetUp would already have called Init. Each row makes its own
// system and breaks one rule: use before Init must trip init==true, and a second Init must trip
// init==false.
TEST(VarSystemDeath, LifecycleIsAsserted) {
  const AssertionRow rows[] = {
      {"GetIntBeforeInit", [] { VarSystem s; s.GetInt("a"); }, "init==true"},
      {"RegisterBeforeInit",
       [] {
         VarSystem s;
         Variable v("a", 1, 0, true);
         s.Register(&v);
       },
       "init==true"},
      {"InitTwice",
       [] {
         VarSystem s;
         s.Init();
         s.Init();
       },
       "init==false"},
  };
  ExpectAssertionRows(rows, "Kernel/source/VarSystem.cpp");
}

}  // namespace
