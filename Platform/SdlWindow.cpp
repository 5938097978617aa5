/*
 * Wraps SDL windows, events and surfaces behind window ids and opaque bitmap pointers.
 * CreatePlatformWindow starts SDL video if needed, makes the window hidden and stores its
 * procedure by id. PeekPlatformMessage then takes one SDL event at a time and turns it into a
 * PlatformMessage, and DispatchPlatformMessage gives that to the procedure of its window or else
 * to DefaultWindowProc. An id is looked up through Find before SDL touches the window, so an id
 * that is unknown or 0, or a lost display, counts as no window.
 */
#include "Platform/SdlWindow.h"

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/DisplayConnection.h"
#include "Platform/Keyboard.h"
#include "Platform/SdlKeyCodes.h"

namespace {

struct WindowEntry {
  uint32_t id;
  PlatformWindowProc procedure;
};
std::vector<WindowEntry> windows;

// Once the display is lost its windows are gone with it: SDL would wait for the dead server's
// answers to a window's calls, so none is made.
SDL_Window* Find(uint32_t window) {
  return window != 0 && !DisplayConnectionLost() ? SDL_GetWindowFromID(window) : nullptr;
}

// SDL's clean-up would wait for ever for a display that is lost.
void QuitSdl() {
  if (!DisplayConnectionLost()) SDL_Quit();
}

PlatformMessageKind WindowEventKind(uint8_t event) {
  switch (event) {
    case SDL_WINDOWEVENT_CLOSE: return MESSAGE_CLOSE;
    case SDL_WINDOWEVENT_FOCUS_GAINED: return MESSAGE_ACTIVATE;
    case SDL_WINDOWEVENT_FOCUS_LOST: return MESSAGE_DEACTIVATE;
    default: return MESSAGE_OTHER;
  }
}

// Fills in only what an event carries. Text, motion and wheel events stay MESSAGE_OTHER but keep
// their window, so dispatch still brings them to its procedure; an event not listed keeps window 0
// and ends in DefaultWindowProc.
PlatformMessage MessageOf(const SDL_Event& event) {
  PlatformMessage message;
  switch (event.type) {
    case SDL_QUIT: message.kind = MESSAGE_QUIT; break;
    case SDL_WINDOWEVENT:
      message.kind = WindowEventKind(event.window.event);
      message.window = event.window.windowID;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      message.kind = event.type == SDL_KEYDOWN ? MESSAGE_KEY_DOWN : MESSAGE_KEY_UP;
      message.window = event.key.windowID;
      message.virtualKey = VirtualKeyFromSdl(event.key.keysym.scancode);
      message.scanCode = ScanCodeFromSdl(event.key.keysym.scancode);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      message.kind = event.type == SDL_MOUSEBUTTONDOWN ? MESSAGE_BUTTON_DOWN : MESSAGE_BUTTON_UP;
      message.window = event.button.windowID;
      message.virtualKey = VirtualKeyFromSdlButton(event.button.button);
      break;
    case SDL_TEXTINPUT: message.window = event.text.windowID; break;
    case SDL_MOUSEMOTION: message.window = event.motion.windowID; break;
    case SDL_MOUSEWHEEL: message.window = event.wheel.windowID; break;
    default: break;
  }
  return message;
}

}  // namespace

bool PlatformVideoInit() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  // The window stays open when the user closes it; focus loss does not minimise it.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Software-drawn windows (the splash) paint through the X server, not a GL renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  // A write to the display's socket once the server is gone fails rather than ending the
  // program before it can save what it holds.
  signal(SIGPIPE, SIG_IGN);
  static bool quitRegistered = false;
  if (!quitRegistered) {
    atexit(QuitSdl);
    quitRegistered = true;
  }
  // The visual of an OpenGL window is fixed when the window is made.
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Kept loaded for the whole run rather than unloaded with the last OpenGL window.
  SDL_GL_LoadLibrary(nullptr);
  SDL_DisableScreenSaver();
  return true;
}

uint32_t CreatePlatformWindow(const char* title, PlatformWindowStyle style, int x, int y,
                              int width, int height, PlatformWindowProc procedure) {
  if (!PlatformVideoInit() || DisplayConnectionLost()) return 0;
  Uint32 flags = SDL_WINDOW_HIDDEN;
  switch (style) {
    case WINDOW_CAPTION: flags |= SDL_WINDOW_OPENGL; break;
    case WINDOW_POPUP_TOPMOST:
      flags |= SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
      break;
    // No OpenGL flag here: PaintBitmap draws through the window surface, which SDL does not allow
    // to be mixed with OpenGL on one window.
    case WINDOW_SPLASH:
      flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP;
      break;
  }
  SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, flags);
  if (window == nullptr) return 0;
  uint32_t id = SDL_GetWindowID(window);
  WatchDisplayConnection(id);
  windows.push_back(WindowEntry{id, procedure});
  return id;
}

void DestroyPlatformWindow(uint32_t window) {
  SDL_Window* sdl = Find(window);
  if (sdl == nullptr) return;
  // The entry goes before the window does, so messages still queued for this id find no procedure
  // and fall to the default.
  for (size_t i = 0; i < windows.size(); ++i) {
    if (windows[i].id == window) {
      windows.erase(windows.begin() + i);
      break;
    }
  }
  SDL_DestroyWindow(sdl);
}

bool PlatformWindowExists(uint32_t window) { return Find(window) != nullptr; }

void ShowPlatformWindow(uint32_t window) {
  if (SDL_Window* sdl = Find(window)) SDL_ShowWindow(sdl);
}

void RaisePlatformWindow(uint32_t window) {
  if (SDL_Window* sdl = Find(window)) {
    SDL_RaiseWindow(sdl);
    SDL_SetWindowInputFocus(sdl);
  }
}

void MinimizePlatformWindow(uint32_t window) {
  if (SDL_Window* sdl = Find(window)) SDL_MinimizeWindow(sdl);
}

void RestorePlatformWindow(uint32_t window) {
  if (SDL_Window* sdl = Find(window)) SDL_RestoreWindow(sdl);
}

bool IsPlatformWindowMinimized(uint32_t window) {
  SDL_Window* sdl = Find(window);
  return sdl != nullptr && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

void MovePlatformWindow(uint32_t window, int x, int y, int width, int height) {
  SDL_Window* sdl = Find(window);
  if (sdl == nullptr) return;
  SDL_SetWindowSize(sdl, width, height);
  SDL_SetWindowPosition(sdl, x, y);
}

bool GetPlatformWindowRect(uint32_t window, int* x, int* y, int* width, int* height) {
  SDL_Window* sdl = Find(window);
  if (sdl == nullptr) return false;
  SDL_GetWindowPosition(sdl, x, y);
  SDL_GetWindowSize(sdl, width, height);
  return true;
}

bool PeekPlatformMessage(PlatformMessage* message) {
  SDL_Event event;
  // Polling also pumps SDL, which is when event watches see new input. The event leaves the queue,
  // so each message must be dispatched or it is lost.
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0 || SDL_PollEvent(&event) == 0) return false;
  *message = MessageOf(event);
  return true;
}

bool IsQuitMessage(const PlatformMessage& message) { return message.kind == MESSAGE_QUIT; }

long DispatchPlatformMessage(const PlatformMessage& message) {
  for (const WindowEntry& entry : windows) {
    // Returns at once after the call: the procedure may create or destroy windows, and that would
    // invalidate the loop over the vector.
    if (entry.id == message.window && entry.procedure != nullptr) return entry.procedure(message);
  }
  return DefaultWindowProc(message);
}

long DefaultWindowProc(const PlatformMessage& message) {
  // A window procedure that returns without coming here leaves this step out, so key messages it
  // handles itself do not reach KeyStateMessage through it.
  KeyStateMessage(message);
  return 0;
}

void ShowPlatformCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void CapturePlatformMouse(uint32_t window) {
  // SDL's capture takes no window, so the id only decides on or off; 0 or a window that is gone
  // releases the mouse.
  SDL_CaptureMouse(Find(window) != nullptr ? SDL_TRUE : SDL_FALSE);
}

// Null when the file cannot be loaded. This and CreateBitmap return an SDL surface that the caller
// owns and passes to FreeBitmap.
void* LoadBitmapFile(const char* path) { return SDL_LoadBMP(path); }

void* CreateBitmap(int width, int height, const uint8_t* rows) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24,
                                                        SDL_PIXELFORMAT_BGR24);
  if (surface == nullptr) return nullptr;
  for (int y = 0; y < height; ++y) {
    // Source rows are packed, three bytes a pixel in blue, green, red order, top row first, while
    // the surface's rows may be padded: at width 5 a source row is 15 bytes and the pitch can be
    // 16. So each row is copied on its own.
    memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, rows + y * width * 3,
           static_cast<size_t>(width) * 3);
  }
  return surface;
}

void GetBitmapSize(void* bitmap, int* width, int* height) {
  auto* surface = static_cast<SDL_Surface*>(bitmap);
  *width = surface != nullptr ? surface->w : 0;
  *height = surface != nullptr ? surface->h : 0;
}

void FreeBitmap(void* bitmap) { SDL_FreeSurface(static_cast<SDL_Surface*>(bitmap)); }

void PaintBitmap(uint32_t window, void* bitmap) {
  SDL_Window* sdl = Find(window);
  if (sdl == nullptr || bitmap == nullptr) return;
  SDL_Surface* target = SDL_GetWindowSurface(sdl);
  if (target == nullptr) return;
  // Black first, since a bitmap smaller than the window leaves the rest uncovered; it is drawn
  // from the top left corner, unscaled.
  SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  SDL_BlitSurface(static_cast<SDL_Surface*>(bitmap), nullptr, target, nullptr);
  SDL_UpdateWindowSurface(sdl);
  // Lets SDL handle pending window system events even when no message loop runs yet; they stay
  // queued for PeekPlatformMessage.
  SDL_PumpEvents();
}
