// Loading 200 images of 256 x 256 through the texture manager: read from the (in-memory) file
// system, decoded and uploaded to the renderer library on a real window, then released and
// deleted again. The same with an upload that does nothing shows the decoding alone.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Common/TesIRender.h"
#include "Engine/include/Tex.h"
#include "tools/ImageWriter.h"
#include "tests/images/RealRender.h"

namespace {

constexpr int kImages = 200;
constexpr int kSide = 256;

// A renderer whose uploads only hand out names.
class NameOnlyRender final : public TesIRender {
 public:
  int GetVersion() override { return 3; }
  bool Init(int) override { return true; }
  void Shutdown() override {}
  int UploadTexture(TexDesc* tex, int) override {
    if (tex->glName == 0) tex->glName = ++names;
    return 1;
  }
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
  int names = 0;
};

RealRender* real = nullptr;
NameOnlyRender nameOnly;

// A picture with detail, so the JPEG coder has work to do.
std::vector<uint8_t> Picture(int seed) {
  std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 3);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * kSide + x) * 3];
      p[0] = static_cast<uint8_t>(x + seed);
      p[1] = static_cast<uint8_t>(y * 2 + seed);
      p[2] = static_cast<uint8_t>((x ^ y) + seed);
    }
  }
  return pixels;
}

std::string TgaOf(const std::vector<uint8_t>& rgb) {
  TgaLayout layout;
  layout.width = kSide;
  layout.height = kSide;
  std::string body(rgb.size(), '\0');
  for (size_t i = 0; i < rgb.size(); i += 3) {
    body[i] = static_cast<char>(rgb[i + 2]);
    body[i + 1] = static_cast<char>(rgb[i + 1]);
    body[i + 2] = static_cast<char>(rgb[i]);
  }
  return TgaFile(layout, body);
}

void AddFiles() {
  for (int i = 0; i < kImages; ++i) {
    const std::vector<uint8_t> picture = Picture(i);
    real->files.files["tga/image" + std::to_string(i) + ".tga"] = TgaOf(picture);
    real->files.files["jpg/image" + std::to_string(i) + ".jpg"] = JpegFile(kSide, kSide, 3, picture, 90);
  }
}

// One pass: 200 requests, the update that reads and uploads them, their release and the
// update that deletes them.
void LoadAll(benchmark::State& state, const char* folder, TesIRender* to) {
  TesIRender* saved = render;
  render = to;
  TexMng tex;
  std::vector<std::string> names;
  for (int i = 0; i < kImages; ++i) names.push_back(std::string(folder) + "/image" + std::to_string(i));
  std::vector<TexDesc*> images(kImages);
  for (auto _ : state) {
    for (int i = 0; i < kImages; ++i) images[i] = tex.Load(names[i].c_str(), 0);
    tex.Update();
    if (images[kImages - 1]->glName == 0) state.SkipWithError("an image was not uploaded");
    for (TexDesc* image : images) tex.Release(image);
    tex.Update();
  }
  state.SetItemsProcessed(state.iterations() * kImages);
  render = saved;
}

void BM_LoadAndUploadTga(benchmark::State& state) { LoadAll(state, "tga", render); }
void BM_LoadAndUploadJpeg(benchmark::State& state) { LoadAll(state, "jpg", render); }
void BM_DecodeOnlyTga(benchmark::State& state) { LoadAll(state, "tga", &nameOnly); }
void BM_DecodeOnlyJpeg(benchmark::State& state) { LoadAll(state, "jpg", &nameOnly); }

BENCHMARK(BM_LoadAndUploadTga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndUploadJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOnlyTga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOnlyJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  real = new RealRender();
  if (!real->Start(640, 480)) {
    fprintf(stderr, "images_bench: %s\n", real->error.c_str());
    return 1;
  }
  AddFiles();
  // The manager's messages are not part of the cost.
  out = nullptr;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  real->Stop();
  delete real;
  return 0;
}
