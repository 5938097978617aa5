#pragma once

#include <cstdint>

#include "Platform/PlatformMessage.h"

// The window system's own view of the keyboard and mouse, as the input module uses it when
// it runs without buffered devices: the asynchronous key state (virtual-key codes, kept from
// the key and button messages that reach the windows' default processing), the cursor, the
// millisecond tick count and the translation of a scan code to a character.

enum VirtualKey {
  VK_LBUTTON = 0x01,
  VK_RBUTTON = 0x02,
  VK_MBUTTON = 0x04,
  VK_XBUTTON1 = 0x05,
};

// Bit 15 while the key is down; bit 0 when it went down since the previous query of it.
int16_t GetAsyncKeyState(int virtualKey);

// Every key up, for the calling program's view (the thread's keyboard state).
void SetKeyboardAllUp();

// Default processing of a key or mouse button message: updates the asynchronous state.
void KeyStateMessage(const PlatformMessage& message);

// Milliseconds since the window system started; the clock of the devices' time stamps.
uint32_t GetTickCount();

// The character a scan code types with the current keyboard layout, shift state and caps
// lock; 0 when it types none.
int TranslateScanCode(int scanCode, bool shift);

// The cursor in screen coordinates.
bool GetCursorPos(int* x, int* y);
void SetCursorPos(int x, int y);
