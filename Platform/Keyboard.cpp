/*
 * Keeps a table of which keys and mouse buttons are down, fed by platform messages and polled by
 * virtual key code, and works out the character a scan code types. These are separate paths: the
 * table takes no part in translation, which depends on the scan code, the modifiers passed in and
 * SDL's current layout. The table has no lock, so messages and polls must come from one thread or
 * be serialised by the caller.
 */
#include "Platform/Keyboard.h"

#include <SDL.h>

#include <cstring>

#include "Platform/SdlKeyCodes.h"

namespace {

enum { VK_COUNT = 256 };

struct KeyState {
  bool down[VK_COUNT];
  bool pressed[VK_COUNT];  // went down since the last query
};
KeyState keyState;

struct VkPair {
  SDL_Scancode sdl;
  uint8_t vk;
};

// Keys outside the letter, digit and function key runs that VirtualKeyFromSdl computes. Left and
// right Shift, Control and Alt share one code each, as do the two Enter keys.
const VkPair kVkPairs[] = {
    {SDL_SCANCODE_BACKSPACE, 8},    {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_RETURN, 13},      {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_LSHIFT, 16},      {SDL_SCANCODE_RSHIFT, 16},
    {SDL_SCANCODE_LCTRL, 17},       {SDL_SCANCODE_RCTRL, 17},
    {SDL_SCANCODE_LALT, 18},        {SDL_SCANCODE_RALT, 18},
    {SDL_SCANCODE_PAUSE, 19},       {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_ESCAPE, 27},      {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_PAGEUP, 33},      {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_END, 35},         {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_LEFT, 37},        {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_RIGHT, 39},       {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_PRINTSCREEN, 44}, {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_DELETE, 46},      {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},        {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_KP_0, 96},        {SDL_SCANCODE_KP_1, 97},
    {SDL_SCANCODE_KP_2, 98},        {SDL_SCANCODE_KP_3, 99},
    {SDL_SCANCODE_KP_4, 100},       {SDL_SCANCODE_KP_5, 101},
    {SDL_SCANCODE_KP_6, 102},       {SDL_SCANCODE_KP_7, 103},
    {SDL_SCANCODE_KP_8, 104},       {SDL_SCANCODE_KP_9, 105},
    {SDL_SCANCODE_KP_MULTIPLY, 106}, {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_MINUS, 109},   {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DIVIDE, 111},  {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_SCROLLLOCK, 145}, {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_EQUALS, 187},     {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_MINUS, 189},      {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},      {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_LEFTBRACKET, 219}, {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_RIGHTBRACKET, 221}, {SDL_SCANCODE_APOSTROPHE, 222},
};

void SetKey(int vk, bool down) {
  if (vk <= 0 || vk >= VK_COUNT) return;
  // Only the change from up to down counts as a press, so repeated downs of a held key add none.
  if (down && !keyState.down[vk]) keyState.pressed[vk] = true;
  keyState.down[vk] = down;
}

// Shifted symbols of the US layout, for the keys whose character is not a letter.
char Shifted(char c) {
  static const char kPlain[] = "1234567890-=[]\\;',./`";
  static const char kShift[] = "!@#$%^&*()_+{}|:\"<>?~";
  // strchr also finds the closing zero of the string, hence the test of c. The two strings run in
  // parallel: 2 is at index 1, where kShift has @.
  const char* at = strchr(kPlain, c);
  return at != nullptr && c != '\0' ? kShift[at - kPlain] : c;
}

struct KeypadKey {
  SDL_Scancode sdl;
  char character;
  bool numLock;  // types its character only while Num Lock is on (and Shift is up)
};

const KeypadKey kKeypad[] = {
    {SDL_SCANCODE_KP_0, '0', true},        {SDL_SCANCODE_KP_1, '1', true},
    {SDL_SCANCODE_KP_2, '2', true},        {SDL_SCANCODE_KP_3, '3', true},
    {SDL_SCANCODE_KP_4, '4', true},        {SDL_SCANCODE_KP_5, '5', true},
    {SDL_SCANCODE_KP_6, '6', true},        {SDL_SCANCODE_KP_7, '7', true},
    {SDL_SCANCODE_KP_8, '8', true},        {SDL_SCANCODE_KP_9, '9', true},
    {SDL_SCANCODE_KP_PERIOD, '.', true},   {SDL_SCANCODE_KP_MULTIPLY, '*', false},
    {SDL_SCANCODE_KP_MINUS, '-', false},   {SDL_SCANCODE_KP_PLUS, '+', false},
    {SDL_SCANCODE_KP_DIVIDE, '/', false},
};

const KeypadKey* FindKeypadKey(SDL_Scancode sdl) {
  for (const KeypadKey& key : kKeypad) {
    if (key.sdl == sdl) return &key;
  }
  return nullptr;
}

// The character of a key off the keypad: the layout's, with Shift and Caps Lock.
int LayoutCharacter(SDL_Scancode sdl, int modifiers) {
  SDL_Keycode key = SDL_GetKeyFromScancode(sdl);
  // SDL gives keys without a character codes far above 127, so arrows and function keys end here,
  // while Escape passes as 27.
  if (key <= 0 || key > 127) return 0;
  char c = static_cast<char>(key);
  bool shift = (modifiers & KEYMOD_SHIFT) != 0;
  if (c >= 'a' && c <= 'z') {
    bool caps = (modifiers & KEYMOD_CAPS_LOCK) != 0;
    // Shift and Caps Lock cancel each other: a with both on stays a.
    return shift != caps ? c - 'a' + 'A' : c;
  }
  return shift ? Shifted(c) : c;
}

// With Control held a letter or one of @ [ \ ] ^ _ types its control code, the space bar a
// space, and every other key nothing.
int WithControl(int c) {
  if (c == ' ') return c;
  if (c >= 'a' && c <= 'z') return c - 'a' + 1;
  // [ is 91 and @ is 64, so Control with [ gives 27, the Escape code.
  if (c >= '@' && c <= '_') return c - '@';
  return 0;
}

}  // namespace

int16_t GetAsyncKeyState(int virtualKey) {
  if (virtualKey <= 0 || virtualKey >= VK_COUNT) return 0;
  // The high bit means down now and bit 0 pressed since the last call, which this call clears. A
  // key tapped between two polls gives 1, then 0.
  int value = keyState.down[virtualKey] ? 0x8000 : 0;
  if (keyState.pressed[virtualKey]) value |= 1;
  keyState.pressed[virtualKey] = false;
  return static_cast<int16_t>(value);
}

// Forgets unread presses too, so a key pressed before the reset is not reported after it.
void SetKeyboardAllUp() { memset(&keyState, 0, sizeof(keyState)); }

void KeyStateMessage(const PlatformMessage& message) {
  switch (message.kind) {
    case MESSAGE_KEY_DOWN:
    case MESSAGE_BUTTON_DOWN: SetKey(message.virtualKey, true); break;
    case MESSAGE_KEY_UP:
    case MESSAGE_BUTTON_UP: SetKey(message.virtualKey, false); break;
    default: break;
  }
}

int VirtualKeyFromSdl(int sdlScancode) {
  if (sdlScancode >= SDL_SCANCODE_A && sdlScancode <= SDL_SCANCODE_Z) {
    return 'A' + (sdlScancode - SDL_SCANCODE_A);
  }
  // SDL puts 0 after 9, while the character codes put it before 1, so it is handled apart.
  if (sdlScancode >= SDL_SCANCODE_1 && sdlScancode <= SDL_SCANCODE_9) {
    return '1' + (sdlScancode - SDL_SCANCODE_1);
  }
  if (sdlScancode == SDL_SCANCODE_0) return '0';
  if (sdlScancode >= SDL_SCANCODE_F1 && sdlScancode <= SDL_SCANCODE_F12) {
    return 112 + (sdlScancode - SDL_SCANCODE_F1);
  }
  // F13 does not follow F12 in SDL's numbering, so the run is split though the virtual codes go on
  // from 123 to 124.
  if (sdlScancode >= SDL_SCANCODE_F13 && sdlScancode <= SDL_SCANCODE_F15) {
    return 124 + (sdlScancode - SDL_SCANCODE_F13);
  }
  for (const VkPair& pair : kVkPairs) {
    if (pair.sdl == sdlScancode) return pair.vk;
  }
  return 0;
}

uint32_t GetTickCount() { return SDL_GetTicks(); }

int VirtualKeyFromSdlButton(int sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return VK_LBUTTON;
    case SDL_BUTTON_RIGHT: return VK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return VK_MBUTTON;
    case SDL_BUTTON_X1: return VK_XBUTTON1;
    // 0 stands for no key, and SetKey ignores it.
    default: return 0;
  }
}

int ModifiersFromSdl(int sdlModifiers) {
  int modifiers = 0;
  // The Shift, Control and Alt masks cover the left and right key, so either one sets the bit.
  if (sdlModifiers & KMOD_SHIFT) modifiers |= KEYMOD_SHIFT;
  if (sdlModifiers & KMOD_CTRL) modifiers |= KEYMOD_CONTROL;
  if (sdlModifiers & KMOD_ALT) modifiers |= KEYMOD_ALT;
  if (sdlModifiers & KMOD_CAPS) modifiers |= KEYMOD_CAPS_LOCK;
  if (sdlModifiers & KMOD_NUM) modifiers |= KEYMOD_NUM_LOCK;
  return modifiers;
}

int GetKeyboardModifiers() { return ModifiersFromSdl(SDL_GetModState()); }

int TranslateScanCode(int scanCode, int modifiers) {
  SDL_Scancode sdl = static_cast<SDL_Scancode>(SdlFromScanCode(scanCode));
  if (sdl == SDL_SCANCODE_UNKNOWN) return 0;
  int c;
  // Looked up before the layout, whose SDL codes for these keys lie above 127 and would give 0.
  if (const KeypadKey* keypad = FindKeypadKey(sdl)) {
    // The digit keys are cursor keys unless Num Lock is on, and Shift makes them cursor keys
    // again.
    bool digits = (modifiers & KEYMOD_NUM_LOCK) != 0 && (modifiers & KEYMOD_SHIFT) == 0;
    c = !keypad->numLock || digits ? keypad->character : 0;
  } else {
    c = LayoutCharacter(sdl, modifiers);
  }
  // Applied last, so that Control with c gives 3 and Control with a keypad digit gives nothing.
  return (modifiers & KEYMOD_CONTROL) != 0 ? WithControl(c) : c;
}

bool GetCursorPos(int* x, int* y) {
  SDL_GetGlobalMouseState(x, y);
  return true;
}

void SetCursorPos(int x, int y) { SDL_WarpMouseGlobal(x, y); }
