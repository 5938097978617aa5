/*
 * Edits a line of text from key presses and releases. TranslateKey notes the key's state and hands
 * a press to Edit, which moves the cursor, deletes, or passes the translated character to Insert;
 * RepeatKeys sends held keys down the same path. Throughout, 0 <= cursor <= length <= MAX_LENGTH,
 * and text[length] is the terminator.
 */
#include "Kernel/source/TextInput.h"

#include <cstring>

namespace {

enum {
  SCAN_BACKSPACE = 14,
  SCAN_GRAVE = 41,
  SCAN_HOME = 199,
  SCAN_LEFT = 203,
  SCAN_RIGHT = 205,
  SCAN_END = 207,
  SCAN_DELETE = 211,
};

}  // namespace

TextInput::TextInput(Translator translate) : translate(translate) { Clear(); }

void TextInput::Clear() {
  memset(keys, 0, sizeof(keys));
  memset(text, 0, sizeof(text));
  length = 0;
  cursor = 0;
}

void TextInput::ReleaseKey(int scanCode) {
  if (scanCode >= 0 && scanCode < KEY_COUNT) keys[scanCode].down = false;
}

void TextInput::TranslateKey(uint32_t time, int scanCode, bool down, int modifiers) {
  if (scanCode < 0 || scanCode >= KEY_COUNT) return;
  keys[scanCode].down = down;
  if (!down) return;
  keys[scanCode].time = time;
  Edit(scanCode, modifiers);
}

void TextInput::Edit(int scanCode, int modifiers) {
  switch (scanCode) {
    case SCAN_RIGHT:
      if (cursor < length) ++cursor;
      return;
    case SCAN_LEFT:
      if (cursor > 0) --cursor;
      return;
    case SCAN_DELETE:
      if (cursor < length) {
        // The count takes in the terminator: in "abc" with the cursor at 1, two bytes move, 'c'
        // and the zero, leaving "ac".
        memmove(text + cursor, text + cursor + 1, length - cursor);
        --length;
      }
      return;
    case SCAN_BACKSPACE:
      if (cursor > 0) {
        memmove(text + cursor - 1, text + cursor, length - cursor + 1);
        --length;
        --cursor;
      }
      return;
    case SCAN_HOME:
      cursor = 0;
      return;
    case SCAN_END:
      cursor = length;
      return;
    case SCAN_GRAVE:
      return;
    default:
      break;
  }
  int c = translate != nullptr ? translate(scanCode, modifiers) : 0;
  if (c >= 32 && c <= 127) Insert(static_cast<char>(c));
}

void TextInput::Insert(char c) {
  if (length >= MAX_LENGTH) return;
  memmove(text + cursor + 1, text + cursor, length - cursor + 1);
  text[cursor] = c;
  ++length;
  ++cursor;
}

void TextInput::RepeatKeys(uint32_t now, int firstDelay, int repeatRate, int modifiers) {
  for (int code = 0; code < KEY_COUNT; ++code) {
    KeySlot& slot = keys[code];
    if (!slot.down) continue;
    // Signed and wide: a key held for less than the first delay must not wrap into a repeat.
    int64_t held = static_cast<int32_t>(now - slot.time);
    // With a delay of 200 and a rate of 50, the first repeat comes at 251 ms. The slot's time then
    // advances by 50, not to now, so a late call loses no time; it still types one repeat per key.
    if (held - firstDelay > repeatRate) {
      TranslateKey(slot.time + static_cast<uint32_t>(repeatRate), code, true, modifiers);
    }
  }
}
