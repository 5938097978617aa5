#pragma once

#include <cstdint>

#include "Platform/PlatformMessage.h"

// The window system's own view of the keyboard and mouse, as the input module uses it when
// it runs without buffered devices: the asynchronous key state (virtual-key codes, kept from
// the key and button messages that reach the windows' default processing), the cursor, the
// millisecond tick count, the modifier and lock keys, and the translation of a scan code to a
// character.

enum VirtualKey {
  VK_LBUTTON = 0x01,
  VK_RBUTTON = 0x02,
  VK_MBUTTON = 0x04,
  VK_XBUTTON1 = 0x05,
};

// The modifier and lock keys in effect, as a set of bits.
enum KeyboardModifier {
  KEYMOD_SHIFT = 1,
  KEYMOD_CONTROL = 2,
  KEYMOD_ALT = 4,
  KEYMOD_CAPS_LOCK = 8,
  KEYMOD_NUM_LOCK = 16,
};

// Bit 15 while the key is down; bit 0 when it went down since the previous query of it.
int16_t GetAsyncKeyState(int virtualKey);

// Every key up, for the calling program's view (the thread's keyboard state).
void SetKeyboardAllUp();

// Default processing of a key or mouse button message: updates the asynchronous state.
void KeyStateMessage(const PlatformMessage& message);

// Milliseconds since the window system started; the clock of the devices' time stamps.
uint32_t GetTickCount();

// The modifier and lock keys held or on now (KeyboardModifier bits).
int GetKeyboardModifiers();

// The character a scan code types with the current keyboard layout and the given modifier
// and lock keys: a control code below 32 with Control held, 0 when it types none.
int TranslateScanCode(int scanCode, int modifiers);

// The cursor in screen coordinates.
bool GetCursorPos(int* x, int* y);
void SetCursorPos(int x, int y);
