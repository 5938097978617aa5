/*
 * Serves keyboard and mouse through the DirectInput interfaces on top of SDL events. An SDL event
 * watch hands each event to the live devices as SDL queues it, and an acquired device turns input
 * into two things: a current state, read with GetDeviceState, and a queue of records, drained with
 * GetDeviceData. Both reads pump SDL first, so they see events up to that moment. A device needs
 * its data format and cooperative level before Acquire, and the setters for these and for the
 * buffer size fail while it is acquired. Sequence numbers tie keyboard records to the modifiers
 * saved for KeyboardModifiersOfRecord.
 */
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "Platform/DirectInput.h"
#include "Platform/Keyboard.h"
#include "Platform/SdlKeyCodes.h"

namespace {

struct ScanPair {
  SDL_Scancode sdl;
  uint8_t scan;
};

// Searched in both directions, front to back, so for a repeated scan code the first row wins: 43
// maps back to the backslash key, not the non-US hash key. Many extended keys carry their plain
// partner's code plus 128, as keypad Enter does with 28 + 128 = 156. Every code must stay below
// DI_KEYBOARD_STATE_SIZE, because it indexes keys_.
const ScanPair kScanPairs[] = {
    {SDL_SCANCODE_ESCAPE, 1},        {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},             {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},             {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},             {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},             {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},            {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},       {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},          {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},            {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},            {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},            {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},            {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},            {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27}, {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},        {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},            {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},            {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},            {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},            {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},        {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},    {SDL_SCANCODE_NONUSHASH, 43},
    {SDL_SCANCODE_Z, 44},            {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},            {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},            {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},            {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},       {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},       {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},         {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},     {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},           {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},           {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},           {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},           {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},          {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},   {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},         {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},     {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},         {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},      {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},         {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},         {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},          {SDL_SCANCODE_F13, 100},
    {SDL_SCANCODE_F14, 101},         {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_KP_EQUALS, 141},   {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},       {SDL_SCANCODE_KP_COMMA, 179},
    {SDL_SCANCODE_KP_DIVIDE, 181},   {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_RALT, 184},        {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},        {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201},      {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},       {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},        {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},      {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219},        {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
};

class SdlDevice;
// Not owning: a device enters in its constructor and leaves in Release, just before it deletes
// itself.
std::vector<SdlDevice*> liveDevices;

// Sequence numbers are shared by all devices and never 0.
uint32_t lastSequence = 0;

uint32_t NextSequence() {
  // 0 marks a history slot never filled, so the counter steps over it when it wraps from
  // 0xFFFFFFFF.
  if (++lastSequence == 0) ++lastSequence;
  return lastSequence;
}

// The modifier and lock keys at each recent keyboard record, by sequence number. It reaches
// back further than the records that one update can find waiting.
struct RecordModifiers {
  uint32_t sequence;
  int modifiers;
};
enum { MODIFIER_HISTORY = 8192 };
// Used as a ring: sequence 8193 lands in slot 8193 % 8192 = 1 and replaces sequence 1. Mouse
// records use up numbers too but write no slot, so a slot can hold an older record; the stored
// sequence tells which one it is.
RecordModifiers recordModifiers[MODIFIER_HISTORY];

int EventWatch(void* userData, SDL_Event* event);

void AddDevice(SdlDevice* device) {
  if (liveDevices.empty()) SDL_AddEventWatch(EventWatch, nullptr);
  liveDevices.push_back(device);
}

void RemoveDevice(SdlDevice* device) {
  liveDevices.erase(std::remove(liveDevices.begin(), liveDevices.end(), device),
                    liveDevices.end());
  if (liveDevices.empty()) SDL_DelEventWatch(EventWatch, nullptr);
}

bool WindowHasFocus(uint32_t window) {
  SDL_Window* focus = SDL_GetKeyboardFocus();
  return focus != nullptr && SDL_GetWindowID(focus) == window;
}

// Button numbering of the devices: left, right, middle, first extra button.
int ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
  }
}

class SdlDevice final : public DirectInputDevice {
 public:
  explicit SdlDevice(DiDeviceKind kind) : kind_(kind) { AddDevice(this); }

  int SetDataFormat(DiDataFormat format) override {
    // True when both sides are keyboard or both are not: a mouse given a non-keyboard format
    // compares false == false, which matches.
    bool matches = (kind_ == DI_SYSKEYBOARD) == (format == DI_FORMAT_KEYBOARD);
    if (!matches) return DIERR_INVALIDPARAM;
    if (acquired_) return DIERR_GENERIC;
    formatSet_ = true;
    return DI_OK;
  }

  int SetCooperativeLevel(uint32_t window, int flags) override {
    bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
    bool foreground = (flags & DISCL_FOREGROUND) != 0;
    // Exactly one flag of each pair must be given; with both or neither the two sides are equal
    // and the call fails.
    if (exclusive == ((flags & DISCL_NONEXCLUSIVE) != 0)) return DIERR_INVALIDPARAM;
    if (foreground == ((flags & DISCL_BACKGROUND) != 0)) return DIERR_INVALIDPARAM;
    if (SDL_GetWindowFromID(window) == nullptr) return DIERR_INVALIDPARAM;
    if (acquired_) return DIERR_GENERIC;
    window_ = window;
    exclusive_ = exclusive;
    foreground_ = foreground;
    return DI_OK;
  }

  int SetBufferSize(uint32_t records) override {
    if (acquired_) return DIERR_GENERIC;
    bufferSize_ = records;
    return DI_OK;
  }

  int Acquire() override {
    if (!formatSet_ || window_ == 0) return DIERR_INVALIDPARAM;
    if (acquired_) return DI_OK;
    // A foreground device cannot be acquired without focus, so after a focus loss the caller has
    // to try again once its window is back.
    if (foreground_ && !WindowHasFocus(window_)) return DIERR_OTHERAPPHASPRIO;
    // Records from an earlier acquisition are dropped, and the state is read afresh. A key already
    // held shows as down in the state but gets no record until it is released.
    records_.clear();
    overflow_ = false;
    if (kind_ == DI_SYSKEYBOARD) {
      TakeKeyboardState();
    } else {
      TakeMouseState();
      if (exclusive_) SDL_SetRelativeMouseMode(SDL_TRUE);
    }
    acquired_ = true;
    lost_ = false;
    return DI_OK;
  }

  int Unacquire() override {
    if (!acquired_) return DI_OK;
    acquired_ = false;
    if (kind_ == DI_SYSMOUSE && exclusive_) SDL_SetRelativeMouseMode(SDL_FALSE);
    return DI_OK;
  }

  int GetDeviceState(uint32_t size, void* state) override {
    // Pumping runs EventWatch and may take away the acquisition on a focus loss, so acquired_ is
    // tested afterwards.
    SDL_PumpEvents();
    if (!acquired_) return lost_ ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
    if (kind_ == DI_SYSKEYBOARD) {
      if (size != sizeof(keys_)) return DIERR_INVALIDPARAM;
      memcpy(state, keys_, sizeof(keys_));
    } else {
      if (size != sizeof(mouse_)) return DIERR_INVALIDPARAM;
      memcpy(state, &mouse_, sizeof(mouse_));
      // Motion and wheel are sums since the last read and start again from zero; buttons keep
      // their level.
      mouse_.x = mouse_.y = mouse_.z = 0;
    }
    return DI_OK;
  }

  int GetDeviceData(DiRecord* records, uint32_t* count) override {
    SDL_PumpEvents();
    if (!acquired_) {
      *count = 0;
      return lost_ ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
    }
    // count holds the room in records on entry and the number copied on return. With 10 waiting
    // and room for 4, the oldest 4 are taken and 6 stay for the next call.
    uint32_t taken = std::min<uint32_t>(*count, static_cast<uint32_t>(records_.size()));
    std::copy(records_.begin(), records_.begin() + taken, records);
    records_.erase(records_.begin(), records_.begin() + taken);
    *count = taken;
    // An overflow is reported once, on the first read after it, along with the records that did
    // fit.
    int result = overflow_ ? DI_BUFFEROVERFLOW : DI_OK;
    overflow_ = false;
    return result;
  }

  void Release() override {
    Unacquire();
    RemoveDevice(this);
    delete this;
  }

  void OnEvent(const SDL_Event& event) {
    // Only a foreground device gives up its acquisition with the focus; a background one goes on
    // receiving events.
    if (event.type == SDL_WINDOWEVENT && event.window.windowID == window_ &&
        event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && foreground_ && acquired_) {
      Unacquire();
      lost_ = true;
      return;
    }
    if (!acquired_) return;
    if (kind_ == DI_SYSKEYBOARD) {
      OnKeyboardEvent(event);
    } else {
      OnMouseEvent(event);
    }
  }

 private:
  ~SdlDevice() = default;

  void TakeKeyboardState() {
    memset(keys_, 0, sizeof(keys_));
    int count = 0;
    const Uint8* down = SDL_GetKeyboardState(&count);
    for (const ScanPair& pair : kScanPairs) {
      if (pair.sdl < count && down[pair.sdl]) keys_[pair.scan] = 0x80;
    }
  }

  void TakeMouseState() {
    memset(&mouse_, 0, sizeof(mouse_));
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    const uint8_t sdlButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE,
                                  SDL_BUTTON_X1};
    for (int i = 0; i < 4; ++i) {
      if (buttons & SDL_BUTTON(sdlButtons[i])) mouse_.buttons[i] = 0x80;
    }
  }

  // False when the buffer is full and the record is lost.
  bool Push(uint32_t offset, uint32_t data, uint32_t time) {
    // With the buffer size left at 0, each record is refused here; the state in keys_ and mouse_
    // is still kept up to date.
    if (records_.size() >= bufferSize_) {
      overflow_ = true;
      return false;
    }
    records_.push_back(DiRecord{offset, data, time, NextSequence()});
    return true;
  }

  // Motion of one axis joins the newest record of that axis while only motion follows it,
  // so fast motion cannot fill the buffer.
  void PushMotion(uint32_t offset, int32_t delta, uint32_t time) {
    if (delta == 0) return;
    // Looks at most two records back, since X and Y motion arrive in turn: with X then Y queued, a
    // new X delta passes over Y and joins X. A button or wheel record stops the search, so motion
    // is never moved to before a click.
    for (size_t back = 1; back <= 2 && back <= records_.size(); ++back) {
      DiRecord& record = records_[records_.size() - back];
      if (record.offset == offset) {
        // The data is signed motion held in an unsigned field: 5 joined by -8 becomes -3, stored
        // as 0xFFFFFFFD. The record keeps its first time and sequence number, and no room is
        // needed.
        record.data = static_cast<uint32_t>(static_cast<int32_t>(record.data) + delta);
        return;
      }
      if (record.offset != DIMOFS_X && record.offset != DIMOFS_Y) break;
    }
    Push(offset, static_cast<uint32_t>(delta), time);
  }

  // SDL reports window 0 when no window of the program has the focus; a background device still
  // accepts such events.
  bool FromOurWindow(uint32_t windowId) const { return windowId == window_ || windowId == 0; }

  void OnKeyboardEvent(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
    // Auto-repeat is dropped, so a held key gives one down record and one up record.
    if (event.key.repeat != 0 || !FromOurWindow(event.key.windowID)) return;
    int scan = ScanCodeFromSdl(event.key.keysym.scancode);
    if (scan == 0) return;
    uint8_t data = event.type == SDL_KEYDOWN ? 0x80 : 0;
    keys_[scan] = data;
    if (Push(static_cast<uint32_t>(scan), data, event.key.timestamp)) {
      // Modifiers are saved as they were at this event, since by the time the record is read the
      // keys may have changed.
      uint32_t sequence = records_.back().sequence;
      recordModifiers[sequence % MODIFIER_HISTORY] =
          RecordModifiers{sequence, ModifiersFromSdl(event.key.keysym.mod)};
    }
  }

  void OnMouseEvent(const SDL_Event& event) {
    switch (event.type) {
      case SDL_MOUSEMOTION:
        // SDL makes mouse events out of touches; these are left out here and for buttons.
        if (event.motion.which == SDL_TOUCH_MOUSEID) return;
        mouse_.x += event.motion.xrel;
        mouse_.y += event.motion.yrel;
        PushMotion(DIMOFS_X, event.motion.xrel, event.motion.timestamp);
        PushMotion(DIMOFS_Y, event.motion.yrel, event.motion.timestamp);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int index = ButtonIndex(event.button.button);
        if (index < 0 || event.button.which == SDL_TOUCH_MOUSEID) return;
        uint8_t data = event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
        mouse_.buttons[index] = data;
        Push(DIMOFS_BUTTON0 + index, data, event.button.timestamp);
        break;
      }
      case SDL_MOUSEWHEEL: {
        int32_t notches = event.wheel.y;
        // A flipped wheel reports reversed signs, so the sign is turned back: -2 flipped counts as
        // 2 notches.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches == 0) return;
        mouse_.z += notches * DI_WHEEL_DELTA;
        Push(DIMOFS_Z, static_cast<uint32_t>(notches * DI_WHEEL_DELTA), event.wheel.timestamp);
        break;
      }
      default:
        break;
    }
  }

  DiDeviceKind kind_;
  bool formatSet_ = false;
  uint32_t window_ = 0;
  bool exclusive_ = false;
  bool foreground_ = false;
  uint32_t bufferSize_ = 0;
  bool acquired_ = false;
  bool lost_ = false;
  bool overflow_ = false;
  std::deque<DiRecord> records_;
  uint8_t keys_[DI_KEYBOARD_STATE_SIZE] = {};
  DiMouseState mouse_ = {};
};

int EventWatch(void*, SDL_Event* event) {
  for (SdlDevice* device : liveDevices) device->OnEvent(*event);
  return 1;
}

class SdlDirectInput final : public DirectInput {
 public:
  int CreateDevice(DiDeviceKind kind, DirectInputDevice** device) override {
    *device = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return DIERR_DEVICENOTREG;
    *device = new SdlDevice(kind);
    return DI_OK;
  }
  void Release() override { delete this; }

 private:
  ~SdlDirectInput() = default;
};

int SdlDirectInputCreate(int, uint32_t version, DirectInput** out) {
  *out = nullptr;
  // Both ends are accepted: 0x300 and 0x800 pass, 0x2FF does not.
  if (version < 0x300 || version > 0x800) return DIERR_OLDDIRECTINPUTVERSION;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return DIERR_GENERIC;
  *out = new SdlDirectInput;
  return DI_OK;
}

// Its address serves as the library handle; the value is never used.
int libraryToken;

void* LoadSdlLibrary() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 ? &libraryToken : nullptr; }

void* GetSdlProc(void* library, const char* name) {
  if (library != &libraryToken || name == nullptr) return nullptr;
  if (strcmp(name, "DirectInputCreateA") != 0) return nullptr;
  return reinterpret_cast<void*>(&SdlDirectInputCreate);
}

void UnloadSdlLibrary(void*) {}

}  // namespace

const DirectInputLibrary sdlDirectInputLibrary = {LoadSdlLibrary, GetSdlProc, UnloadSdlLibrary};
const DirectInputLibrary* directInputLibrary = &sdlDirectInputLibrary;

int KeyboardModifiersOfRecord(uint32_t sequence) {
  // A slot overwritten by a later record, or sequence 0, falls back to the modifiers held now.
  const RecordModifiers& known = recordModifiers[sequence % MODIFIER_HISTORY];
  return sequence != 0 && known.sequence == sequence ? known.modifiers : GetKeyboardModifiers();
}

int ScanCodeFromSdl(int sdlScancode) {
  for (const ScanPair& pair : kScanPairs) {
    if (pair.sdl == sdlScancode) return pair.scan;
  }
  return 0;
}

int SdlFromScanCode(int scanCode) {
  for (const ScanPair& pair : kScanPairs) {
    if (pair.scan == scanCode) return pair.sdl;
  }
  return 0;
}
