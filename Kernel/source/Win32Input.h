/*
 * Declares a TesIInput module that keeps one DirectInput keyboard and one mouse, with fixed record
 * buffers, current key and mouse states and a text buffer in the same object. The private helpers
 * divide creation, reading and updating by device, and Send is the common form for outgoing
 * events. The receiver is a plain pointer that may be null.
 */
#pragma once

#include <cstdint>

#include "Common/TesIInput.h"
#include "Common/Variable.h"
#include "Kernel/source/TextInput.h"
#include "Platform/DirectInput.h"

// The keyboard and mouse through the buffered devices of DirectInput, or, without them, the
// window system's asynchronous key state.
class Win32Input final : public TesIInput {
 public:
  // These size keyRecords and mouseRecords, so a read must not ask for more than 2048 keyboard or
  // 16 mouse records.
  enum { KEY_RECORDS = 2048, MOUSE_RECORDS = 16 };

  // The receiver is not owned, so it must stay alive while it is set here.
  explicit Win32Input(InputEventReceiver* receiver = nullptr);
  ~Win32Input();

  // Where Update sends its events from now on; null sends them nowhere.
  void SetEventReceiver(InputEventReceiver* receiver);

  int GetVersion() override { return 1; }
  bool Init() override;
  bool Shutdown() override;
  bool Poll() override;
  void Update() override;
  void Activate(bool active) override;
  void CaptureMouse(bool hold) override;
  int GetKey(int code) override;
  const char* KeyName(int code) override;
  int KeyCode(const char* name) override;
  const char* GetText() override;
  int GetTextCursor() override;
  void SetTextMode(bool on) override;
  void ClearText() override;

  // A copy would hold the same raw library and device pointers as the original.
  Win32Input(const Win32Input&) = delete;
  Win32Input& operator=(const Win32Input&) = delete;

  bool init = false;
  uint32_t window = 0;
  int instance = 0;
  void* library = nullptr;
  DirectInput* directInput = nullptr;
  DirectInputDevice* keyboard = nullptr;
  DirectInputDevice* mouse = nullptr;
  DiRecord mouseRecords[MOUSE_RECORDS] = {};
  DiMouseState mouseState = {};
  DiRecord keyRecords[KEY_RECORDS] = {};
  uint8_t keyState[DI_KEYBOARD_STATE_SIZE] = {};
  bool active = false;
  bool mouseHeld = false;
  int rawDx = 0, rawDy = 0;
  float dx = 0, dy = 0;
  float previousDx = 0, previousDy = 0;
  TextInput textInput;
  bool textMode = false;

 private:
  // The last name has a suffix because MOUSE_RECORDS is already the buffer size in this class's
  // scope.
  enum Read { KEYBOARD_STATE, KEYBOARD_RECORDS, MOUSE_STATE, MOUSE_RECORDS_READ };

  void InitDirectInput();
  bool CreateKeyboard();
  bool CreateMouse();
  int ReadOnce(Read what, uint32_t* count);
  bool ReadDevice(Read what, uint32_t* count);
  void UpdateKeyboard();
  void UpdateMouse();
  void UpdateCursor();
  void Send(int type, uint32_t time, int key, float x, float y);

  InputEventReceiver* receiver;
  // Holds at most 15 characters and the terminator.
  char keyName[16] = {};
};

extern Variable i_useDirectInput;
extern Variable i_captureMouse;
extern Variable i_mouseFilter;
extern Variable i_mouseSensitivity;
extern Variable i_repeatRate;
extern Variable i_invertMouse;
extern Variable i_firstDelay;
