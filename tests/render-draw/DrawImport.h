#pragma once

#include "Common/RenderImport.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/FakeTimer.h"
#include "tests/support/FakeVarSystem.h"

// The renderer's import record pointed at the fakes for the life of the object; r_shy 0 so
// that diagnostics are printed.
class DrawImport {
 public:
  DrawImport();
  ~DrawImport();
  CaptureOutput out;
  FakeVarSystem vars;
  FakeTimer timer;

 private:
  RenderImport saved;
  int savedShy;
};
