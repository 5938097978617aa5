// A renderer library for the kernel's tests. Built three ways: a working one, one that leaves
// DeleteRender out (FAKE_RENDER_NO_DELETE) and one whose CreateRender makes no renderer
// (FAKE_RENDER_NO_OBJECT). The working one tells the test what happened through the variables
// of the import record, and declares a variable of its own like a real renderer.

#include <cstdio>
#include <cstdlib>

#include "Common/RenderImport.h"
#include "Common/Report.h"
#include "Common/TesIRender.h"
#include "Common/TesIVarSystem.h"
#include "Common/Variable.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

RenderImport import;

Variable detail("fake_detail", 1, 0, true);

class FakeRender final : public TesIRender {
 public:
  int GetVersion() override { return 3; }
  bool Init(int) override { return true; }
  void Shutdown() override {}
  int UploadTexture(TexDesc*, int) override { return 1; }
  void DeleteTexture(TexDesc*) override {}
  void BeginFrame() override {}
  RenderStats* EndFrame() override { return &stats; }
  bool SetView(ViewDesc*, int) override { return true; }
  void SetOrigin(const Vec3*) override {}
  void SetShader(Shader*, int, int) override {}
  void AddStaticSurface(Surface*, int) override {}
  void DrawSurface(Surface*) override {}
  void ClearStaticSurfaces() override {}
  void ReadPixels(void*, int, int, int, int) override {}
  void MakeCurrent() override {}
  void Reserved() override {}

  RenderStats stats = {0, 0, 0};
};

FakeRender* made = nullptr;

}  // namespace

void AssertFailed(const char* expression, const char* file, int line) { abort(); }
void ReportError(const char* format, ...) {}
void FatalError(const char* file, int line, const char* message) { abort(); }

FAKE_EXPORT void CreateRender(TesIRender** render, const RenderImport* from) {
  import = *from;
#ifndef FAKE_RENDER_NO_OBJECT
  made = new FakeRender();
  *render = made;
  import.vars->Register(&detail);
  bool complete = import.out != nullptr && import.vars != nullptr && import.timer != nullptr;
  import.vars->CreateInt("fake_import_complete", complete ? 1 : 0, 0);
#endif
}

#ifndef FAKE_RENDER_NO_DELETE
FAKE_EXPORT void DeleteRender(TesIRender* render) {
  import.vars->CreateInt("fake_deleted_own", render == made ? 1 : 0, 0);
  delete made;
  made = nullptr;
  import.vars->Unregister(&detail);
}
#endif
