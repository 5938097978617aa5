/*
 * Generates a sample game folder in code: a map, scripts, textures, screen pictures and sounds.
 * Write runs the groups one after another and stops at the first that fails. Each group encodes
 * its files in memory as byte strings and hands them to Put, the one place here that touches the
 * disk. The groups are tied together by file names, so a texture renamed in WriteTextures must be
 * renamed in the material script too.
 */
#include "tools/SampleData.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "tools/ImageWriter.h"
#include "tools/SampleMap.h"
#include "tools/SamplePictures.h"

namespace {

// The image names must match the files WriteTextures puts under base, and env/sample/sky is the
// common start of its six sky sides. In the dome, the blend multiplies the texture by the lightmap
// drawn before it, so the order of the two stages matters.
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
  // The leading line break leaves an empty line after the material before it, so these blocks can
  // simply be appended to the script.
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

// The doubled backslash puts an escape, not a line break, into the file, and Lua resolves it when
// the script runs.
const char kBootScript[] =
    "-- The boot script: run once at start-up, before the packs are read.\n"
    "function BOOT()\n"
    "  out(\"--- Boot script of the sample data\\n\")\n"
    "end\n";

// Writes the low size bytes, lowest first, and drops the rest: 258 in two bytes is 02 01.
void PutLittle(std::string& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Uncompressed, bottom row first; 32-bit pictures keep their alpha.
std::string Tga(const Picture& p) {
  TgaLayout layout;
  layout.width = static_cast<uint16_t>(p.width);
  layout.height = static_cast<uint16_t>(p.height);
  layout.bitsPerPixel = static_cast<uint8_t>(p.channels * 8);
  // The low four bits give the number of alpha bits. The origin bits stay clear, which means
  // bottom left, so the rows below are written from the last to the first.
  layout.descriptor = static_cast<uint8_t>(p.channels == 4 ? 8 : 0);
  std::string body;
  for (int y = p.height - 1; y >= 0; --y)
    for (int x = 0; x < p.width; ++x) {
      // Pictures need at least three channels, as red, green and blue are read from each pixel and
      // written in reverse.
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
  // Rounds the row up to a multiple of four: 5 pixels are 15 bytes, so the stride is 16.
  const uint32_t stride = static_cast<uint32_t>((p.width * 3 + 3) & ~3);
  const uint32_t imageSize = stride * static_cast<uint32_t>(p.height);
  std::string bytes = "BM";
  // The pixels start after a 14-byte file header and a 40-byte info header, 54 bytes in all.
  PutLittle(bytes, 54 + imageSize, 4);
  PutLittle(bytes, 0, 4);
  PutLittle(bytes, 54, 4);
  PutLittle(bytes, 40, 4);
  PutLittle(bytes, static_cast<uint32_t>(p.width), 4);
  // A positive height tells readers that the bottom row comes first.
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
    // Padding is measured from the row's start, not the file's, because the 54 bytes of headers
    // are not a multiple of four.
    bytes.append(stride - (bytes.size() - start), '\0');
  }
  return bytes;
}

// Writes mono 16-bit PCM, so a frame is 2 bytes and the byte rate is twice the sample rate.
std::string Wav(const std::vector<int16_t>& samples, int rate) {
  std::string bytes = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 36 bytes of headers remain, then the data.
  // 11025 samples give 36 + 22050 = 22086.
  PutLittle(bytes, static_cast<uint32_t>(36 + samples.size() * 2), 4);
  bytes += "WAVEfmt ";
  PutLittle(bytes, 16, 4);
  PutLittle(bytes, 1, 2);
  PutLittle(bytes, 1, 2);
  PutLittle(bytes, static_cast<uint32_t>(rate), 4);
  PutLittle(bytes, static_cast<uint32_t>(rate * 2), 4);
  PutLittle(bytes, 2, 2);
  PutLittle(bytes, 16, 2);
  bytes += "data";
  PutLittle(bytes, static_cast<uint32_t>(samples.size() * 2), 4);
  for (int16_t sample : samples) PutLittle(bytes, static_cast<uint16_t>(sample), 2);
  return bytes;
}

const int kRate = 22050;

// Half a second of a low hum, a whole number of cycles so that it loops.
std::string HumWav() {
  std::vector<int16_t> samples;
  for (int i = 0; i < kRate / 2; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The two sines add up to at most 0.7, so the peak stays under 14000 and fits 16 bits.
    samples.push_back(static_cast<int16_t>((0.5 * std::sin(2 * M_PI * 105 * t) + 0.2 * std::sin(2 * M_PI * 210 * t)) * 20000));
  }
  return Wav(samples, kRate);
}

// A short effect: a tone gliding from `from` to `to` Hz mixed with noise, fading out.
struct Effect {
  // Path below base/sound/player, without the extension.
  const char* name;
  double seconds;
  double from, to;  // Hz; 0 for noise alone
  double noise;     // share of noise, 0 to 1
  // The volume falls as exp(-decay * t): at 40 a second, an effect of 0.08 seconds ends at about 4
  // percent.
  double decay;     // per second
  // Fixes the noise, so each run gives the same samples.
  unsigned seed;
};

// The seeds all differ, which is the only thing that sets the four splashes apart.
const Effect kPlayerSounds[] = {
    {"step/step1", 0.08, 90, 60, 0.6, 40, 1},      {"step/step2", 0.08, 100, 65, 0.6, 40, 2},
    {"step/step3", 0.08, 85, 55, 0.6, 40, 3},      {"step/step4", 0.08, 95, 60, 0.6, 40, 4},
    {"step/clank1", 0.15, 1400, 1300, 0.2, 25, 5}, {"step/clank2", 0.15, 1600, 1500, 0.2, 25, 6},
    {"step/clank3", 0.15, 1200, 1150, 0.2, 25, 7}, {"step/clank4", 0.15, 1800, 1700, 0.2, 25, 8},
    {"step/splash1", 0.25, 0, 0, 1, 12, 9},        {"step/splash2", 0.25, 0, 0, 1, 12, 10},
    {"step/splash3", 0.25, 0, 0, 1, 12, 11},       {"step/splash4", 0.25, 0, 0, 1, 12, 12},
    {"misc/land1", 0.15, 70, 40, 0.5, 20, 13},     {"misc/fall1", 0.4, 500, 200, 0.2, 6, 14},
    {"misc/falling1", 0.6, 800, 150, 0.4, 3, 15},  {"misc/jump1", 0.15, 200, 420, 0.2, 15, 16},
    {"misc/gasp1", 0.3, 0, 0, 1, 8, 17},           {"misc/watr_in", 0.3, 0, 0, 1, 10, 18},
    {"misc/watr_out", 0.3, 0, 0, 1, 10, 19},       {"misc/watr_un", 0.5, 120, 100, 0.8, 4, 20},
};

std::string EffectWav(const Effect& e) {
  std::vector<int16_t> samples;
  const int count = static_cast<int>(e.seconds * kRate);
  unsigned noise = e.seed * 2654435761u;
  double phase = 0, smoothed = 0;
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The phase is summed step by step because the pitch changes. Multiplying the current pitch by
    // t would overshoot the target frequency. With both ends at 0 the phase stays 0 and the tone
    // is silent.
    phase += 2 * M_PI * (e.from + (e.to - e.from) * t / e.seconds) / kRate;
    // Unsigned arithmetic wraps around by definition, which the generator depends on.
    noise = noise * 1664525u + 1013904223u;
    // The upper 24 bits become a value from -1 to just under 1, and smoothed moves 30 percent of
    // the way towards it, which takes the edge off the hiss.
    smoothed += ((static_cast<double>(noise >> 8) / (1 << 24)) * 2 - 1 - smoothed) * 0.3;
    // Even at full noise v stays within -2 to 2, so the scale of 16000 gives at most 32000 and
    // cannot overflow a sample.
    const double v = (1 - e.noise) * std::sin(phase) + e.noise * smoothed * 2;
    samples.push_back(static_cast<int16_t>(v * std::exp(-e.decay * t) * 16000));
  }
  return Wav(samples, kRate);
}

}  // namespace

SampleData::SampleData(std::string folder) : folder(std::move(folder)) {}

// A failure leaves the files already written in place.
bool SampleData::Write() {
  return WriteMap() && WriteScripts() && WriteTextures() && WritePictures() && WriteSound();
}

bool SampleData::Put(const char* name, const std::string& bytes) {
  const std::filesystem::path path = std::filesystem::path(folder) / name;
  // Taking an error code keeps this call from throwing. The code is not read, since a missing
  // folder makes the open fail and shows up in the check below.
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a failure at that point, such as a full disk, is still
  // caught by the check.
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
  // The six sides share one picture. Once a write has failed, && skips both encoding and writing
  // for the rest.
  for (const char* side : {"ft", "bk", "lf", "rt", "up", "dn"}) {
    written = written && Put((std::string("base/env/sample/sky_") + side + ".tga").c_str(), Tga(Sky()));
  }
  return written;
}

bool SampleData::WritePictures() {
  using namespace SamplePictures;
  // Bmp stores three bytes a pixel, so it would drop a fourth channel that Tga keeps.
  return Put("base/gfx/2d/bigchars.tga", Tga(Font())) && Put("base/gfx/misc/logo_anim.tga", Tga(Logo())) &&
         Put("base/gfx/misc/black.tga", Tga(Black())) &&
         Put("base/gfx/misc/corona.tga", Tga(Corona())) && Put("base/gfx/misc/splash.bmp", Bmp(Splash()));
}

// The client plays its sounds by these names, relative to the current folder.
bool SampleData::WriteSound() {
  bool written = Put("base/sound/sample/hum.wav", HumWav());
  for (const Effect& effect : kPlayerSounds) {
    // The joined name is a temporary that lives until the whole expression ends, so the pointer is
    // valid throughout Put.
    written = written && Put((std::string("base/sound/player/") + effect.name + ".wav").c_str(), EffectWav(effect));
  }
  return written;
}
