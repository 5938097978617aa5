// The text line: editing keys, insertion, its bound and terminator, and key repeat timing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Kernel/source/TextInput.h"
#include "Platform/Keyboard.h"

namespace {

// Drives a TextInput directly with scan codes and chosen times, so the tests need no window,
// device or clock. TranslateKey takes presses and releases, and RepeatKeys, given the current
// time, types again for a held key that is due. Both change the same text, cursor and length,
// which the tests read directly. Characters come from the small Letters translator, so the results
// do not depend on a keyboard layout.
enum { A = 30, B = 48, C = 46, BACKSPACE = 14, DEL = 211, HOME = 199, END = 207,
       LEFT = 203, RIGHT = 205, GRAVE = 41, ENTER = 28 };

// Stands in for the real translation and returns 0 for keys that type nothing. With Shift, B gives
// 'b' - 'a' + 'A' = 'B'. Enter gives a carriage return, which the line must refuse to insert.
int Letters(int scan, int modifiers) {
  char c = scan == A ? 'a' : scan == B ? 'b' : scan == C ? 'c' : 0;
  if (scan == ENTER) return '\r';
  return c != 0 && (modifiers & KEYMOD_SHIFT) ? c - 'a' + 'A' : c;
}

class TextInputTest : public ::testing::Test {
 protected:
  // Releases the key at the time of its press, so a tapped key is never left held to repeat.
  void Tap(int scan, int modifiers = 0) {
    text.TranslateKey(time, scan, true, modifiers);
    text.TranslateKey(time, scan, false, modifiers);
    time += 10;
  }
  void Type(const char* keys) {
    // Any character other than a or b is typed as c.
    for (const char* k = keys; *k; ++k) Tap(*k == 'a' ? A : *k == 'b' ? B : C);
  }

  TextInput text{Letters};
  uint32_t time = 1000;
};

TEST_F(TextInputTest, DeleteAndBackspaceEditAroundTheCursor) {
  Type("abc");
  Tap(HOME);
  Tap(RIGHT);
  // The cursor is at 1, so Delete removes the b after it and stays, while the Backspace below
  // removes the a before it and moves to 0.
  Tap(DEL);
  EXPECT_STREQ(text.text, "ac");
  EXPECT_EQ(text.cursor, 1);
  Tap(BACKSPACE);
  EXPECT_STREQ(text.text, "c");
  EXPECT_EQ(text.cursor, 0);
  EXPECT_EQ(text.length, 1);
}

TEST_F(TextInputTest, CursorKeysStayWithinTheLine) {
  struct Case {
    int key;
    int cursorAfter;
  };
  Type("abc");  // cursor 3
  // The cases share one line, so each starts where the last left the cursor. Backspace at the
  // start and Delete at the end change nothing.
  const Case cases[] = {{RIGHT, 3}, {LEFT, 2}, {HOME, 0}, {LEFT, 0}, {BACKSPACE, 0},
                        {END, 3},   {DEL, 3},  {GRAVE, 3}, {ENTER, 3}};
  for (const Case& c : cases) {
    Tap(c.key);
    EXPECT_EQ(text.cursor, c.cursorAfter) << c.key;
    EXPECT_STREQ(text.text, "abc") << c.key;
  }
}

TEST_F(TextInputTest, InsertsAtTheCursorWithTheKeysModifiers) {
  Type("ac");
  Tap(LEFT);
  Tap(B, KEYMOD_SHIFT);
  // The cursor moves past each insertion: "ac" with cursor 1 becomes "aBc" with 2, then "aBbc"
  // with 3.
  Tap(B);
  EXPECT_STREQ(text.text, "aBbc");
  EXPECT_EQ(text.cursor, 3);
}

// The line keeps its terminator when it is full, and a full line can still be edited.
TEST_F(TextInputTest, FullLineStaysTerminatedAndEditable) {
  // Types 50 more characters than the array has room for; the surplus must be dropped.
  for (int i = 0; i < TextInput::TEXT_SIZE + 50; ++i) Tap(A);
  EXPECT_EQ(text.length, TextInput::MAX_LENGTH);
  EXPECT_EQ(text.text[TextInput::TEXT_SIZE - 1], '\0');
  EXPECT_EQ(strlen(text.text), static_cast<size_t>(TextInput::MAX_LENGTH));
  Tap(LEFT);
  EXPECT_EQ(text.cursor, TextInput::MAX_LENGTH - 1);
  Tap(BACKSPACE);
  EXPECT_EQ(text.length, TextInput::MAX_LENGTH - 1);
  Tap(B);
  EXPECT_EQ(text.length, TextInput::MAX_LENGTH);
  // Backspace from MAX_LENGTH - 1 moved the cursor to MAX_LENGTH - 2, so the b lands there, ahead
  // of the last a.
  EXPECT_EQ(text.text[TextInput::MAX_LENGTH - 2], 'b');
  EXPECT_EQ(text.text[TextInput::TEXT_SIZE - 1], '\0');
}

TEST_F(TextInputTest, HeldKeyRepeatsAfterTheFirstDelayThenAtTheRate) {
  text.TranslateKey(1000, A, true, 0);
  struct Step {
    uint32_t now;
    size_t length;
  };
  // The first repeat comes only after more than 200 + 50 ms: nothing at 1250, one at 1251. Later
  // ones follow 50 ms apart, and the long gap before 9000 adds just one, not a backlog.
  const Step steps[] = {{1100, 1}, {1250, 1}, {1251, 2}, {1251, 2}, {1300, 2},
                        {1301, 3}, {1351, 4}, {9000, 5}};
  for (const Step& step : steps) {
    text.RepeatKeys(step.now, 200, 50, 0);
    EXPECT_EQ(strlen(text.text), step.length) << step.now;
  }
  text.TranslateKey(9000, A, false, 0);
  text.RepeatKeys(20000, 200, 50, 0);
  EXPECT_EQ(strlen(text.text), 5u);
}

// Times near the tick count's wrap, and a key stamped a little after "now", never repeat early.
TEST_F(TextInputTest, RepeatDoesNotFireEarlyAroundTheWrap) {
  // Across the wrap only 32 ms have passed, and in the second pair now is 10 ms before the press.
  // Unsigned subtraction alone would make that second difference huge and repeat at once.
  const uint32_t downAt[] = {0xFFFFFFF0u, 5000};
  const uint32_t now[] = {0x00000010u, 4990};
  for (int i = 0; i < 2; ++i) {
    text.Clear();
    text.TranslateKey(downAt[i], A, true, 0);
    text.RepeatKeys(now[i], 200, 50, 0);
    EXPECT_STREQ(text.text, "a") << i;
  }
  text.Clear();
  text.TranslateKey(0xFFFFFFF0u, A, true, 0);
  // The sum wraps to 235, but 251 ms have passed, so the first repeat is due.
  text.RepeatKeys(0xFFFFFFF0u + 251u, 200, 50, 0);
  EXPECT_STREQ(text.text, "aa");
}

TEST_F(TextInputTest, ReleasedKeyStopsRepeating) {
  text.TranslateKey(1000, A, true, 0);
  text.ReleaseKey(A);
  // Without the release, 5000 would be well past the first repeat at 1251.
  text.RepeatKeys(5000, 200, 50, 0);
  EXPECT_STREQ(text.text, "a");
}

// A repeat types with the modifier keys of its own time, not those of the first press.
TEST_F(TextInputTest, RepeatTypesWithTheModifiersOfNow) {
  text.TranslateKey(1000, A, true, 0);
  // Shift is down only for this repeat, so it types A and the one 50 ms later types a again.
  text.RepeatKeys(1251, 200, 50, KEYMOD_SHIFT);
  text.RepeatKeys(1301, 200, 50, 0);
  EXPECT_STREQ(text.text, "aAa");
}

}  // namespace
