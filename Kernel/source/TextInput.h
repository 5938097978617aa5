#pragma once

#include <cstdint>

// The one-line text that the input module edits from the keys typed in text mode: cursor
// keys, Home, End, Delete and Backspace edit it, other keys insert the character they type.
class TextInput {
 public:
  enum { KEY_COUNT = 256, TEXT_SIZE = 2048, MAX_LENGTH = TEXT_SIZE - 1 };

  struct KeySlot {
    bool down;
    uint32_t time;  // milliseconds: when it went down, then when it last repeated
  };

  // The character a scan code types with the given modifier and lock keys; below 32 or 0
  // when it types no character that the line takes.
  typedef int (*Translator)(int scanCode, int modifiers);

  explicit TextInput(Translator translate);

  void Clear();
  // modifiers: the modifier and lock keys in effect when the key went down, for the translator.
  void TranslateKey(uint32_t time, int scanCode, bool down, int modifiers);
  // A key that went up while no text was being typed.
  void ReleaseKey(int scanCode);
  // Types each held key again once it has been held for firstDelay + repeatRate
  // milliseconds, then every repeatRate milliseconds, with the modifier and lock keys of now.
  void RepeatKeys(uint32_t now, int firstDelay, int repeatRate, int modifiers);

  KeySlot keys[KEY_COUNT];
  char text[TEXT_SIZE];  // always terminated: at most MAX_LENGTH characters
  int length;
  int cursor;

 private:
  void Edit(int scanCode, int modifiers);
  void Insert(char c);

  Translator translate;
};
