// The input module over scripted devices: set-up failures, the events of one update, mouse
// scaling and filtering, key state, recovery of lost devices, and key names.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "Common/MathUtil.h"
#include "Kernel/source/Win32Input.h"
#include "Platform/Keyboard.h"
#include "Platform/SdlWindow.h"
#include "tests/input/FakeDirectInput.h"
#include "tests/support/FakeTimer.h"
#include "tests/support/ModuleHarness.h"

namespace {

std::vector<InputEvent> events;

struct Collector final : InputEventReceiver {
  // Stores a copy, so the tests can read the event after Update has returned, whatever becomes of
  // the sender's object.
  void OnInputEvent(InputEvent* event) override { events.push_back(*event); }
};
Collector collect;

// These values index fakeWorld.devices, scripts and creations.
enum { KEYBOARD = DI_SYSKEYBOARD, MOUSE = DI_SYSMOUSE };

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PlatformVideoInit()) << "no X display";
    // A fresh world drops the scripted failures and creation counts left by the test before.
    fakeWorld = FakeWorld();
    directInputLibrary = &fakeDirectInputLibrary;
    fakeTimer.frameTime = 0.02;
    timer = &fakeTimer;
    events.clear();
    i_useDirectInput = 1;
    i_captureMouse = 1;
    i_mouseFilter = 0;
    // Motion is scaled by a tenth of this value, so 10 passes raw counts through unchanged.
    i_mouseSensitivity = 10.0f;
    i_repeatRate = 50;
    i_invertMouse = 0;
  }
  void TearDown() override {
    // Some tests never call Init, and others have already called Shutdown themselves.
    if (module.init) module.Shutdown();
    for (Variable* v : {&i_useDirectInput, &i_captureMouse, &i_mouseFilter, &i_mouseSensitivity,
                        &i_repeatRate, &i_invertMouse}) {
      vars->Unregister(v);
    }
    // fakeTimer is a member and dies with the fixture, so the global pointer must not outlive it.
    timer = nullptr;
    directInputLibrary = &sdlDirectInputLibrary;
  }

  // Looks the device up at each call, because a lost device is replaced by a new object. It
  // dereferences the entry, so call it only while the device exists; failures meant for Init go
  // into fakeWorld.scripts instead.
  FakeDevice& Device(int kind) { return *fakeWorld.devices[kind]; }
  // Queues a buffered record only, with 0x80 for a press and 0 for a release. A test that also
  // checks GetKey sets the device's keys array itself.
  void Key(uint32_t scan, bool down, uint32_t time) { Device(KEYBOARD).Add(scan, down ? 0x80 : 0, time); }

  // Members are built in this order and destroyed in reverse, so the harness exists before the
  // module and outlasts it.
  ModuleHarness harness;
  FakeTimer fakeTimer;
  Win32Input module{&collect};
};

// One way for set-up to go: script is applied before Init, messages is the whole expected output,
// compared exactly, and the two flags tell which devices must exist afterwards.
struct SetUpCase {
  const char* name;
  // A plain function pointer, so the lambdas below cannot capture; they reach the world through
  // the argument and the switches as globals.
  void (*script)(FakeWorld&);
  const char* messages;
  bool keyboard, mouse;
};

// GoogleTest finds this function by its name and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const SetUpCase& c, std::ostream* os) { *os << c.name; }

class InputSetUpTest : public InputTest, public ::testing::WithParamInterface<SetUpCase> {};

TEST_P(InputSetUpTest, ReportsAndRunsWithoutTheFailedParts) {
  const SetUpCase& c = GetParam();
  // Has to run after SetUp, which would overwrite the script, and before Init, which meets the
  // failures.
  c.script(fakeWorld);
  // Init succeeds in every case: a missing library or device costs only the input that depends on
  // it.
  EXPECT_TRUE(module.Init());
  EXPECT_EQ(harness.output.text, c.messages);
  EXPECT_EQ(module.keyboard != nullptr, c.keyboard);
  EXPECT_EQ(module.mouse != nullptr, c.mouse);
  // A device that was created but failed a later step must be released again. In KeyboardFormat
  // only the mouse may remain, so the count is 0 + 1 = 1.
  EXPECT_EQ(fakeWorld.liveDevices, (c.keyboard ? 1 : 0) + (c.mouse ? 1 : 0));
  // An update must cope with either device, or both, being null.
  module.Update();
  // Called here rather than left to TearDown, so that the release of devices, object and library
  // can be checked.
  module.Shutdown();
  EXPECT_EQ(fakeWorld.liveDevices, 0);
  EXPECT_FALSE(fakeWorld.liveDirectInput);
  EXPECT_EQ(module.library, nullptr);
}

// Failures of the library, the factory or the object leave neither device. The remaining cases
// break one step of one device, and the other device must still come up.
INSTANTIATE_TEST_SUITE_P(
    Failures, InputSetUpTest,
    ::testing::Values(
        SetUpCase{"AllWorks", [](FakeWorld&) {}, "", true, true},
        SetUpCase{"Switched off", [](FakeWorld&) { i_useDirectInput = 0; }, "", false, false},
        SetUpCase{"NoLibrary", [](FakeWorld& w) { w.loadFails = true; },
                  "*** Coudn't load DINPUT.DLL\n", false, false},
        SetUpCase{"NoFactory", [](FakeWorld& w) { w.noFactory = true; },
                  "*** Coudn't locate COM factory for directInput\n", false, false},
        SetUpCase{"NoObject", [](FakeWorld& w) { w.createFails = true; },
                  "*** Error creating directInput instance\n", false, false},
        SetUpCase{"KeyboardCreate", [](FakeWorld& w) { w.scripts[KEYBOARD].createFails = true; },
                  "*** CreateDevice for GUID_SysKeyboard failed"
                  "*** Error creating keyboard input device\n", false, true},
        SetUpCase{"KeyboardFormat", [](FakeWorld& w) { w.scripts[KEYBOARD].formatFails = true; },
                  "*** SetDataFormat for the keyboard failed"
                  "*** Error creating keyboard input device\n", false, true},
        SetUpCase{"KeyboardLevel", [](FakeWorld& w) { w.scripts[KEYBOARD].cooperationFails = true; },
                  "*** SetCooperativeLevel failed*** Error creating keyboard input device\n",
                  false, true},
        SetUpCase{"KeyboardBuffer", [](FakeWorld& w) { w.scripts[KEYBOARD].bufferFails = true; },
                  "*** SetProperty failed*** Error creating keyboard input device\n", false, true},
        SetUpCase{"MouseCreate", [](FakeWorld& w) { w.scripts[MOUSE].createFails = true; },
                  "*** CreateDevice for GUID_SysMouse failed\n"
                  "*** Error creating mouse input device\n", true, false},
        SetUpCase{"MouseFormat", [](FakeWorld& w) { w.scripts[MOUSE].formatFails = true; },
                  "*** SetDataFormat for the mouse failed\n"
                  "*** Error creating mouse input device\n", true, false},
        SetUpCase{"MouseLevel", [](FakeWorld& w) { w.scripts[MOUSE].cooperationFails = true; },
                  "*** SetCooperativeLevel failed*** Error creating mouse input device\n",
                  true, false},
        SetUpCase{"MouseBuffer", [](FakeWorld& w) { w.scripts[MOUSE].bufferFails = true; },
                  "*** SetProperty failed*** Error creating mouse input device\n", true, false}),
    [](const ::testing::TestParamInfo<SetUpCase>& info) {
      std::string name = info.param.name;
      // GoogleTest accepts only letters, digits and underscores in these names, so "Switched off"
      // becomes "Switched_off".
      for (char& c : name) if (c == ' ') c = '_';
      return name;
    });

// Runs with mouse capture on, as SetUp leaves it: the mouse is then exclusive and held, while the
// keyboard stays shared. Both are acquired by Init itself, without a call to Activate.
TEST_F(InputTest, DevicesAreSetUpAsTheGameNeedsThem) {
  module.Init();
  EXPECT_EQ(Device(KEYBOARD).flags, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  EXPECT_EQ(Device(MOUSE).flags, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
  EXPECT_TRUE(Device(KEYBOARD).acquired);
  EXPECT_TRUE(Device(MOUSE).acquired);
  EXPECT_TRUE(module.mouseHeld);
  EXPECT_EQ(harness.output.text, "");
}

TEST_F(InputTest, KeysPressedAndReleasedInOneFrameGiveBothEventsInOrder) {
  module.Init();
  Key(30, true, 100);
  Key(30, false, 120);
  Key(200, true, 130);
  module.Update();
  // An assertion that stops the test, since the loop below indexes the vector.
  ASSERT_EQ(events.size(), 3u);
  const int expected[][3] = {{TES_INPUT_KEYDOWN, 100, 30}, {TES_INPUT_KEYUP, 120, 30},
                             {TES_INPUT_KEYDOWN, 130, 200}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].type, expected[i][0]);
    EXPECT_EQ(events[i].time, static_cast<uint32_t>(expected[i][1]));
    EXPECT_EQ(events[i].key, expected[i][2]);
  }
}

// Without a receiver (no game yet) the records are still read and the key state kept; the
// events go to whichever receiver was set last.
TEST_F(InputTest, EventsGoToTheReceiverSetLast) {
  module.Init();
  module.SetEventReceiver(nullptr);
  Key(30, true, 100);
  // GetKey reads this state, not the record queued above, so both are set.
  Device(KEYBOARD).keys[30] = 0x80;
  module.Update();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(module.GetKey(30), 128);

  std::vector<int> otherKeys;
  // A local class cannot use the function's local variables, so it is handed a reference to the
  // vector.
  struct Other final : InputEventReceiver {
    explicit Other(std::vector<int>& keys) : keys(keys) {}
    void OnInputEvent(InputEvent* event) override { keys.push_back(event->key); }
    std::vector<int>& keys;
  } other(otherKeys);
  module.SetEventReceiver(&other);
  Key(31, true, 110);
  module.Update();
  // Only key 31 arrives: the press of key 30, read while there was no receiver, is dropped and not
  // kept for later.
  EXPECT_EQ(otherKeys, std::vector<int>{31});
  EXPECT_TRUE(events.empty());
}

TEST_F(InputTest, MouseRecordsBecomeButtonWheelAndOneMotionEvent) {
  module.Init();
  FakeDevice& mouse = Device(MOUSE);
  mouse.Add(DIMOFS_X, 3);
  // Record data is unsigned, so a negative movement is passed as its two's complement.
  mouse.Add(DIMOFS_Y, static_cast<uint32_t>(-2));
  mouse.Add(DIMOFS_Z, 120, 50);
  mouse.Add(DIMOFS_X, 4);
  // Two notches down in one record still give a single wheel event.
  mouse.Add(DIMOFS_Z, static_cast<uint32_t>(-240), 51);
  mouse.Add(12, 0x80, 60);
  mouse.Add(13, 0x80, 61);
  mouse.Add(14, 0x00, 62);
  mouse.Add(15, 0x80, 63);
  // No event belongs to this offset, so the record is skipped.
  mouse.Add(20, 0x80, 64);
  module.Update();

  struct Expected {
    int type;
    uint32_t time;
    int key;
  };
  // Wheel events carry time 0 although their records were stamped 50 and 51; buttons keep the time
  // of their record. The release of the third button is reported even though no press came before
  // it.
  const Expected expected[] = {{TES_INPUT_KEYDOWN, 0, TES_KEY_WHEEL_UP},
                               {TES_INPUT_KEYDOWN, 0, TES_KEY_WHEEL_DOWN},
                               {TES_INPUT_KEYDOWN, 60, TES_KEY_MOUSE1},
                               {TES_INPUT_KEYDOWN, 61, TES_KEY_MOUSE2},
                               {TES_INPUT_KEYUP, 62, TES_KEY_MOUSE3},
                               {TES_INPUT_KEYDOWN, 63, TES_KEY_MOUSE4}};
  // Ten records give seven events: the three motion records merge into one event, sent last, and
  // the record at offset 20 gives none.
  ASSERT_EQ(events.size(), 7u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(events[i].type, expected[i].type) << i;
    EXPECT_EQ(events[i].time, expected[i].time) << i;
    EXPECT_EQ(events[i].key, expected[i].key) << i;
  }
  EXPECT_EQ(events[6].type, TES_INPUT_MOUSEMOVE);
  EXPECT_EQ(events[6].time, 0u);
  // The two X records add up: 3 + 4 = 7.
  EXPECT_EQ(events[6].dx, 7.0f);
  EXPECT_EQ(events[6].dy, -2.0f);
}

TEST_F(InputTest, MotionIsScaledByTheSensitivityAndCanBeInverted) {
  struct Case {
    float sensitivity;
    int invert;
    int rawX, rawY;
    float dx, dy;
    int keyX, keyY;
  };
  // Each axis is raw * sensitivity / 10, and inversion turns only Y. GetKey gives the scaled
  // motion as a whole number with its sign turned: 7 at sensitivity 5 is dx 3.5 and reads as -4,
  // while an inverted 5 is dy -5 and reads as 5.
  const Case cases[] = {{10.0f, 0, 7, 0, 7.0f, 0.0f, -7, 0},
                        {5.0f, 0, 7, 3, 3.5f, 1.5f, -4, -2},
                        {10.0f, 1, 2, 5, 2.0f, -5.0f, -2, 5}};
  module.Init();
  for (const Case& c : cases) {
    // The switches are set between updates without a new Init, so each Update has to read them
    // afresh.
    i_mouseSensitivity = c.sensitivity;
    i_invertMouse = c.invert;
    Device(MOUSE).Add(DIMOFS_X, static_cast<uint32_t>(c.rawX));
    Device(MOUSE).Add(DIMOFS_Y, static_cast<uint32_t>(c.rawY));
    module.Update();
    EXPECT_FLOAT_EQ(module.dx, c.dx);
    EXPECT_FLOAT_EQ(module.dy, c.dy);
    EXPECT_EQ(module.GetKey(TES_KEY_MOUSE_X), c.keyX);
    EXPECT_EQ(module.GetKey(TES_KEY_MOUSE_Y), c.keyY);
  }
  events.clear();
  // An update without mouse records sends no motion event and clears dx instead of keeping the
  // last frame's value.
  module.Update();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(module.dx, 0.0f);
}

TEST_F(InputTest, FilterBlendsWithThePreviousFrame) {
  struct Case {
    double frameTime;
    int n;
  };
  // n is the weight of the previous result against 1 for the new motion, and it depends on the
  // frame time; a frame time of zero gets the smallest weight.
  const Case cases[] = {{0.02, 4}, {1.0, 2}, {4.0, 1}, {0.0, 1}};
  for (const Case& c : cases) {
    // Each case has its own Init and Shutdown, so its first frame blends with zero and not with
    // the previous case.
    module.Init();
    i_mouseFilter = 1;
    fakeTimer.frameTime = c.frameTime;
    float f = static_cast<float>(c.frameTime);
    float slowdown = f > 0 ? f * 20 + 1 : 1;
    float expected = 0;
    for (int frame = 0; frame < 3; ++frame) {
      Device(MOUSE).Add(DIMOFS_X, 10);
      module.Update();
      // At 0.02 seconds the slowdown is 0.02 * 20 + 1 = 1.4, so 10 counts become about 7.14. With
      // n = 4 the three frames give about 1.43, 2.57 and 3.49.
      expected = (c.n * expected + 10.0f / slowdown) / (c.n + 1);
      EXPECT_FLOAT_EQ(module.dx, expected) << c.frameTime << " frame " << frame;
    }
    module.Shutdown();
  }
}

TEST_F(InputTest, InactiveModuleSendsNothingAndKeepsItsState) {
  module.Init();
  Device(KEYBOARD).keys[30] = 0x80;
  Key(30, true, 10);
  module.Update();
  EXPECT_EQ(module.GetKey(30), 128);
  module.Activate(false);
  EXPECT_FALSE(Device(KEYBOARD).acquired);
  EXPECT_TRUE(Device(MOUSE).acquired);  // held for the game
  events.clear();
  // From here the device and the module disagree: the key is up, but an inactive Update must not
  // read that, so GetKey goes on answering 128.
  Device(KEYBOARD).keys[30] = 0;
  Key(30, false, 20);
  Device(MOUSE).Add(DIMOFS_X, 5);
  module.Update();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(module.GetKey(30), 128);
  module.Activate(true);
  module.Update();
  // The first update after activation reads the state again, so a key released in the meantime
  // does not stay down.
  EXPECT_EQ(module.GetKey(30), 0);
}

TEST_F(InputTest, GetKeyAnswersInRangeAndZeroOutsideIt) {
  module.Init();
  Device(KEYBOARD).keys[57] = 0x80;
  Device(KEYBOARD).keys[255] = 0x80;
  // This is the polled state, which GetKey answers from; no records are queued here.
  DiMouseState& state = Device(MOUSE).mouse;
  state.z = 240;
  state.buttons[1] = 0x80;
  state.buttons[3] = 0x80;
  module.Update();
  struct Case {
    int code;
    int value;
  };
  // Keyboard keys read as 128 and mouse buttons as 1. Buttons start at 259, so buttons[1] is 260
  // and buttons[3] is 262. A z of 240 reads as -240 on the wheel axis and also sets 263, wheel up,
  // but not 264. Negative codes and those from 265 on give 0, and the extreme values show that the
  // range check does not overflow.
  const Case cases[] = {{57, 128},  {58, 0},   {255, 128},  {TES_KEY_WHEEL, -240},
                        {259, 0},   {260, 1},  {261, 0},    {262, 1},
                        {263, 1},   {264, 0},  {-1, 0},     {-256, 0},
                        {INT_MIN, 0}, {265, 0}, {100000, 0}, {INT_MAX, 0}};
  for (const Case& c : cases) EXPECT_EQ(module.GetKey(c.code), c.value) << c.code;
}

TEST_F(InputTest, LostDeviceIsAcquiredAgainOrMadeAnew) {
  module.Init();
  // One failed read with a working acquire: the same update still delivers the key, and the
  // creation count stays at 1.
  fakeWorld.scripts[KEYBOARD].readFailures = 1;
  Key(30, true, 1);
  module.Update();
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(fakeWorld.creations[KEYBOARD], 1);

  // Neither reading nor acquiring works: the device is made anew, once per update.
  events.clear();
  fakeWorld.scripts[KEYBOARD].readFailures = 1;
  fakeWorld.scripts[KEYBOARD].acquireFailures = 1;
  module.Update();
  EXPECT_EQ(fakeWorld.creations[KEYBOARD], 2);
  // Still two, so the lost keyboard was released when its replacement was made.
  EXPECT_EQ(fakeWorld.liveDevices, 2);
  // Goes to the replacement device and shows that it is set up for buffered reading.
  Key(31, true, 2);
  module.Update();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key, 31);

  // A device that stays lost is given up for this update, without retrying for ever.
  events.clear();
  // Far more failures than one update can use up, so Update returns only if its retries are
  // bounded.
  fakeWorld.scripts[MOUSE].readFailures = 100;
  fakeWorld.scripts[MOUSE].acquireFailures = 100;
  module.Update();
  EXPECT_EQ(fakeWorld.creations[MOUSE], 3);  // made anew for the state and for the records
  EXPECT_NE(module.mouse, nullptr);
}

TEST_F(InputTest, DeviceThatCannotBeMadeAnewIsFatal) {
  // In this style the child process starts the test program again and runs this test from its
  // beginning, SetUp included.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs only in the child. The module of the parent is never initialised, so TearDown
  // has nothing to shut down.
  EXPECT_DEATH(
      {
        module.Init();
        fakeWorld.scripts[KEYBOARD].readFailures = 1;
        fakeWorld.scripts[KEYBOARD].acquireFailures = 1;
        fakeWorld.scripts[KEYBOARD].recreateFails = true;
        module.Update();
      },
      "Kernel/source/Win32Input.cpp/[0-9]+: Critical DirectInput Error");
}

TEST_F(InputTest, LifecycleMisuseIsAnAssertion) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each of the three checks has its own child process, so the order of calls in one does not
  // affect the others.
  EXPECT_DEATH(module.Update(), "Assertion failed: init==true");
  EXPECT_DEATH(module.GetKey(1), "Assertion failed: init==true");
  EXPECT_DEATH(
      {
        module.Init();
        module.Init();
      },
      "Assertion failed: init==false");
}

TEST_F(InputTest, TextModeTypesKeysAndReleasesAlwaysReachTheLine) {
  module.Init();
  module.SetTextMode(true);
  // Key repeat is measured against the system tick count, not fakeTimer, so the records need real
  // times.
  uint32_t now = GetTickCount();
  Key(35, true, now);
  Key(35, false, now);
  Key(23, true, now);
  Key(23, false, now);
  module.Update();
  EXPECT_STREQ(module.GetText(), "hi");
  EXPECT_EQ(module.GetTextCursor(), 2);

  // A key held long enough repeats into the line while text mode is on...
  Key(30, true, now - 1000);
  module.Update();
  // The press types one "a" and the repeat one more. Though the key is a whole second old, one
  // update adds a single repeat.
  EXPECT_STREQ(module.GetText(), "hiaa");
  // ...but not while it is off, and its release ends it even then.
  module.SetTextMode(false);
  module.Update();
  EXPECT_STREQ(module.GetText(), "hiaa");
  Key(30, false, now);
  // Text mode is off here, yet the release must reach the line, or the key would still count as
  // held when text mode returns.
  module.Update();
  module.SetTextMode(true);
  module.Update();
  EXPECT_STREQ(module.GetText(), "hiaa");

  module.ClearText();
  EXPECT_STREQ(module.GetText(), "");
  EXPECT_EQ(module.GetTextCursor(), 0);
}

TEST_F(InputTest, CaptureMouseFollowsTheDisplayMode) {
  Variable fullscreen("v_fullscreen", 0, 0, true);
  vars->Register(&fullscreen);
  module.Init();
  module.CaptureMouse(false);
  EXPECT_FALSE(module.mouseHeld);
  EXPECT_FALSE(Device(MOUSE).acquired);
  // Activation acquires the mouse even when it is not held. Deactivation then lets it go, unlike a
  // held mouse, which stays acquired.
  module.Activate(true);
  EXPECT_TRUE(Device(MOUSE).acquired);
  module.Activate(false);
  EXPECT_FALSE(Device(MOUSE).acquired);

  // Full screen without mouse capture: the mouse stays held and the device is left alone.
  fullscreen = 1;
  i_captureMouse = 0;
  module.CaptureMouse(false);
  EXPECT_TRUE(module.mouseHeld);
  // Still released from the Activate(false) above: CaptureMouse changed only the flag.
  EXPECT_FALSE(Device(MOUSE).acquired);
  // The variable is local, so it has to leave the registry before the function ends.
  vars->Unregister(&fullscreen);
}

// The translation the text line uses, on the display's (US) layout.
TEST(KeyTranslation, ModifierAndLockKeys) {
  ASSERT_TRUE(PlatformVideoInit()) << "no X display";
  enum { SHIFT = KEYMOD_SHIFT, CTRL = KEYMOD_CONTROL, CAPS = KEYMOD_CAPS_LOCK,
         NUM = KEYMOD_NUM_LOCK };
  struct Case {
    int scan;
    int modifiers;
    int character;
  };
  // A character of 0 means that the key types nothing. Caps Lock and Shift cancel out on letters.
  // Control turns a letter into its place in the alphabet, with or without Shift, so scan code 44,
  // Z, gives 26; digits give 0 and space stays a space. Keypad digits and the point need Num Lock,
  // and Shift takes the digit away again, while *, + and / work without it.
  const Case cases[] = {
      {30, 0, 'a'},           {30, SHIFT, 'A'},      {30, CAPS, 'A'},
      {30, CAPS | SHIFT, 'a'}, {3, SHIFT, '@'},      {40, SHIFT, '"'},
      {30, CTRL, 1},          {44, CTRL | SHIFT, 26}, {26, CTRL, 27},
      {3, CTRL | SHIFT, 0},   {3, CTRL, 0},          {57, CTRL, ' '},
      {71, 0, 0},             {71, NUM, '7'},        {71, NUM | SHIFT, 0},
      {83, NUM, '.'},         {83, 0, 0},            {55, 0, '*'},
      {78, SHIFT, '+'},       {181, 0, '/'},         {55, CTRL, 0},
      {28, 0, '\r'},          {59, 0, 0},            {255, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslateScanCode(c.scan, c.modifiers), c.character)
        << c.scan << " with " << c.modifiers;
  }
}

TEST(KeyNames, NamesAndCodes) {
  // Names need neither Init nor a receiver.
  Win32Input module;
  struct Named {
    int code;
    const char* name;
  };
  // Codes without a name of their own come out as "Key" and the number, negative ones included.
  const Named names[] = {{1, "Escape"},           {59, ";"},
                         {30, "Key 30"},          {65, "A"},
                         {122, "z"},              {123, ""},
                         {28, "Enter"},           {219, "Left Sytem"},
                         {156, "KP Enter"},       {259, "Mouse button 1"},
                         {264, "Wheel down"},     {300, "Key 300"},
                         {INT_MIN, "Key -2147483648"}};
  for (const Named& n : names) EXPECT_STREQ(module.KeyName(n.code), n.name) << n.code;

  struct Coded {
    const char* name;
    int code;
  };
  // Longer names match in any case, but a single letter stands for its own character code, so "A"
  // is 65 and "a" is 97. A number too large for int is held at INT_MAX, and unknown or null names
  // give 0.
  const Coded codes[] = {{"ESCAPE", 1},    {"Key 30", 30},      {"A", 65},
                         {"a", 97},        {"", 112},           {"F1", 59},
                         {"wheel DOWN", 264}, {"left sytem", 219}, {"Xy", 0},
                         {"Enter", 28},    {"Key 99999999999", INT_MAX},
                         {"Zzzz", 0},      {"~", 0},            {nullptr, 0}};
  for (const Coded& c : codes) {
    EXPECT_EQ(module.KeyCode(c.name), c.code) << (c.name != nullptr ? c.name : "(null)");
  }
}

}  // namespace
