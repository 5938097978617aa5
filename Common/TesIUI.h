#pragma once

struct ModuleImport;

// What the ui library is told about the running map.
enum UIState {
  TES_UI_NOMAP = 1,
  TES_UI_INGAME = 2,
};

// The user-interface library's object, as the game calls it. Slot order is shared by every
// ui library.
class TesIUI {
 public:
  // (major << 16) | minor; printed, never compared.
  virtual int GetVersion() = 0;
  virtual void Init(int timeMs) = 0;
  virtual void Shutdown() = 0;
  // Only while active: a key went down (1) or up (0).
  virtual void KeyEvent(int key, int down) = 0;
  // While active the ui has the keyboard and mouse, and the player does not move.
  virtual bool IsActive() = 0;
  virtual void MouseEvent(float dx, float dy) = 0;
  virtual void Frame(int timeMs) = 0;
  // TES_UI_INGAME with the map's name when a map has started, TES_UI_NOMAP with null after
  // every unload.
  virtual void SetState(int state, const char* mapName) = 0;

 protected:
  ~TesIUI() = default;
};

// The ui library's exports. CreateUI stores the new object in *ui (null when it made none).
extern "C" {
typedef void (*CreateUIFunc)(TesIUI** ui, const ModuleImport* import);
typedef void (*DeleteUIFunc)(TesIUI* ui);
}
