#pragma once

#include "Common/TesICmdSystem.h"

struct Tokenizer;

// The console's command table: 256 slots, each command in the lowest free one. Runs text
// from command files, the command line and the console, one command after another.
class CmdSystem final : public TesICmdSystem {
 public:
  CmdSystem();

  int GetVersion() override { return 1; }
  int Init() override;
  int Shutdown() override;
  void AddCommand(Command* command) override;
  void RemoveCommand(Command* command) override;
  bool Execute(const char* name, Tokenizer* tokens) override;
  void Clear() override;
  void ExecFile(const char* fileName) override;
  void ExecString(const char* text) override;

  int Count() const { return count; }

  CmdSystem(const CmdSystem&) = delete;
  CmdSystem& operator=(const CmdSystem&) = delete;

 private:
  void RunTokens(Tokenizer& tokens);

  bool init;
  Command* commands[MAX_COMMANDS];
  int count;
};
