#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Lumora/source/GLBinding.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/FakeVarSystem.h"

// Stand-ins for the window system and the driver's query functions, put into the binding
// table after each load, with what they answer and what they were asked.
struct DriverScript {
  int chosenFormat = 1;
  uint32_t describedFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  bool createContextFails = false;
  bool makeCurrentFails = false;
  std::string vendor = "Fake Vendor";
  std::string renderer = "Fake Renderer";
  std::string version = "1.1";
  std::string extensions =
      "GL_ARB_multitexture GL_EXT_texture_env_add GL_NV_vertex_array_range GL_NV_fence";
  std::vector<std::string> missingProcs;
  int maxTextureUnits = 4;
  int maxTextureSize = 2048;
  float maxAnisotropy = 16.0f;
  bool gammaAccepted = true;
  std::vector<GLenum> errors;

  int contextsMade = 0;
  std::vector<HGLRC> deleted;
  std::vector<std::pair<HGLRC, HGLRC>> shared;
  std::vector<HGLRC> madeCurrent;
  std::vector<int> swapIntervals;
  int swaps = 0;
  std::vector<uint16_t> lastRampSet;
};

extern DriverScript script;

// Resets the script and installs its stand-ins after every successful load.
void UseDriverScript();
// Stops installing them.
void DropDriverScript();

// Points the renderer's import record at the fakes, and back at nothing when it ends.
class RenderImportScope {
 public:
  RenderImportScope(CaptureOutput* out, FakeVarSystem* vars);
  ~RenderImportScope();
};
