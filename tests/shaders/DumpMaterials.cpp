// Writes every material of the free game data's scripts as text, one block per definition in
// the order of the archives and the scripts, to compare the parser's results between two
// builds. With --warnings it writes the warnings instead, one a line after the script's name,
// with their line numbers left out ("line N"), so that they can be counted by their text.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Kernel/include/Kernel.h"
#include "tests/shaders/GameDataScripts.h"
#include "tests/shaders/MaterialDump.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/ModuleHarness.h"

namespace {

// The text with the digits after each "line " replaced by N.
std::string WithoutLineNumbers(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    result += text[i];
    if (text.compare(i, 5, "line ") != 0) continue;
    result += "ine N";
    i += 5;
    while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) ++i;
    --i;
  }
  return result;
}

void PrintWarnings(const std::string& path, const std::string& printed) {
  size_t start = 0;
  while (start < printed.size()) {
    size_t end = printed.find('\n', start);
    if (end == std::string::npos) end = printed.size();
    printf("%s: %s\n", path.c_str(), WithoutLineNumbers(printed.substr(start, end - start)).c_str());
    start = end + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool warnings = argc > 1 && strcmp(argv[1], "--warnings") == 0;
  ModuleHarness harness;
  FakeFileSystem files;
  std::vector<std::string> errors;
  const std::vector<GameDataScript> scripts = ReadGameDataScripts(errors);
  for (const std::string& error : errors) fprintf(stderr, "%s\n", error.c_str());
  if (scripts.empty()) {
    fprintf(stderr, "the game data packages are not installed\n");
    return 1;
  }

  fsys = &files;
  int names = 0;
  for (const GameDataScript& script : scripts) {
    const std::string path = GameDataScriptPath(script);
    files.files[path] = script.text;
    harness.output.text.clear();
    ParseEveryDefinition(path.c_str(), &names, [&](const std::string& name, const Shader& record, const ShaderMng& shaders) {
      if (!warnings) printf("== %s %s\n%s", path.c_str(), name.c_str(), DumpMaterial(record, shaders).c_str());
    });
    if (warnings) PrintWarnings(path, harness.output.text);
    files.files.erase(path);
  }
  fsys = nullptr;
  fprintf(stderr, "%zu scripts, %d materials\n", scripts.size(), names);
  return errors.empty() ? 0 : 1;
}
