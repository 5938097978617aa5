#pragma once

#include "Common/TesIRender.h"

// A renderer that does nothing: uploads keep no texture, views are taken, nothing is drawn. A
// test's renderer derives from it and answers only the calls its code under test makes.
class NullRender : public TesIRender {
 public:
  int GetVersion() override { return 2; }
  bool Init(int) override { return true; }
  void Shutdown() override {}
  int UploadTexture(TexDesc*, int) override { return 0; }
  void DeleteTexture(TexDesc*) override {}
  void BeginFrame() override {}
  RenderStats* EndFrame() override { return nullptr; }
  bool SetView(ViewDesc*, int) override { return true; }
  void SetOrigin(const Vec3*) override {}
  void SetShader(Shader*, int, int) override {}
  void AddStaticSurface(Surface*, int) override {}
  void DrawSurface(Surface*) override {}
  void ClearStaticSurfaces() override {}
  void ReadPixels(void*, int, int, int, int) override {}
  void MakeCurrent() override {}
  void Reserved() override {}

 protected:
  ~NullRender() = default;
};
