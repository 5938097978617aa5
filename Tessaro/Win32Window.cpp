/*
 * Creates the main window, shows it in the requested mode and gives the desktop back when it loses
 * focus or is destroyed. Create comes first, since it saves the desktop and sets wnd_handle,
 * through which both this code and the display find the window; Show and finally Destroy follow.
 * Activation messages travel from MainWindowProc through WindowProc to OnActivate, which calls
 * SetActive to switch modes in full screen.
 */
#include "Tessaro/Win32Window.h"

#include "Common/Report.h"
#include "Common/TesIInput.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesIVarSystem.h"
#include "Kernel/include/Modules.h"
#include "Platform/SdlWindow.h"
#include "Tessaro/DisplayVariables.h"

namespace {

// The window procedure is static and reaches the object through this pointer, which the latest
// constructed window holds.
Win32Window* mainWindow = nullptr;

}  // namespace

Win32Window::Win32Window(DisplayBackend& backend) : display(backend) { mainWindow = this; }

Win32Window::~Win32Window() {
  if (mainWindow == this) mainWindow = nullptr;
}

uint32_t Win32Window::Handle() const { return static_cast<uint32_t>(wnd_handle.intValue); }

long Win32Window::MainWindowProc(const PlatformMessage& message) {
  if (mainWindow == nullptr) return DefaultWindowProc(message);
  return mainWindow->WindowProc(message);
}

bool Win32Window::Create() {
  out->Print("--- Creating Window\n");
  instance = vars->GetInt("sys_instance");
  requested = DisplayMode{v_width.intValue, v_height.intValue, v_colorBits.intValue, v_hz.intValue};
  // Must precede window creation: the sizes and positions below come from the saved desktop.
  display.SaveDesktop();

  uint32_t window;
  if (v_fullscreen.intValue != 0) {
    // Covers the desktop at its present mode; the requested mode is not set until Show.
    window = CreatePlatformWindow(TES_PROGRAM_TITLE, WINDOW_POPUP_TOPMOST, 0, 0,
                                  display.desktop.width, display.desktop.height, MainWindowProc);
    vars->SetInt("wnd_handle", static_cast<int>(window), 0);
    fullscreen = true;
  } else {
    window = CreatePlatformWindow(TES_PROGRAM_TITLE, WINDOW_CAPTION, 0, 0, requested.width,
                                  requested.height, MainWindowProc);
    vars->SetInt("wnd_handle", static_cast<int>(window), 0);
    fullscreen = false;
    // A window runs at the desktop's depth and rate, so the variables are made to report those
    // instead of the requested ones.
    vars->SetInt("v_width", requested.width, 0);
    vars->SetInt("v_height", requested.height, 0);
    vars->SetInt("v_colorBits", display.desktop.bits, 0);
    vars->SetInt("v_hz", display.desktop.hz, 0);
    int x, y, clientWidth, clientHeight;
    if (GetPlatformWindowRect(window, &x, &y, &clientWidth, &clientHeight)) {
      // Enlarges the window by what its frame took from the client area: if 640 was requested and
      // the client got 632, the new width is 1280 - 632 = 648. Centring uses the requested size,
      // so x is 192 on a desktop 1024 wide.
      MovePlatformWindow(window, (display.desktop.width - requested.width) / 2,
                         (display.desktop.height - requested.height) / 2,
                         2 * requested.width - clientWidth, 2 * requested.height - clientHeight);
    }
  }
  if (wnd_handle.intValue == 0) TES_FATAL("Error creating window\n");
  created = true;
  return true;
}

float Win32Window::OverbrightFactor() const { return r_overBrightBits.intValue == 1 ? 2.0f : 1.0f; }

// Uses the display's current mode, so it has to be repeated after each mode change.
void Win32Window::Place() {
  MovePlatformWindow(Handle(), 0, 0, display.current.width, display.current.height);
}

void Win32Window::Show() {
  uint32_t window = Handle();
  if (fullscreen) {
    display.SetDisplayMode(requested);
    Place();
    ShowPlatformWindow(window);
    RaisePlatformWindow(window);
    display.SetGamma(v_gamma.floatValue, OverbrightFactor());
  } else {
    // The renderer darkens its colours whenever the hardware ramp is taken with overbright
    // bits on, so the windowed ramp carries the overbright factor too.
    display.SetGamma(v_gamma.floatValue, OverbrightFactor());
    ShowPlatformWindow(window);
    RaisePlatformWindow(window);
  }
}

// Leaving restores the gamma and then the mode, and minimizes last; returning shows the window
// before switching the mode and sets the gamma at the end.
void Win32Window::SetActive(bool activate, bool minimize) {
  if (!fullscreen) return;
  uint32_t window = Handle();
  if (activate) {
    cursorHidden = true;
    ShowPlatformCursor(false);
    RestorePlatformWindow(window);
    Place();
    ShowPlatformWindow(window);
    display.SetDisplayMode(requested);
    Place();
    display.SetGamma(v_gamma.floatValue, OverbrightFactor());
  } else {
    display.RestoreGamma();
    Place();
    display.RestoreDesktop();
    Place();
    if (minimize) MinimizePlatformWindow(window);
  }
}

void Win32Window::OnActivateApp(bool activating) {
  if (activating) {
    ShowPlatformCursor(false);
    CapturePlatformMouse(Handle());
  } else {
    cursorHidden = false;
    ShowPlatformCursor(true);
    CapturePlatformMouse(0);
  }
}

void Win32Window::OnActivate(bool activating, bool minimized) {
  // Repeated messages for the same state stop here, so input and the screen mode switch only on a
  // real change.
  if (activating == active) return;
  if (input != nullptr) input->Activate(activating);
  active = activating;
  // Until Create has finished, activation does not touch the mode. Minimizing is asked for only
  // when focus is lost and the window is not already minimized.
  if (fullscreen && created) SetActive(activating, !activating && !minimized);
}

long Win32Window::WindowProc(const PlatformMessage& message) {
  switch (message.kind) {
    case MESSAGE_CLOSE:
      // The user cannot close the window: the game ends the program itself.
      return 0;
    case MESSAGE_ACTIVATE:
    case MESSAGE_DEACTIVATE: {
      bool activating = message.kind == MESSAGE_ACTIVATE;
      OnActivateApp(activating);
      OnActivate(activating, IsPlatformWindowMinimized(Handle()));
      break;
    }
    default:
      break;
  }
  return DefaultWindowProc(message);
}

void Win32Window::Destroy() {
  out->Print("--- Destroying window\n");
  // Needs the window's device context, so it comes before the window is destroyed.
  display.RestoreGamma();
  if (fullscreen) {
    SetActive(false, false);
    // Cleared before the window goes, so that a late activation message cannot switch the mode
    // again.
    fullscreen = false;
  }
  CapturePlatformMouse(0);
  if (wnd_handle.intValue != 0) {
    DestroyPlatformWindow(Handle());
    vars->SetInt("wnd_handle", 0, 0);
  }
  created = false;
}
