#pragma once

#include <string>
#include <vector>

#include "Common/TesIRender.h"

// A renderer that records the texture calls it gets and answers ReadPixels with a frame it
// has been given.
class RecordingRender final : public TesIRender {
 public:
  struct Upload {
    int glName;
    int width;
    int height;
    int bytesPerPixel;
    int flags;
    std::string pixels;  // width x height x bytesPerPixel bytes as handed over
  };

  int GetVersion() override { return 3; }
  bool Init(int) override { return true; }
  void Shutdown() override {}
  int UploadTexture(TexDesc* tex, int flags) override;
  void DeleteTexture(TexDesc* tex) override;
  void BeginFrame() override {}
  RenderStats* EndFrame() override { return &stats; }
  bool SetView(ViewDesc*, int) override { return true; }
  void SetOrigin(const Vec3*) override {}
  void SetShader(Shader*, int, int) override {}
  void AddStaticSurface(Surface*, int) override {}
  void DrawSurface(Surface*) override {}
  void ClearStaticSurfaces() override {}
  // Copies frame (tight RGB rows, bottom row first) into the buffer.
  void ReadPixels(void* buffer, int x, int y, int width, int height) override;
  void MakeCurrent() override {}
  void Reserved() override {}

  std::vector<Upload> uploads;
  std::vector<int> deleted;  // glNames
  std::string frame;
  RenderStats stats = {0, 0, 0};

 private:
  int nextName = 1;
};
