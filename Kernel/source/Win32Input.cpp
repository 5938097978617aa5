/*
 * Turns DirectInput keyboard and mouse data into input events, key states and an edited line of
 * text. Init registers the variables and opens the devices; while active, Update reads a snapshot
 * and the buffered records of each device, sends events to the receiver and, in text mode, feeds
 * the keys to textInput. GetKey answers from what the last Update left, or asks Windows when a
 * device is missing. Reads go through ReadDevice, which may release a device and make a new one,
 * so the device pointers can change during an update.
 */
#include "Kernel/source/Win32Input.h"

#include <cstdio>
#include <cstring>

#include "Common/MathUtil.h"
#include "Common/Report.h"
#include "Common/StrUtil.h"
#include "Common/TesITimer.h"
#include "Common/TesIVarSystem.h"
#include "Kernel/include/Modules.h"
#include "Platform/CaselessPath.h"
#include "Platform/Keyboard.h"

Variable i_useDirectInput("i_useDirectInput", 1, 0, true);
Variable i_captureMouse("i_captureMouse", 1, 0, true);
Variable i_mouseFilter("i_mouseFilter", 0, 0, true);
Variable i_mouseSensitivity("i_mouseSensitivity", 10.0f, 0, true);
// Milliseconds between repeats of a held key in text mode; i_firstDelay is added to it before the
// first repeat.
Variable i_repeatRate("i_repeatRate", 50, 0, true);
Variable i_invertMouse("i_invertMouse", 0, 0, true);
Variable i_firstDelay("i_firstDelay", 200, 0, true);

namespace {

const uint32_t kDirectInputVersion = 0x500;

struct KeyNameRow {
  int code;
  const char* name;
};

// KeyName and KeyCode both search from the top, so the first row that matches decides. Enter and
// Tab appear twice with the same code, which makes no difference to either search.
const KeyNameRow kKeyNameTable[] = {
    {1, "Escape"},           {12, "Minus"},          {13, "Equals"},
    {14, "Backspace"},       {15, "Tab"},            {26, "Left Bracket"},
    {27, "Right Bracket"},   {28, "Enter"},          {29, "Left Control"},
    {39, "Semicolon"},       {40, "Apostrophe"},     {41, "Grave"},
    {42, "Left Shift"},      {43, "Backslash"},      {51, "Comma"},
    {52, "Period"},          {53, "Slash"},          {54, "Right Shift"},
    {55, "KP Multiply"},     {56, "Left Alt"},       {57, "Space"},
    {58, "Caps Lock"},       {28, "Enter"},          {15, "Tab"},
    {69, "Num Lock"},        {70, "Scroll Lock"},    {71, "KP 7"},
    {72, "KP 8"},            {73, "KP 9"},           {74, "KP Minus"},
    {75, "KP 4"},            {76, "KP 5"},           {77, "KP 6"},
    {78, "KP Plus"},         {79, "KP 1"},           {80, "KP 2"},
    {81, "KP 3"},            {82, "KP 0"},           {83, "KP Decimal"},
    {59, "F1"},              {60, "F2"},             {61, "F3"},
    {62, "F4"},              {63, "F5"},             {64, "F6"},
    {65, "F7"},              {66, "F8"},             {67, "F9"},
    {68, "F10"},             {87, "F11"},            {88, "F12"},
    {100, "F13"},            {101, "F14"},           {102, "F15"},
    {112, ""},               {121, ""},              {123, ""},
    {125, ""},               {141, "KP Equals"},     {144, ""},
    {145, ""},               {146, ""},              {147, ""},
    {148, ""},               {149, ""},              {150, ""},
    {151, ""},               {156, "KP Enter"},      {157, "Right Control"},
    {179, "KP Comma"},       {181, "KP Divide"},     {183, ""},
    {184, "Right Alt"},      {199, "Home"},          {200, "Up"},
    {201, "Page Up"},        {203, "Left"},          {205, "Right"},
    {207, "End"},            {208, "Down"},          {209, "Page Down"},
    {210, "Insert"},         {211, "Delete"},        {219, "Left Sytem"},
    {220, "Right System"},   {221, "Menu"},          {259, "Mouse button 1"},
    {260, "Mouse button 2"}, {261, "Mouse button 3"}, {262, "Mouse button 4"},
    {263, "Wheel up"},       {264, "Wheel down"},
};
static_assert(sizeof(kKeyNameTable) / sizeof(kKeyNameTable[0]) == 92, "92 key names");

struct VirtualKeyRow {
  uint8_t scan;
  uint8_t vk;
};

// Needed when there is no keyboard device, because GetAsyncKeyState takes virtual keys and not
// scan codes. Several scan codes can share a virtual key: 42 and 54, the two Shift keys, both give
// 16, so the sides cannot be told apart this way.
const VirtualKeyRow kScanCodeToVirtualKey[] = {
    {1, 27},    {2, 49},    {3, 50},    {4, 51},    {5, 52},    {6, 53},    {7, 54},
    {8, 55},    {9, 56},    {10, 57},   {11, 48},   {12, 109},  {14, 8},    {15, 9},
    {16, 81},   {17, 87},   {18, 69},   {19, 82},   {20, 84},   {21, 89},   {22, 85},
    {23, 73},   {24, 79},   {25, 80},   {28, 13},   {29, 17},   {30, 65},   {31, 83},
    {32, 68},   {33, 70},   {34, 71},   {35, 72},   {36, 74},   {37, 75},   {38, 76},
    {42, 16},   {44, 90},   {45, 88},   {46, 67},   {47, 86},   {48, 66},   {49, 78},
    {50, 77},   {54, 16},   {55, 106},  {56, 18},   {57, 32},   {58, 20},   {59, 112},
    {60, 113},  {61, 114},  {62, 115},  {63, 116},  {64, 117},  {65, 118},  {66, 119},
    {67, 120},  {68, 121},  {69, 144},  {70, 145},  {71, 103},  {72, 104},  {73, 105},
    {74, 109},  {75, 100},  {76, 101},  {77, 102},  {78, 107},  {79, 97},   {80, 98},
    {81, 99},   {82, 96},   {83, 110},  {87, 122},  {88, 123},  {100, 124}, {101, 125},
    {102, 126}, {156, 13},  {157, 17},  {181, 111}, {184, 18},  {199, 36},  {200, 38},
    {201, 33},  {203, 37},  {205, 39},  {207, 35},  {208, 40},  {209, 34},  {210, 45},
    {211, 46},  {219, 91},  {220, 92},  {221, 93},
};

// Returns 0 for a scan code without a row, which GetKey reports as not pressed.
int VirtualKeyOf(int scanCode) {
  for (const VirtualKeyRow& row : kScanCodeToVirtualKey) {
    if (row.scan == scanCode) return row.vk;
  }
  return 0;
}

// COM results are negative on failure. Positive codes count as success too, such as the S_FALSE
// that Acquire gives for a device already acquired.
bool Succeeded(int result) { return result >= 0; }

}  // namespace

Win32Input::Win32Input(InputEventReceiver* receiver)
    : textInput(TranslateScanCode), receiver(receiver) {}

Win32Input::~Win32Input() = default;

// The receiver is not owned, and it may be null: Send then drops the events.
void Win32Input::SetEventReceiver(InputEventReceiver* eventReceiver) { receiver = eventReceiver; }

bool Win32Input::Init() {
  TES_ASSERT(init==false);
  Variable* const registered[] = {&i_useDirectInput, &i_captureMouse, &i_mouseFilter,
                                  &i_mouseSensitivity, &i_repeatRate, &i_invertMouse};
  // Registration comes before the first read of i_useDirectInput, because it can hand over a value
  // that was set under that name earlier.
  for (Variable* variable : registered) vars->Register(variable);
  if (i_useDirectInput.intValue == 1) InitDirectInput();
  if (keyboard == nullptr) SetKeyboardAllUp();
  // Set before the two calls below, which return at once while init is false.
  init = true;
  CaptureMouse(true);
  Activate(true);
  return true;
}

// Goes from library to factory to instance to devices. A failure before the devices unloads the
// library if it was loaded, and input falls back on asking Windows. A device that cannot be made
// leaves just its own pointer null, so the other one still works.
void Win32Input::InitDirectInput() {
  // Both handles come from variables that have to be set before Init; a missing variable reads as
  // 0.
  instance = vars->GetInt("sys_instance");
  window = static_cast<uint32_t>(vars->GetInt("wnd_handle"));
  library = directInputLibrary->load();
  if (library == nullptr) {
    ReportError("*** Coudn't load DINPUT.DLL\n");
    return;
  }
  auto create = reinterpret_cast<DirectInputCreateFunc>(
      directInputLibrary->getProc(library, "DirectInputCreateA"));
  if (create == nullptr) {
    ReportError("*** Coudn't locate COM factory for directInput\n");
    directInputLibrary->unload(library);
    library = nullptr;
    return;
  }
  if (!Succeeded(create(instance, kDirectInputVersion, &directInput)) || directInput == nullptr) {
    ReportError("*** Error creating directInput instance\n");
    directInput = nullptr;
    directInputLibrary->unload(library);
    library = nullptr;
    return;
  }
  if (!CreateKeyboard()) ReportError("*** Error creating keyboard input device\n");
  if (!CreateMouse()) ReportError("*** Error creating mouse input device\n");
}

// Sets up a local device and stores it in keyboard only when each step has succeeded; otherwise
// the device is released and keyboard stays null. ReadDevice calls this as well, to replace a
// device that it had to give up.
bool Win32Input::CreateKeyboard() {
  DirectInputDevice* device = nullptr;
  keyboard = nullptr;
  if (!Succeeded(directInput->CreateDevice(DI_SYSKEYBOARD, &device)) || device == nullptr) {
    ReportError("*** CreateDevice for GUID_SysKeyboard failed");
    return false;
  }
  const char* failure = nullptr;
  if (!Succeeded(device->SetDataFormat(DI_FORMAT_KEYBOARD))) {
    failure = "*** SetDataFormat for the keyboard failed";
  } else if (!Succeeded(device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) {
    failure = "*** SetCooperativeLevel failed";
  } else if (!Succeeded(device->SetBufferSize(KEY_RECORDS))) {
    failure = "*** SetProperty failed";
  }
  if (failure != nullptr) {
    ReportError("%s", failure);
    device->Release();
    return false;
  }
  keyboard = device;
  // Forgets the held keys, since releases buffered by a previous device will not arrive from this
  // one. The typed line is emptied with them.
  textInput.Clear();
  return true;
}

bool Win32Input::CreateMouse() {
  DirectInputDevice* device = nullptr;
  mouse = nullptr;
  if (!Succeeded(directInput->CreateDevice(DI_SYSMOUSE, &device)) || device == nullptr) {
    ReportError("*** CreateDevice for GUID_SysMouse failed\n");
    return false;
  }
  // Read when the device is made, so a later change of either variable takes effect on the access
  // level only with a new device. The lookup ignores case, so "i_capturemouse" finds
  // i_captureMouse.
  bool exclusive = vars->GetInt("v_fullscreen") == 1 || vars->GetInt("i_capturemouse") == 1;
  int level = (exclusive ? DISCL_EXCLUSIVE : DISCL_NONEXCLUSIVE) | DISCL_FOREGROUND;
  const char* failure = nullptr;
  if (!Succeeded(device->SetDataFormat(DI_FORMAT_MOUSE))) {
    failure = "*** SetDataFormat for the mouse failed\n";
  } else if (!Succeeded(device->SetCooperativeLevel(window, level))) {
    failure = "*** SetCooperativeLevel failed";
  } else if (!Succeeded(device->SetBufferSize(MOUSE_RECORDS))) {
    failure = "*** SetProperty failed";
  }
  if (failure != nullptr) {
    ReportError("%s", failure);
    device->Release();
    return false;
  }
  mouse = device;
  rawDx = rawDy = 0;
  // The previous movement is reset too, or the filter would blend motion from an earlier device
  // into the first update.
  dx = dy = previousDx = previousDy = 0;
  return true;
}

bool Win32Input::Shutdown() {
  TES_ASSERT(init==true);
  // The order matters: devices go before the instance that made them, and the library is unloaded
  // last because the code behind all of these interfaces lives in it.
  if (keyboard != nullptr) {
    keyboard->Unacquire();
    keyboard->Release();
    keyboard = nullptr;
  }
  if (mouse != nullptr) {
    mouse->Unacquire();
    mouse->Release();
    mouse = nullptr;
  }
  if (directInput != nullptr) {
    directInput->Release();
    directInput = nullptr;
  }
  if (library != nullptr) {
    directInputLibrary->unload(library);
    library = nullptr;
  }
  init = false;
  return true;
}

// Reads nothing; the devices are read in Update.
bool Win32Input::Poll() {
  TES_ASSERT(init==true);
  return true;
}

void Win32Input::Activate(bool activate) {
  if (!init) return;
  active = activate;
  if (activate) {
    if (keyboard != nullptr) keyboard->Acquire();
    // A held mouse is left to CaptureMouse, so activating or deactivating does not touch it.
    if (!mouseHeld && mouse != nullptr) mouse->Acquire();
  } else {
    if (keyboard != nullptr) keyboard->Unacquire();
    if (!mouseHeld && mouse != nullptr) mouse->Unacquire();
  }
}

void Win32Input::CaptureMouse(bool hold) {
  if (!init) return;
  // In a window, or with capture switched on, the mouse follows hold.
  if (vars->GetInt("v_fullscreen") == 0 || vars->GetInt("i_capturemouse") == 1) {
    mouseHeld = hold;
    if (mouse != nullptr) {
      if (hold) {
        mouse->Acquire();
      } else {
        mouse->Unacquire();
      }
    }
  } else {
    // Here the mouse counts as held whatever the caller asked, and it is not acquired at this
    // point. The first read of a device not yet acquired fails, and ReadDevice acquires it then.
    mouseHeld = true;
  }
}

// Makes one attempt, without recovery, into the member buffers; the device must not be null. For
// records, count goes in as the room available and comes back as the number read, so it is set
// afresh for each attempt. The state reads leave it alone.
int Win32Input::ReadOnce(Read what, uint32_t* count) {
  switch (what) {
    case KEYBOARD_STATE: return keyboard->GetDeviceState(sizeof(keyState), keyState);
    case KEYBOARD_RECORDS: *count = KEY_RECORDS; return keyboard->GetDeviceData(keyRecords, count);
    case MOUSE_STATE: return mouse->GetDeviceState(sizeof(mouseState), &mouseState);
    case MOUSE_RECORDS_READ:
      *count = MOUSE_RECORDS;
      return mouse->GetDeviceData(mouseRecords, count);
  }
  return DIERR_INVALIDPARAM;
}

// Read; on failure acquire and read again; when the device cannot even be acquired, make it
// anew once. A device that still cannot be read is left for the next update.
bool Win32Input::ReadDevice(Read what, uint32_t* count) {
  bool isKeyboard = what == KEYBOARD_STATE || what == KEYBOARD_RECORDS;
  // A reference to the member, not a copy of the pointer: CreateKeyboard and CreateMouse store the
  // new device there, and the calls after them must reach that one instead of the released one.
  DirectInputDevice*& device = isKeyboard ? keyboard : mouse;
  if (Succeeded(ReadOnce(what, count))) return true;
  if (Succeeded(device->Acquire())) return Succeeded(ReadOnce(what, count));
  device->Unacquire();
  device->Release();
  device = nullptr;
  if (!(isKeyboard ? CreateKeyboard() : CreateMouse())) TES_FATAL("Critical DirectInput Error");
  device->Acquire();
  return Succeeded(ReadOnce(what, count));
}

void Win32Input::Send(int type, uint32_t time, int key, float x, float y) {
  if (receiver == nullptr) return;
  // The fields are filled in the order of InputEvent, where x comes before key. The event lives on
  // the stack, so a receiver that needs it after the call has to copy it.
  InputEvent event = {type, time, x, key, y};
  receiver->OnInputEvent(&event);
}

void Win32Input::UpdateKeyboard() {
  uint32_t count = 0;
  ReadDevice(KEYBOARD_STATE, &count);
  // The pointer is tested again because the state read above may have replaced the device. That
  // read's result is not needed: the records are tried either way.
  if (keyboard == nullptr || !ReadDevice(KEYBOARD_RECORDS, &count)) return;
  for (uint32_t i = 0; i < count && i < KEY_RECORDS; ++i) {
    const DiRecord& record = keyRecords[i];
    if (record.offset >= DI_KEYBOARD_STATE_SIZE) continue;
    int scan = static_cast<int>(record.offset);
    // DirectInput marks a press by the high bit of the low byte: 0x80 is down, 0 is up.
    bool down = (record.data & 0x80) != 0;
    if (textMode) {
      // The modifiers are those at this record, not those of now, so a Shift released later in the
      // same batch still applies to a letter typed before it.
      textInput.TranslateKey(record.timeStamp, scan, down,
                             KeyboardModifiersOfRecord(record.sequence));
    } else if (!down) {
      // Releases count outside text mode as well. Otherwise a key held while the mode was switched
      // off would still seem down, and would repeat, once it is on again.
      textInput.ReleaseKey(scan);
    }
    Send(down ? TES_INPUT_KEYDOWN : TES_INPUT_KEYUP, record.timeStamp, scan, 0, 0);
  }
}

void Win32Input::UpdateMouse() {
  uint32_t count = 0;
  ReadDevice(MOUSE_STATE, &count);
  // After a failed read the count must be 0, or records left in the buffer from an earlier update
  // would be played again.
  if (mouse == nullptr || !ReadDevice(MOUSE_RECORDS_READ, &count)) count = 0;
  rawDx = rawDy = 0;
  for (uint32_t i = 0; i < count && i < MOUSE_RECORDS; ++i) {
    const DiRecord& record = mouseRecords[i];
    int32_t data = static_cast<int32_t>(record.data);
    switch (record.offset) {
      // Adds as unsigned so that an extreme sum wraps instead of overflowing a signed int.
      // Negative steps still work: 5 plus 0xFFFFFFFF gives 4.
      case DIMOFS_X: rawDx = static_cast<int>(static_cast<uint32_t>(rawDx) + record.data); break;
      case DIMOFS_Y: rawDy = static_cast<int>(static_cast<uint32_t>(rawDy) + record.data); break;
      case DIMOFS_Z:
        // One wheel record makes one press, whatever its amount; only the sign picks the key.
        Send(TES_INPUT_KEYDOWN, 0, data > 0 ? TES_KEY_WHEEL_UP : TES_KEY_WHEEL_DOWN, 0, 0);
        break;
      default:
        if (record.offset >= DIMOFS_BUTTON0 && record.offset <= DIMOFS_BUTTON3) {
          // The button bytes of the DirectInput mouse state start at offset 12, so the first
          // button becomes 12 + 247 = 259, "Mouse button 1" in the name table, and the fourth
          // becomes 262.
          Send((record.data & 0x80) ? TES_INPUT_KEYDOWN : TES_INPUT_KEYUP, record.timeStamp,
               static_cast<int>(record.offset) + 247, 0, 0);
        }
        break;
    }
  }

  previousDx = dx;
  previousDy = dy;
  float sensitivity = i_mouseSensitivity.floatValue;
  // The default sensitivity of 10 cancels the factor 0.1, so 8 counts give a movement of 8.
  dx = static_cast<float>(rawDx) * sensitivity * 0.1f;
  dy = static_cast<float>(rawDy) * sensitivity * 0.1f;
  if (i_invertMouse.intValue == 1) dy = -dy;
  if (i_mouseFilter.intValue == 1) {
    float f = static_cast<float>(timer->GetFrameTime());
    // A frame that took no time (the first one) gets the lightest smoothing.
    float slowdown = f > 0 ? f * 20 + 1 : 1;
    // Scales the movement down by frame time, then averages it with the last result, which weighs
    // n times as much. For a frame time of 0.05, slowdown is 2 and n is cut from about 40 to 4: a
    // movement of 10 after rest becomes 5, then (4 * 0 + 5) / 5 = 1.
    dx = dx / slowdown;
    dy = dy / slowdown;
    int n = f > 0 ? FloatToInt(2 / f) : 1;
    if (n < 1) n = 1;
    if (n > 4) n = 4;
    dx = (n * previousDx + dx) / (n + 1);
    dy = (n * previousDy + dy) / (n + 1);
  }
  // Tests the raw counts, so the smoothed remainder after the mouse stops sends no event; GetKey
  // still returns it.
  if (rawDx != 0 || rawDy != 0) Send(TES_INPUT_MOUSEMOVE, 0, 0, dx, dy);
}

// Without a mouse device: the cursor's offset from the screen point that the display size
// names, which it is put back to.
void Win32Input::UpdateCursor() {
  int centreX = vars->GetInt("v_width") / 2;
  int centreY = vars->GetInt("v_height") / 2;
  int x, y;
  if (!GetCursorPos(&x, &y)) return;
  rawDx = centreX - x;
  rawDy = centreY - y;
  // Putting the cursor back makes the next offset start from zero and keeps the cursor from
  // stopping at a screen edge.
  SetCursorPos(centreX, centreY);
}

void Win32Input::Update() {
  TES_ASSERT(init==true);
  if (!active) return;
  if (keyboard != nullptr) UpdateKeyboard();
  if (mouse != nullptr) {
    UpdateMouse();
  } else {
    UpdateCursor();
  }
  // Runs after the keyboard records, so a key whose release has just been read does not repeat.
  // DirectInput stamps its records with the same clock as GetTickCount, which makes the times
  // comparable.
  if (textMode) {
    textInput.RepeatKeys(GetTickCount(), i_firstDelay.intValue, i_repeatRate.intValue,
                         GetKeyboardModifiers());
  }
}

int Win32Input::GetKey(int code) {
  TES_ASSERT(init==true);
  if (code < 0 || code > TES_KEY_LAST) return 0;
  if (code < 256) {
    // Returns the raw state byte: a held key reads 128, while a button of the mouse device reads
    // 1. Compare with zero, not with 1.
    if (keyboard != nullptr) return keyState[code];
    int vk = VirtualKeyOf(code);
    return vk != 0 ? GetAsyncKeyState(vk) : 0;
  }
  switch (code) {
    case TES_KEY_MOUSE_X: return FloatToInt(-dx);
    case TES_KEY_MOUSE_Y: return FloatToInt(-dy);
    default: break;
  }
  // Windows answers for three buttons here; the wheel and other codes read as 0.
  if (mouse == nullptr) {
    switch (code) {
      case TES_KEY_MOUSE1: return GetAsyncKeyState(VK_LBUTTON);
      case TES_KEY_MOUSE2: return GetAsyncKeyState(VK_RBUTTON);
      case TES_KEY_MOUSE3: return GetAsyncKeyState(VK_MBUTTON);
      default: return 0;
    }
  }
  switch (code) {
    // Negates through unsigned, because the lowest int has no positive counterpart. A z of 120
    // gives -120.
    case TES_KEY_WHEEL: return static_cast<int>(0u - static_cast<uint32_t>(mouseState.z));
    case TES_KEY_WHEEL_UP: return mouseState.z > 0 ? 1 : 0;
    case TES_KEY_WHEEL_DOWN: return mouseState.z < 0 ? 1 : 0;
    default: return (mouseState.buttons[code - TES_KEY_MOUSE1] & 0x80) ? 1 : 0;
  }
}

// The result is the keyName member, which the next call overwrites.
const char* Win32Input::KeyName(int code) {
  if (code >= 33 && code <= 122) {
    keyName[0] = static_cast<char>(code);
    keyName[1] = '\0';
    return keyName;
  }
  for (const KeyNameRow& row : kKeyNameTable) {
    if (row.code == code) {
      FormatText(keyName, sizeof(keyName), "%s", row.name);
      return keyName;
    }
  }
  FormatText(keyName, sizeof(keyName), "Key %d", code);
  return keyName;
}

int Win32Input::KeyCode(const char* name) {
  if (name == nullptr) return 0;
  // A single character from '!' to 'z' is its own code, the same range 33 to 122 that KeyName
  // turns into characters. Case counts here, 'a' being 97 and 'A' 65, whereas the table names
  // below match in either case.
  if (name[0] >= '!' && name[0] <= 'z' && name[1] == '\0') return name[0];
  for (const KeyNameRow& row : kKeyNameTable) {
    if (CompareCaseless(row.name, name) == 0) return row.code;
  }
  // Takes the number after the first three characters, the form KeyName gives to codes without a
  // row, such as "Key 130". Unknown names of up to three characters give 0.
  if (strlen(name) > 3) return TextToInt(name + 3);
  return 0;
}

const char* Win32Input::GetText() {
  TES_ASSERT(init==true);
  // Points at the live line, so its contents change with later updates and with ClearText.
  return textInput.text;
}

int Win32Input::GetTextCursor() {
  TES_ASSERT(init==true);
  return textInput.cursor;
}

// Switching the mode keeps the typed line and the cursor; ClearText empties them.
void Win32Input::SetTextMode(bool on) {
  TES_ASSERT(init==true);
  textMode = on;
}

void Win32Input::ClearText() {
  TES_ASSERT(init==true);
  textInput.Clear();
}
