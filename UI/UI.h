#pragma once

#include "Common/ModuleImport.h"
#include "Common/TesIUI.h"

// The smallest ui the game runs with: never active, so the player always has the keys. When
// the variable ui_quitAfterFrames is above 0, the frame of that number after Init queues
// "quit" once.
class UI final : public TesIUI {
 public:
  explicit UI(const ModuleImport& import);

  int GetVersion() override { return 0x00010000; }
  void Init(int timeMs) override;
  void Shutdown() override {}
  void KeyEvent(int, int) override {}
  bool IsActive() override { return false; }
  void MouseEvent(float, float) override {}
  void Frame(int timeMs) override;
  void SetState(int, const char*) override {}

  UI(const UI&) = delete;
  UI& operator=(const UI&) = delete;

 private:
  ModuleImport import;
  int frames;
  bool quitQueued;
};

// The library's copy of the game's services, for its reports.
extern ModuleImport uiImport;
