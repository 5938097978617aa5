#pragma once

#include <cstdint>

// One message of the window system, as the program's window procedures see it.
enum PlatformMessageKind {
  MESSAGE_OTHER,       // nothing the program acts on beyond default processing
  MESSAGE_QUIT,        // the program is asked to end
  MESSAGE_CLOSE,       // the user asks to close the window
  MESSAGE_ACTIVATE,    // the window took the keyboard focus
  MESSAGE_DEACTIVATE,  // the window lost the keyboard focus
  MESSAGE_KEY_DOWN,
  MESSAGE_KEY_UP,
  MESSAGE_BUTTON_DOWN,  // a mouse button
  MESSAGE_BUTTON_UP,
};

struct PlatformMessage {
  PlatformMessageKind kind = MESSAGE_OTHER;
  uint32_t window = 0;  // the window it is for; 0 for none
  int virtualKey = 0;   // keys and buttons: the virtual-key code, 0 when there is none
  int scanCode = 0;     // keys: the keyboard scan code, 0 when there is none
};
