#pragma once

#include <functional>
#include <string>
#include <vector>

struct Shader;
class ShaderMng;

// The material scripts of the free game data (Debian's openarena-data and openarena-088-data),
// read straight from their archives.
struct GameDataScript {
  std::string pack;  // the archive's path
  std::string name;  // the member's name, "scripts/....shader"
  std::string text;
};

// Every "scripts/*.shader" member of every archive, in the archives' name order; empty when
// the packages are not installed. A pack or member that cannot be read is named in errors.
std::vector<GameDataScript> ReadGameDataScripts(std::vector<std::string>& errors);

// The name a script is stored under in a test's file system: the archive's file name, a slash
// and the member's name.
std::string GameDataScriptPath(const GameDataScript& script);

// Parses every definition of the script at path (on the file system in fsys) into a record of
// its own, the way the shader manager parses a material it waits for, and shows each record
// to visit before its stages are freed. Answers the number of bodies read to their end and
// adds the names offered to *names.
using MaterialVisitor = std::function<void(const std::string& name, const Shader& record, const ShaderMng& shaders)>;
int ParseEveryDefinition(const char* path, int* names, const MaterialVisitor& visit);
