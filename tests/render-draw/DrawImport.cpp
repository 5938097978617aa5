#include "tests/render-draw/DrawFakes.h"

#include <cstdlib>

#include "Common/Variable.h"
#include "Lumora/source/RenderReport.h"
#include "Lumora/source/RenderVariables.h"

void DrawFakeVars::Register(Variable* variable) { registered[variable->name] = variable; }

void DrawFakeVars::Unregister(Variable* variable) { registered.erase(variable->name); }

const char* DrawFakeVars::GetString(const char* name)
{
  auto variable = registered.find(name);
  if (variable != registered.end()) return variable->second->string ? variable->second->string : "";
  auto found = values.find(name);
  return found == values.end() ? "" : found->second.c_str();
}

float DrawFakeVars::GetFloat(const char* name) { return static_cast<float>(atof(GetString(name))); }

int DrawFakeVars::GetInt(const char* name) { return atoi(GetString(name)); }

bool DrawFakeVars::Set(const std::string& name, const std::string& value)
{
  auto variable = registered.find(name);
  if (variable != registered.end()) {
    variable->second->SetString(value.c_str(), false);
    return true;
  }
  values[name] = value;
  return true;
}

DrawImport::DrawImport() : saved(renderImport), savedShy(rvar::r_shy.intValue)
{
  renderImport = RenderImport{&out, &vars, &timer};
  rvar::r_shy.SetInt(0);
}

DrawImport::~DrawImport()
{
  rvar::r_shy.SetInt(savedShy);
  renderImport = saved;
}
