#pragma once

#include <cstdint>

#include "Common/TesIModule.h"

// One keyboard, mouse button, wheel or mouse motion event, handed to the game during Update.
// Valid only during the call that receives it. Layout shared by every deliverable.
struct InputEvent {
  int type;       // TES_INPUT_KEYDOWN, TES_INPUT_KEYUP or TES_INPUT_MOUSEMOVE
  uint32_t time;  // device time stamp in milliseconds for keys and buttons; 0 otherwise
  float dx;       // motion along x, mouse motion only
  int key;        // key code, keys and buttons only
  float dy;       // motion along y, mouse motion only
};
static_assert(sizeof(InputEvent) == 20, "InputEvent crosses deliverables: 20 bytes");

enum InputEventType {
  TES_INPUT_KEYDOWN = 2,
  TES_INPUT_KEYUP = 3,
  TES_INPUT_MOUSEMOVE = 4,
};

// Key codes: 0 to 255 are keyboard scan codes (set 1 make codes, extended keys + 0x80);
// the mouse follows.
enum InputKeyCode {
  TES_KEY_ESCAPE = 1,
  TES_KEY_BACKSPACE = 14,
  TES_KEY_TAB = 15,
  TES_KEY_ENTER = 28,
  TES_KEY_LCONTROL = 29,
  TES_KEY_LSHIFT = 42,
  TES_KEY_RSHIFT = 54,
  TES_KEY_SPACE = 57,
  TES_KEY_F1 = 59,
  TES_KEY_F2 = 60,
  TES_KEY_F3 = 61,
  TES_KEY_F12 = 88,
  TES_KEY_RCONTROL = 157,
  TES_KEY_HOME = 199,
  TES_KEY_UP = 200,
  TES_KEY_LEFT = 203,
  TES_KEY_RIGHT = 205,
  TES_KEY_END = 207,
  TES_KEY_DOWN = 208,
  TES_KEY_DELETE = 211,

  TES_KEY_MOUSE_X = 256,
  TES_KEY_MOUSE_Y = 257,
  TES_KEY_WHEEL = 258,
  TES_KEY_MOUSE1 = 259,
  TES_KEY_MOUSE2 = 260,
  TES_KEY_MOUSE3 = 261,
  TES_KEY_MOUSE4 = 262,
  TES_KEY_WHEEL_UP = 263,
  TES_KEY_WHEEL_DOWN = 264,
  TES_KEY_LAST = 264,
};

// Where the input module sends the events of each Update: the game, while there is one.
class InputEventReceiver {
 public:
  virtual void OnInputEvent(InputEvent* event) = 0;

 protected:
  ~InputEventReceiver() = default;
};

// The keyboard and mouse module. Update reads the devices once per frame and sends their
// events to the game; the other operations answer from what the last Update read. Slot order
// is shared by every deliverable.
class TesIInput : public TesIModule {
 public:
  int GetType() override { return TES_MODULE_INPUT; }
  int GetVersion() override = 0;
  virtual bool Init() = 0;
  virtual bool Shutdown() = 0;
  virtual bool Poll() = 0;
  virtual void Update() = 0;
  // Follows the application's activation: takes or gives up the devices.
  virtual void Activate(bool active) = 0;
  // Holds the mouse for the game (or lets it go).
  virtual void CaptureMouse(bool hold) = 0;
  // State of a key, a mouse button or a mouse axis by key code.
  virtual int GetKey(int code) = 0;
  // The name lies in one buffer that the next call overwrites.
  virtual const char* KeyName(int code) = 0;
  virtual int KeyCode(const char* name) = 0;
  // The one-line text edited by the keys typed while text mode is on.
  virtual const char* GetText() = 0;
  virtual int GetTextCursor() = 0;
  virtual void SetTextMode(bool on) = 0;
  virtual void ClearText() = 0;

 protected:
  ~TesIInput() = default;
};
