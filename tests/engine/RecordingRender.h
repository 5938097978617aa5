#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Common/Shader.h"
#include "Common/Surface.h"
#include "Common/TesIRender.h"

// A renderer that draws nothing and keeps what the engine asked of it: one line per call,
// and a copy of every surface with the material it was drawn with.
class RecordingRender final : public TesIRender {
 public:
  struct Drawn {
    Shader* shader;
    std::vector<Vertex> verts;
    std::vector<int32_t> indexes;
  };

  int GetVersion() override { return 3; }
  bool Init(int) override { return true; }
  void Shutdown() override {}
  int UploadTexture(TexDesc* tex, int flags) override;
  void DeleteTexture(TexDesc* tex) override;
  void BeginFrame() override;
  RenderStats* EndFrame() override;
  bool SetView(ViewDesc* view, int mode) override;
  void SetOrigin(const Vec3*) override {}
  void SetShader(Shader* shader, int lightmapTexture, int keepEmpty) override;
  void AddStaticSurface(Surface*, int) override {}
  void DrawSurface(Surface* surface) override;
  void ClearStaticSurfaces() override {
    calls.push_back("ClearStaticSurfaces");
    if (onClearStaticSurfaces) onClearStaticSurfaces();
  }
  void ReadPixels(void*, int, int, int, int) override {}
  void MakeCurrent() override {}
  void Reserved() override {}

  // The calls as one text, one call a line; drawing calls give only their name.
  std::string Calls() const;
  void Forget();

  std::vector<std::string> calls;
  std::vector<Drawn> drawn;
  std::vector<Shader*> shaders;  // every SetShader, in order
  int uploads = 0;
  int deletes = 0;
  RenderStats stats = {0, 0, 0};
  ViewDesc lastView = {};
  // Run at each ClearStaticSurfaces, to see what the caller still holds at that moment.
  std::function<void()> onClearStaticSurfaces;

 private:
  Shader* current = nullptr;
  int nextName = 1;
};
