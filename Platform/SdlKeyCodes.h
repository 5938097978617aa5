#pragma once

// Between SDL's key and button numbers and the program's, for the Platform sources that
// talk to SDL; nothing outside Platform/ includes this. SDL numbers are passed as ints so
// that this header needs no SDL header.

// Scan code for an SDL scancode (0 when the key has none), and back (0 when none).
int ScanCodeFromSdl(int sdlScancode);
int SdlFromScanCode(int scanCode);

// Virtual-key code of an SDL scancode or mouse button, 0 when it has none.
int VirtualKeyFromSdl(int sdlScancode);
int VirtualKeyFromSdlButton(int sdlButton);

// KeyboardModifier bits (Platform/Keyboard.h) of an SDL modifier state.
int ModifiersFromSdl(int sdlModifiers);
