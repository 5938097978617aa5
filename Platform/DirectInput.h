#pragma once

#include <cstdint>

// Buffered keyboard and mouse devices in the form the input module was written against:
// devices are created from a DirectInput object, acquired for a window, and read as an
// immediate state plus buffered records. Keyboard codes are set-1 scan codes with extended
// keys at + 0x80; the mouse reports relative motion. The default implementation is fed by the
// SDL events of the program's windows.

// One buffered record: which key or axis (offset), its data, the time stamp in milliseconds
// (the same clock as GetTickCount) and a sequence number.
struct DiRecord {
  uint32_t offset;
  uint32_t data;
  uint32_t timeStamp;
  uint32_t sequence;
};

// The mouse's immediate state: motion since the previous read, wheel motion since the
// previous read, and four buttons (bit 7 set while down).
struct DiMouseState {
  int32_t x;
  int32_t y;
  int32_t z;
  uint8_t buttons[4];
};

// Mouse record offsets.
enum DiMouseOffset : uint32_t {
  DIMOFS_X = 0,
  DIMOFS_Y = 4,
  DIMOFS_Z = 8,
  DIMOFS_BUTTON0 = 12,
  DIMOFS_BUTTON3 = 15,
};

// One notch of the wheel.
enum { DI_WHEEL_DELTA = 120 };

enum DiResult : int {
  DI_OK = 0,
  DI_BUFFEROVERFLOW = 1,  // success, but records were lost
  DIERR_GENERIC = -1,
  DIERR_INVALIDPARAM = -2,
  DIERR_NOTACQUIRED = -3,
  DIERR_INPUTLOST = -4,
  DIERR_OTHERAPPHASPRIO = -5,
  DIERR_OLDDIRECTINPUTVERSION = -6,
  DIERR_DEVICENOTREG = -7,
};

enum DiCooperativeFlags {
  DISCL_EXCLUSIVE = 1,
  DISCL_NONEXCLUSIVE = 2,
  DISCL_FOREGROUND = 4,
  DISCL_BACKGROUND = 8,
};

enum DiDeviceKind { DI_SYSKEYBOARD, DI_SYSMOUSE };
enum DiDataFormat { DI_FORMAT_KEYBOARD, DI_FORMAT_MOUSE };

enum { DI_KEYBOARD_STATE_SIZE = 256 };

// Released through Release, which frees the object.
class DirectInputDevice {
 public:
  virtual int SetDataFormat(DiDataFormat format) = 0;
  // window: the SDL window id the device is bound to.
  virtual int SetCooperativeLevel(uint32_t window, int flags) = 0;
  virtual int SetBufferSize(uint32_t records) = 0;
  virtual int Acquire() = 0;
  virtual int Unacquire() = 0;
  // The keyboard's 256 state bytes, or a DiMouseState.
  virtual int GetDeviceState(uint32_t size, void* state) = 0;
  // Takes up to *count records, oldest first; *count becomes the number taken.
  virtual int GetDeviceData(DiRecord* records, uint32_t* count) = 0;
  virtual void Release() = 0;

 protected:
  ~DirectInputDevice() = default;
};

class DirectInput {
 public:
  virtual int CreateDevice(DiDeviceKind kind, DirectInputDevice** device) = 0;
  virtual void Release() = 0;

 protected:
  ~DirectInput() = default;
};

typedef int (*DirectInputCreateFunc)(int instance, uint32_t version, DirectInput** out);

// How the input module reaches DirectInput: load the library, find its factory, free it.
struct DirectInputLibrary {
  void* (*load)();
  void* (*getProc)(void* library, const char* name);
  void (*unload)(void* library);
};

// The library the input module uses; tests point it at their own.
extern const DirectInputLibrary* directInputLibrary;

// The SDL implementation: available once SDL's video and events are running.
extern const DirectInputLibrary sdlDirectInputLibrary;

// The modifier and lock keys (KeyboardModifier bits, Platform/Keyboard.h) in effect when the
// keyboard record with this sequence number was made; those in effect now for a record that no
// device of the SDL implementation made.
int KeyboardModifiersOfRecord(uint32_t sequence);
