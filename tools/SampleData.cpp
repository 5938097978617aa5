#include "tools/SampleData.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "tests/images/ImageWriter.h"
#include "tools/SampleMap.h"
#include "tools/SamplePictures.h"

const char* const SampleData::kFiles[] = {
    "base/maps/sample.bsp",
    "base/scripts/sample.shader",
    "base/textures/sample/floor.jpg",
    "base/textures/sample/wall.tga",
    "base/textures/sample/sky.tga",
    "base/textures/sample/ceiling.jpg",
    "base/textures/sample/trim.tga",
    "base/textures/sample/dome.jpg",
    "base/textures/sample/glow.tga",
    "base/env/sample/sky_ft.tga",
    "base/env/sample/sky_bk.tga",
    "base/env/sample/sky_lf.tga",
    "base/env/sample/sky_rt.tga",
    "base/env/sample/sky_up.tga",
    "base/env/sample/sky_dn.tga",
    "base/gfx/2d/bigchars.tga",
    "base/gfx/misc/logo_anim.tga",
    "base/gfx/misc/black.tga",
    "base/gfx/misc/corona.tga",
    "base/gfx/misc/splash.bmp",
    "base/sound/sample/hum.wav",
    "base/default.cmd",
    "base/Procs/Main.lua",
};
const int SampleData::kNumFiles = static_cast<int>(sizeof(kFiles) / sizeof(kFiles[0]));

namespace {

const char kShaderScript[] =
    "// The sample map's materials: a texture lit by the map's lightmap, the sky, and a lamp.\n"
    "textures/sample/sky\n"
    "{\n"
    "\tsurfaceParm sky\n"
    "\tsurfaceParm nolightmap\n"
    "\tskyParms env/sample/sky - -\n"
    "\t{\n"
    "\t\tmap textures/sample/sky.tga\n"
    "\t}\n"
    "}\n"
    "\n"
    "textures/sample/glow\n"
    "{\n"
    "\tsurfaceParm nolightmap\n"
    "\t{\n"
    "\t\tmap textures/sample/glow.tga\n"
    "\t}\n"
    "}\n"
    "\n"
    "textures/sample/dome\n"
    "{\n"
    "\t{\n"
    "\t\tmap $lightmap\n"
    "\t}\n"
    "\t{\n"
    "\t\tmap textures/sample/dome.jpg\n"
    "\t\tblendFunc GL_DST_COLOR GL_ZERO\n"
    "\t\ttcMod rotate 6\n"
    "\t}\n"
    "}\n";

// The lit materials differ only in their image.
std::string LitMaterial(const char* name, const char* image) {
  return std::string("\n") + name + "\n{\n\t{\n\t\tmap $lightmap\n\t}\n\t{\n\t\tmap " + image +
         "\n\t\tblendFunc GL_DST_COLOR GL_ZERO\n\t}\n}\n";
}

const char kDefaultCmd[] =
    "// Read at start-up, once the packs are read: only variables can be set here.\n"
    "set renderModule Lumora\n"
    "// Mesa's software renderer is all that machines without a graphics card have.\n"
    "set gl_allow_software 1\n"
    "set v_width 800\n"
    "set v_height 600\n";

const char kBootScript[] =
    "-- The boot script: run once at start-up, before the packs are read.\n"
    "function BOOT()\n"
    "  out(\"--- Boot script of the sample data\\n\")\n"
    "end\n";

void PutLittle(std::string& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Uncompressed, bottom row first; 32-bit pictures keep their alpha.
std::string Tga(const Picture& p) {
  TgaLayout layout;
  layout.width = static_cast<uint16_t>(p.width);
  layout.height = static_cast<uint16_t>(p.height);
  layout.bitsPerPixel = static_cast<uint8_t>(p.channels * 8);
  layout.descriptor = static_cast<uint8_t>(p.channels == 4 ? 8 : 0);
  std::string body;
  for (int y = p.height - 1; y >= 0; --y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* px = &p.pixels[static_cast<size_t>((y * p.width + x) * p.channels)];
      body.push_back(static_cast<char>(px[2]));
      body.push_back(static_cast<char>(px[1]));
      body.push_back(static_cast<char>(px[0]));
      if (p.channels == 4) body.push_back(static_cast<char>(px[3]));
    }
  return TgaFile(layout, body);
}

std::string Jpeg(const Picture& p) { return JpegFile(p.width, p.height, p.channels, p.pixels, 90); }

// A 24-bit Windows bitmap, bottom row first, rows padded to four bytes.
std::string Bmp(const Picture& p) {
  const uint32_t stride = static_cast<uint32_t>((p.width * 3 + 3) & ~3);
  const uint32_t imageSize = stride * static_cast<uint32_t>(p.height);
  std::string bytes = "BM";
  PutLittle(bytes, 54 + imageSize, 4);
  PutLittle(bytes, 0, 4);
  PutLittle(bytes, 54, 4);
  PutLittle(bytes, 40, 4);
  PutLittle(bytes, static_cast<uint32_t>(p.width), 4);
  PutLittle(bytes, static_cast<uint32_t>(p.height), 4);
  PutLittle(bytes, 1, 2);
  PutLittle(bytes, 24, 2);
  PutLittle(bytes, 0, 4);
  PutLittle(bytes, imageSize, 4);
  PutLittle(bytes, 2835, 4);
  PutLittle(bytes, 2835, 4);
  PutLittle(bytes, 0, 4);
  PutLittle(bytes, 0, 4);
  for (int y = p.height - 1; y >= 0; --y) {
    size_t start = bytes.size();
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* px = &p.pixels[static_cast<size_t>((y * p.width + x) * p.channels)];
      bytes.push_back(static_cast<char>(px[2]));
      bytes.push_back(static_cast<char>(px[1]));
      bytes.push_back(static_cast<char>(px[0]));
    }
    bytes.append(stride - (bytes.size() - start), '\0');
  }
  return bytes;
}

// Half a second of a low hum at 22050 Hz, 16-bit mono, a whole number of cycles so it loops.
std::string HumWav() {
  const int rate = 22050, count = rate / 2;
  std::string samples;
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double v = 0.5 * std::sin(2 * M_PI * 105 * t) + 0.2 * std::sin(2 * M_PI * 210 * t);
    PutLittle(samples, static_cast<uint32_t>(static_cast<int16_t>(v * 20000)) & 0xFFFF, 2);
  }
  std::string bytes = "RIFF";
  PutLittle(bytes, static_cast<uint32_t>(36 + samples.size()), 4);
  bytes += "WAVEfmt ";
  PutLittle(bytes, 16, 4);
  PutLittle(bytes, 1, 2);
  PutLittle(bytes, 1, 2);
  PutLittle(bytes, rate, 4);
  PutLittle(bytes, rate * 2, 4);
  PutLittle(bytes, 2, 2);
  PutLittle(bytes, 16, 2);
  bytes += "data";
  PutLittle(bytes, static_cast<uint32_t>(samples.size()), 4);
  return bytes + samples;
}

}  // namespace

SampleData::SampleData(std::string folder) : folder(std::move(folder)) {}

bool SampleData::Write() {
  return WriteMap() && WriteScripts() && WriteTextures() && WritePictures() && WriteSound();
}

bool SampleData::Put(const char* name, const std::string& bytes) {
  const std::filesystem::path path = std::filesystem::path(folder) / name;
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    fprintf(stderr, "*** cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

bool SampleData::WriteMap() {
  const std::vector<uint8_t> map = SampleMap::Build().Write();
  return Put("base/maps/sample.bsp", std::string(map.begin(), map.end()));
}

bool SampleData::WriteScripts() {
  std::string script = kShaderScript;
  script += LitMaterial("textures/sample/floor", "textures/sample/floor.jpg");
  script += LitMaterial("textures/sample/wall", "textures/sample/wall.tga");
  script += LitMaterial("textures/sample/ceiling", "textures/sample/ceiling.jpg");
  script += LitMaterial("textures/sample/trim", "textures/sample/trim.tga");
  return Put("base/scripts/sample.shader", script) && Put("base/default.cmd", kDefaultCmd) &&
         Put("base/Procs/Main.lua", kBootScript);
}

bool SampleData::WriteTextures() {
  using namespace SamplePictures;
  bool written = Put("base/textures/sample/floor.jpg", Jpeg(Floor())) &&
                 Put("base/textures/sample/wall.tga", Tga(Wall())) &&
                 Put("base/textures/sample/sky.tga", Tga(Sky())) &&
                 Put("base/textures/sample/ceiling.jpg", Jpeg(Ceiling())) &&
                 Put("base/textures/sample/trim.tga", Tga(Trim())) &&
                 Put("base/textures/sample/dome.jpg", Jpeg(Dome())) &&
                 Put("base/textures/sample/glow.tga", Tga(Glow()));
  for (const char* side : {"ft", "bk", "lf", "rt", "up", "dn"}) {
    written = written && Put((std::string("base/env/sample/sky_") + side + ".tga").c_str(), Tga(Sky()));
  }
  return written;
}

bool SampleData::WritePictures() {
  using namespace SamplePictures;
  return Put("base/gfx/2d/bigchars.tga", Tga(Font())) && Put("base/gfx/misc/logo_anim.tga", Tga(Logo())) &&
         Put("base/gfx/misc/black.tga", Tga(Black())) &&
         Put("base/gfx/misc/corona.tga", Tga(Corona())) && Put("base/gfx/misc/splash.bmp", Bmp(Splash()));
}

bool SampleData::WriteSound() { return Put("base/sound/sample/hum.wav", HumWav()); }
