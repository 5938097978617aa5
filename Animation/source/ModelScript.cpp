#include "Animation/source/ModelScript.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Animation/include/Model.h"
#include "Common/Report.h"
#include "Kernel/include/LuaState.h"

namespace {

// One key and value of a table of the script, both as text.
struct ScriptEntry {
  std::string key;
  std::string value;
  bool numbered;  // the key is a number: its place in a list
  double order;
};

// A key of Actor with, when its value is a table, that table's entries.
struct ActorEntry {
  std::string key;
  bool isTable;
  std::vector<ScriptEntry> items;
};

std::vector<ScriptEntry> ReadEntries(ScriptState* state, int table, const char* listName, const Model& model) {
  std::vector<ScriptEntry> entries;
  luaState.ForEach(table, [&](int key, int value) {
    ScriptEntry entry;
    double number = 0;
    entry.numbered = LuaAdapter::TypeAt(state, key) == ScriptType::Number && LuaAdapter::ToNumber(state, key, &number);
    entry.order = number;
    if (!LuaAdapter::ToText(state, key, &entry.key) || !LuaAdapter::ToText(state, value, &entry.value)) {
      ReportError("*** Warning: an entry of %s in model %s is not text; skipped.\n", listName, model.name);
      return false;
    }
    entries.push_back(entry);
    return false;
  });
  return entries;
}

// Numbered entries in the order of their numbers, then the others as the table gave them.
void SortAsList(std::vector<ScriptEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const ScriptEntry& a, const ScriptEntry& b) {
    if (a.numbered != b.numbered) return a.numbered;
    return a.numbered && a.order < b.order;
  });
}

bool IsDefaultPose(const ScriptEntry& entry) {
  const char* idText = nullptr;
  PosePart(entry.key.c_str(), &idText);
  return strcmp(idText, "default") == 0;
}

// Each part's default pose must come before its animations, whatever order the table holds.
// Lua walks named keys in its hash order, which is neither the order the script wrote them
// in nor the same between Lua versions: an unrelated entry can put legs_walk before
// legs_default. A part with animations and no default pose still fails.
void SortPoses(std::vector<ScriptEntry>& entries) {
  std::sort(entries.begin(), entries.end(), [](const ScriptEntry& a, const ScriptEntry& b) {
    const bool aDefault = IsDefaultPose(a), bDefault = IsDefaultPose(b);
    if (aDefault != bDefault) return aDefault;
    return a.key < b.key;
  });
}

bool IsList(const std::string& key) { return key == "Meshes" || key == "Shaders" || key == "Poses"; }

void Invalidate(Model& model) {
  model.valid = false;
  ReportError("*** Bad anim file in model %s. Invalid model file.\n", model.name);
}

void ModelMeshEntry(Model& model, const ScriptEntry& entry) {
  if (!model.AddMesh(entry.value.c_str())) Invalidate(model);
}

void ModelShaderEntry(Model& model, const ScriptEntry& entry) { model.AddShader(entry.value.c_str()); }

void ModelPoseEntry(Model& model, const ScriptEntry& entry) {
  if (!model.AddPose(entry.value.c_str(), entry.key.c_str())) Invalidate(model);
}

void ModelScriptWalker(Model& model, ActorEntry& entry) {
  if (entry.key == "scale") return;
  if (!IsList(entry.key)) {
    ReportError("*** Unknown keyword %s\n", entry.key.c_str());
    return;
  }
  if (!entry.isTable) {
    ReportError("*** Warning: %s of model %s is not a table; skipped.\n", entry.key.c_str(), model.name);
    return;
  }
  if (entry.key == "Poses") {
    SortPoses(entry.items);
    for (const ScriptEntry& item : entry.items) ModelPoseEntry(model, item);
    return;
  }
  SortAsList(entry.items);
  for (const ScriptEntry& item : entry.items) {
    if (entry.key == "Meshes") {
      ModelMeshEntry(model, item);
    } else {
      ModelShaderEntry(model, item);
    }
  }
}

}  // namespace

bool WalkActor(Model& model) {
  ScriptState* state = luaState.State();
  const int top = LuaAdapter::Top(state);
  luaState.PushGlobal("Actor");
  if (LuaAdapter::TypeAt(state, -1) != ScriptType::Table) {
    LuaAdapter::SetTop(state, top);
    ReportError("*** Model script %s leaves no Actor table.\n", model.name);
    return false;
  }
  std::vector<ActorEntry> entries;
  luaState.ForEach(-1, [&](int key, int value) {
    ActorEntry entry;
    if (!LuaAdapter::ToText(state, key, &entry.key)) {
      ReportError("*** Warning: a key of Actor in model %s is not a name; skipped.\n", model.name);
      return false;
    }
    entry.isTable = LuaAdapter::TypeAt(state, value) == ScriptType::Table;
    if (entry.isTable && IsList(entry.key)) entry.items = ReadEntries(state, value, entry.key.c_str(), model);
    entries.push_back(std::move(entry));
    return false;
  });
  LuaAdapter::SetTop(state, top);
  std::sort(entries.begin(), entries.end(), [](const ActorEntry& a, const ActorEntry& b) { return a.key < b.key; });
  for (ActorEntry& entry : entries) ModelScriptWalker(model, entry);
  return true;
}
