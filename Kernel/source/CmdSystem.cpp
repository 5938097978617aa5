/*
 * Keeps the table of console commands and runs command text from files or strings. ExecFile and
 * ExecString both feed a tokenizer to RunTokens, which takes a name and lets Execute find the
 * command; the command then reads its arguments from the same tokenizer. The table holds pointers
 * to commands owned elsewhere, so each must outlive its entry. Init has to come before the other
 * table calls, which assert it.
 */
#include "Kernel/source/CmdSystem.h"

#include <climits>
#include <cstring>

#include "Common/Report.h"
#include "Common/TesIFileSystem.h"
#include "Common/TesIVarSystem.h"
#include "Common/Tokenizer.h"
#include "Kernel/include/Modules.h"

namespace {

// "echo word": reports the one word that follows on the same line.
void Cmd_Echo(Tokenizer* tokens) {
  if (tokens->GetToken(false)) ReportError("%s\n", tokens->token);
}

// "set name value": sets the variable, creating it when nobody has registered the name.
void Cmd_Set(Tokenizer* tokens) {
  if (!tokens->GetToken(false)) {
    ReportError("*** sintax error:\n--- set varname value\n");
    return;
  }
  // The value's read overwrites the token.
  char name[Tokenizer::TOKEN_SIZE];
  // Copies the whole buffer, so the next line ends the name in case no zero was within it.
  memcpy(name, tokens->token, sizeof(name));
  name[sizeof(name) - 1] = 0;
  if (!tokens->GetToken(false)) {
    ReportError("*** sintax error:\n--- set varname value\n");
    return;
  }
  vars->CreateString(name, tokens->token, 0);
}

Command echoCommand = {"echo", Cmd_Echo};
Command setCommand = {"set", Cmd_Set};

}  // namespace

CmdSystem::CmdSystem() : init(false), commands(), count(0) {}

int CmdSystem::Init() {
  TES_ASSERT(init==false);
  count = 0;
  for (Command*& slot : commands) slot = nullptr;
  // Must be set before the two built-in commands are added, because AddCommand asserts it.
  init = true;
  AddCommand(&echoCommand);
  AddCommand(&setCommand);
  return 1;
}

int CmdSystem::Shutdown() {
  TES_ASSERT(init==true);
  Clear();
  count = 0;
  return 1;
}

void CmdSystem::AddCommand(Command* command) {
  TES_ASSERT(init==true);
  // The count equals the filled slots, so below the limit the loop is sure to find a free one.
  if (count >= MAX_COMMANDS) TES_FATAL("Too many commands!\n");
  for (Command*& slot : commands) {
    if (slot == nullptr) {
      slot = command;
      ++count;
      return;
    }
  }
}

void CmdSystem::RemoveCommand(Command* command) {
  TES_ASSERT(init==true);
  for (Command*& slot : commands) {
    if (slot != nullptr && slot == command) {
      // The hole is filled by a later AddCommand, so slot order need not be the order of adding.
      slot = nullptr;
      --count;
      return;
    }
  }
}

// The first match in slot order wins when two commands share a name.
bool CmdSystem::Execute(const char* name, Tokenizer* tokens) {
  TES_ASSERT(init==true);
  for (Command* command : commands) {
    if (command != nullptr && command->Matches(name)) {
      command->Invoke(tokens);
      return true;
    }
  }
  return false;
}

void CmdSystem::Clear() {
  TES_ASSERT(init==true);
  for (Command*& slot : commands) slot = nullptr;
  count = 0;
}

void CmdSystem::ExecFile(const char* fileName) {
  FileData* file = fsys->OpenFile(fileName, true);
  if (file == nullptr) return;
  // The tokenizer takes its size as an int; a larger file is not run, but still closed.
  if (file->size <= INT_MAX) {
    Tokenizer tokens;
    tokens.SetBuffer(reinterpret_cast<const char*>(file->data), static_cast<int>(file->size));
    RunTokens(tokens);
  }
  fsys->CloseFile(file);
}

void CmdSystem::ExecString(const char* text) {
  Tokenizer tokens;
  tokens.SetString(text);
  RunTokens(tokens);
}

// Stops at the first unknown name, since its arguments would otherwise be taken for commands.
void CmdSystem::RunTokens(Tokenizer& tokens) {
  while (tokens.GetToken(true)) {
    if (!Execute(tokens.token, &tokens)) {
      ReportError("*** Command \"%s\" not found\n", tokens.token);
      return;
    }
  }
}
