/*
 * Exports that create and free the library's single ui object, whose Frame counts calls and can
 * make the game quit.
 */
#include "UI/UI.h"

#include <new>

#include "Common/Report.h"
#include "Common/TesIGame.h"
#include "Common/TesIVarSystem.h"

#define UI_EXPORT extern "C" __attribute__((visibility("default")))

ModuleImport uiImport = {};

namespace {

UI* made = nullptr;

}  // namespace

UI::UI(const ModuleImport& from) : import(from), frames(0), quitQueued(false) {}

void UI::Init(int) {
  frames = 0;
  quitQueued = false;
}

void UI::Frame(int) {
  ++frames;
  const int quitAfter = import.vars->GetInt("ui_quitAfterFrames");
  // With ui_quitAfterFrames at 3, calls 1 and 2 return here and call 3 queues; quitQueued then
  // stops repeats until Init.
  if (quitAfter <= 0 || frames < quitAfter || quitQueued) return;
  ReportError("--- ui: %d frames run, quitting\n", frames);
  import.game->QueueCommand("quit", nullptr);
  quitQueued = true;
}

UI_EXPORT void CreateUI(TesIUI** ui, const ModuleImport* import) {
  if (import == nullptr) AssertFailed("import", __FILE__, __LINE__);
  // Copied before the instance check, so LibraryOutput has this caller's device when the refusal
  // is reported.
  uiImport = *import;
  if (made != nullptr) {
    ReportError("*** Error : Only one UI instance is allowed.\n");
    *ui = nullptr;
    return;
  }
  // A failed allocation hands back null.
  made = new (std::nothrow) UI(*import);
  *ui = made;
}

UI_EXPORT void DeleteUI(TesIUI* ui) {
  if (made == nullptr) AssertFailed("made", __FILE__, __LINE__);
  if (ui != made) AssertFailed("ui == made", __FILE__, __LINE__);
  delete made;
  made = nullptr;
}
