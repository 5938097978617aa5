#pragma once

#include <cstdint>

#include "Platform/PlatformMessage.h"
#include "Tessaro/Win32Display.h"

// The program's one main window, with its window procedure and the screen under it.
// Windowed or full screen by v_fullscreen; full screen switches the display mode when shown
// and gives it back while the application is inactive.
class Win32Window {
 public:
  explicit Win32Window(DisplayBackend& backend = SdlDisplay());
  ~Win32Window();

  // True; failure to make the window is fatal.
  bool Create();
  void Show();
  void Destroy();
  // Full-screen activation and deactivation; nothing for a windowed window.
  void SetActive(bool active, bool minimize);
  long WindowProc(const PlatformMessage& message);
  // The procedure of the window: forwards every message to the one window object.
  static long MainWindowProc(const PlatformMessage& message);

  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  int instance = 0;
  bool cursorHidden = false;  // stands for the cursor saved when activation hid it
  DisplayMode requested;
  Win32Display display;
  bool created = false;
  bool active = false;
  bool fullscreen = false;

 private:
  uint32_t Handle() const;
  void Place();
  float OverbrightFactor() const;
  void OnActivateApp(bool activating);
  void OnActivate(bool activating, bool minimized);
};
