#include "Game/source/GameCommands.h"

#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Common/Report.h"
#include "Common/TesICmdSystem.h"
#include "Common/TesIEngine.h"
#include "Common/TesIVarSystem.h"
#include "Common/Tokenizer.h"
#include "Common/ViewSetup.h"
#include "Game/source/Demo.h"
#include "Game/source/Game.h"
#include "Platform/SafePath.h"

namespace {

// The game whose commands are registered; the handlers and the progress display act on it.
Game* owner = nullptr;

// The name the command was given on its line, into name; false (with the command's syntax
// message) when there is none.
bool ReadName(Tokenizer* tokens, const char* syntax, char (&name)[Tokenizer::TOKEN_SIZE]) {
  if (!tokens->GetToken(false)) {
    ReportError("%s", syntax);
    return false;
  }
  snprintf(name, sizeof name, "%s", tokens->token);
  return true;
}

bool IsNoName(const char* name) { return name[0] == '\0' || strcasecmp(name, "noname") == 0; }

// Names from the console, the command line, scripts and the libraries name files below the
// game's folders and nothing outside them.
bool IsSafeName(const char* command, const char* name) {
  if (IsSafeRelativePath(name)) return true;
  ReportError("*** %s %s: the name leaves the game folder\n", command, name);
  return false;
}

char* CopyText(const char* text) {
  const size_t size = strlen(text) + 1;
  char* copy = static_cast<char*>(malloc(size));
  TES_ASSERT(copy != nullptr);
  memcpy(copy, text, size);
  return copy;
}

}  // namespace

void Cmd_Map(Tokenizer* tokens) {
  char name[Tokenizer::TOKEN_SIZE];
  if (!ReadName(tokens, "*** sintax error:\n--- map 'mapname'\n", name)) return;
  if (IsNoName(name) || !IsSafeName("map", name)) return;
  owner->UnloadMap();
  if (vars->GetInt("v_width") == 0 || vars->GetInt("v_height") == 0) {
    ReportError("*** something is going wrong with v_width and/or v_height\n");
  }
  owner->StartMap(false, name);
}

void Cmd_Play(Tokenizer* tokens) {
  char name[Tokenizer::TOKEN_SIZE];
  if (!ReadName(tokens, "*** sintax error:\n--- play 'demoname'\n", name)) return;
  if (IsNoName(name) || !IsSafeName("play", name)) return;
  demo.LoadFile(name);
  demo.StartPlayback(*owner);
}

void Cmd_Record(Tokenizer* tokens) {
  if (!owner->IsMapRunning()) {
    ReportError("*** error:\n --- no map loaded\n");
    return;
  }
  if (!tokens->GetToken(false)) {
    demo.StartRecord(*owner, nullptr);
    return;
  }
  char name[Tokenizer::TOKEN_SIZE];
  snprintf(name, sizeof name, "%s", tokens->token);
  if (IsSafeName("record", name)) demo.StartRecord(*owner, name);
}

void Cmd_Quit(Tokenizer*) { owner->QueueCommand("quit", nullptr); }

bool DrawScreenText(int percent, const char* format, ...) {
  static char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  const int font = owner != nullptr ? owner->Font() : -1;
  engine->DrawString(text, font, 50.0f, 4.0f * static_cast<float>(percent), 1.0f, 0);
  // Only the viewport counts in this frame; the rest is a plain view from the origin.
  ViewSetup view;
  view.x = 0.0f;
  view.y = 0.0f;
  view.width = 640.0f;
  view.height = 480.0f;
  view.fov = 90.0f;
  view.aspect = 640.0f / 480.0f;
  view.origin = {0.0f, 0.0f, 0.0f};
  view.angles = {0.0f, 0.0f, 0.0f};
  view.axis.SetIdentity();
  engine->SetView(&view);
  engine->DrawOverlays();
  engine->EndFrame();
  return true;
}

void Game::QueueCommand(const char* name, const char* args) {
  if (name == nullptr) AssertFailed("cmd", __FILE__, __LINE__);
  if (cmdCount == MAX_QUEUED) TES_FATAL("*** error : command buffer overloaded\n");
  cmdName[cmdCount] = CopyText(name);
  cmdArgs[cmdCount] = args != nullptr ? CopyText(args) : nullptr;
  ++cmdCount;
}

void Game::FreeQueuedCommands() {
  for (int i = 0; i < cmdCount; ++i) {
    free(cmdName[i]);
    free(cmdArgs[i]);
    cmdName[i] = nullptr;
    cmdArgs[i] = nullptr;
  }
  cmdCount = 0;
}

// Runs the queue by position; commands queued meanwhile run in the same pass. A command that
// unloads the map empties the queue under it, so each entry leaves the queue before it runs.
void Game::RunQueuedCommands() {
  for (int pos = 0; pos < cmdCount; ++pos) {
    const char* word = cmdName[pos];
    if (strcmp(word, "quit") == 0) {
      FreeQueuedCommands();
      UnloadMap();
      running = 0;
      return;
    }
    if (strcmp(word, "end") == 0) {
      FreeQueuedCommands();
      UnloadMap();
      return;
    }
    if (strcmp(word, "vidrestart") == 0) {
      FreeQueuedCommands();
      running = 2;
      return;
    }
    char* name = cmdName[pos];
    char* args = cmdArgs[pos];
    cmdName[pos] = nullptr;
    cmdArgs[pos] = nullptr;
    Tokenizer tokens;
    tokens.SetString(args);
    cmds->Execute(name, &tokens);
    free(name);
    free(args);
    // What a command queued into this position while unloading the map goes unrun.
    if (pos < cmdCount) {
      free(cmdName[pos]);
      free(cmdArgs[pos]);
      cmdName[pos] = nullptr;
      cmdArgs[pos] = nullptr;
    }
  }
  FreeQueuedCommands();
}

void Game::RegisterCommands() {
  owner = this;
  commands[0] = new Command{"map", Cmd_Map};
  commands[1] = new Command{"play", Cmd_Play};
  commands[2] = new Command{"record", Cmd_Record};
  commands[3] = new Command{"quit", Cmd_Quit};
  for (Command* command : commands) cmds->AddCommand(command);
  engine->SetProgressCallback(DrawScreenText);
}

void Game::UnregisterCommands() {
  for (Command*& command : commands) {
    if (command == nullptr) continue;
    cmds->RemoveCommand(command);
    delete command;
    command = nullptr;
  }
  owner = nullptr;
}
