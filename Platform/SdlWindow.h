#pragma once

#include <cstdint>

#include "Platform/PlatformMessage.h"

// The program's windows over SDL. A window is named by its SDL window id (never 0); its
// messages, made from SDL's events, are handed to the window procedure given at creation by
// DispatchPlatformMessage.

typedef long (*PlatformWindowProc)(const PlatformMessage& message);

// Starts SDL's video and events once; false when there is no display.
bool PlatformVideoInit();

enum PlatformWindowStyle {
  WINDOW_CAPTION,        // an application window with a title bar
  WINDOW_POPUP_TOPMOST,  // a borderless window above the others (full screen)
  WINDOW_SPLASH,         // a borderless window without a taskbar entry, drawn in software
};

// Creates a hidden window whose client area is width x height at (x, y); 0 on failure.
// Windows other than the splash can take an OpenGL context.
uint32_t CreatePlatformWindow(const char* title, PlatformWindowStyle style, int x, int y,
                              int width, int height, PlatformWindowProc procedure);
void DestroyPlatformWindow(uint32_t window);
bool PlatformWindowExists(uint32_t window);

void ShowPlatformWindow(uint32_t window);
void RaisePlatformWindow(uint32_t window);
void MinimizePlatformWindow(uint32_t window);
void RestorePlatformWindow(uint32_t window);
bool IsPlatformWindowMinimized(uint32_t window);
void MovePlatformWindow(uint32_t window, int x, int y, int width, int height);
bool GetPlatformWindowRect(uint32_t window, int* x, int* y, int* width, int* height);

// Takes the next waiting message; false when none is waiting.
bool PeekPlatformMessage(PlatformMessage* message);
bool IsQuitMessage(const PlatformMessage& message);
// Calls the procedure of the window the message is for; messages for no window of ours go
// to default processing.
long DispatchPlatformMessage(const PlatformMessage& message);
// What a window procedure does with a message it does not handle.
long DefaultWindowProc(const PlatformMessage& message);

void ShowPlatformCursor(bool show);
// Captures the mouse to the window (0 releases the capture).
void CapturePlatformMouse(uint32_t window);

// Bitmaps for software-drawn windows, read from BMP files or made from pixels.
void* LoadBitmapFile(const char* path);
// A 24-bit bitmap from rows of blue, green, red bytes, top row first.
void* CreateBitmap(int width, int height, const uint8_t* rows);
void GetBitmapSize(void* bitmap, int* width, int* height);
void FreeBitmap(void* bitmap);
// Paints the bitmap at the top-left of the window's client area, at once.
void PaintBitmap(uint32_t window, void* bitmap);
