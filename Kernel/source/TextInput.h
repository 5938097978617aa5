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

  // The character a scan code types with the given shift state; 0 for none.
  typedef int (*Translator)(int scanCode, bool shift);

  explicit TextInput(Translator translate);

  void Clear();
  void TranslateKey(uint32_t time, int scanCode, bool down);
  // A key that went up while no text was being typed.
  void ReleaseKey(int scanCode);
  // Types each held key again once it has been held for firstDelay + repeatRate
  // milliseconds, then every repeatRate milliseconds.
  void RepeatKeys(uint32_t now, int firstDelay, int repeatRate);

  KeySlot keys[KEY_COUNT];
  char text[TEXT_SIZE];  // always terminated: at most MAX_LENGTH characters
  int length;
  int cursor;

 private:
  void Edit(int scanCode);
  void Insert(char c);

  Translator translate;
};
