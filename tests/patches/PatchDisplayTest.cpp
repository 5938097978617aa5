#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/patches/Gallery.h"
#include "tests/patches/PatchWorlds.h"

namespace {

using Rgb = Gallery::Rgb;

::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance = 12) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << got.r << ", " << got.g << ", " << got.b << ") instead of (" << want.r
                                       << ", " << want.g << ", " << want.b << ")";
}

std::string Solid(Rgb colour) {
  return Tga(8, 8, [colour](int, int) { return colour; });
}

std::string MapFile(const MapWriter& map) {
  const std::vector<uint8_t> bytes = map.Write();
  return std::string(bytes.begin(), bytes.end());
}

class PatchDisplayTest : public ::testing::Test {
 protected:
  // The engine's own picture comes with every set of files.
  void Open(std::map<std::string, std::string> files, const char* map) {
    files["gfx/misc/corona.tga"] = Solid({255, 255, 255});
    std::string error;
    if (!gallery.Start(files, error)) {
      if (error.rfind("no display", 0) == 0) GTEST_SKIP() << error;
      FAIL() << error;
    }
    ASSERT_TRUE(gallery.LoadMap(map)) << gallery.device.text;
  }

  void TearDown() override {
    EXPECT_FALSE(gallery.device.Printed("ReportGLErrors"));
    EXPECT_EQ(0, gallery.device.Count("*** ")) << gallery.device.text.substr(gallery.device.text.find("*** "), 200);
    gallery.Stop();
  }

  Gallery gallery;
};

// Seen from 200 away a unit is 1.6 pixels: the patch spans x 218 to 422, its straight bottom
// edge at y 291, its arch up to y 138 in the middle. The lightmap gives its left half red and
// its right half green, each overbright to twice the lightmap's 100.
TEST_F(PatchDisplayTest, APatchIsDrawnAlongItsCurveAndLitByItsLightmap) {
  Open({{"maps/lit.bsp", MapFile(LitPatchWorld())}, {"textures/gallery/lit.tga", Solid({255, 255, 255})}}, "lit");
  gallery.Frame(ViewFrom({0, -100, 0}, 0));
  const Rgb red = {200, 0, 0};
  const Rgb green = {0, 200, 0};
  const Rgb black = {0, 0, 0};
  const struct {
    const char* where;
    int x, y;
    Rgb colour;
  } points[] = {
      {"left of the middle", 269, 240, red},
      {"right of the middle", 371, 240, green},
      {"near the bottom left corner", 225, 285, red},
      {"under the arch", 307, 160, red},
      {"under the arch, right", 333, 160, green},
      {"above the arch, under its middle control point", 307, 112, black},
      {"beside the patch", 200, 240, black},
      {"below its bottom edge", 320, 300, black},
  };
  for (const auto& p : points) EXPECT_TRUE(Near(gallery.At(p.x, p.y), p.colour)) << p.where;
}

// Each far-box image is two colours of its own, one over its top half (t < 0.5), one over its
// bottom half; the sky material's cloud stage adds blue over the sides and the top, never the
// bottom. Looking along each axis, the side of the cube ahead fills the view, its image's top
// at the top of the screen.
TEST_F(PatchDisplayTest, TheSkyShowsEachSideOfItsFarBoxWithCloudsOverAllButTheBottom) {
  const char* const suffixes[6] = {"_ft", "_bk", "_lf", "_rt", "_up", "_dn"};
  const Rgb tops[6] = {{255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {170, 0, 0}, {255, 85, 0}, {170, 170, 0}};
  const Rgb bottoms[6] = {{85, 0, 0}, {0, 85, 0}, {85, 85, 0}, {0, 170, 0}, {85, 255, 0}, {170, 85, 0}};
  std::map<std::string, std::string> files = {
      {"maps/sky.bsp", MapFile(SkyCubeWorld())},
      {"scripts/gallery.shader",
       "textures/gallery/sky\n{\n\tskyParms env/gallery 512 -\n\t{\n\t\tmap textures/gallery/cloud.tga\n"
       "\t\tblendFunc add\n\t}\n}\n"},
      {"textures/gallery/cloud.tga", Solid({0, 0, 100})},
  };
  for (int side = 0; side < 6; ++side) {
    const Rgb top = tops[side];
    const Rgb bottom = bottoms[side];
    files[std::string("env/gallery") + suffixes[side] + ".tga"] =
        Tga(8, 8, [top, bottom](int, int y) { return y < 4 ? top : bottom; });
  }
  Open(files, "sky");
  const struct {
    const char* looking;
    float yaw;
    float pitch;
    int side;
  } views[] = {
      {"along -x", 90, 0, 0}, {"along +x", 270, 0, 1}, {"along -y", 180, 0, 2},
      {"along +y", 0, 0, 3},  {"up", 0, 90, 4},        {"down", 0, -90, 5},
  };
  for (const auto& v : views) {
    SCOPED_TRACE(v.looking);
    gallery.Frame(ViewFrom({0, 0, 0}, v.yaw, v.pitch));
    const Rgb top = tops[v.side];
    const Rgb bottom = bottoms[v.side];
    const int cloud = v.side == 5 ? 0 : 100;
    for (int x : {80, 320, 560}) {
      EXPECT_TRUE(Near(gallery.At(x, 120), {top.r, top.g, cloud})) << "upper half at x " << x;
      EXPECT_TRUE(Near(gallery.At(x, 360), {bottom.r, bottom.g, cloud})) << "lower half at x " << x;
    }
  }
}

// The stripe's left half is red and its right half black, added over a blue base and
// scrolled by a quarter of its width a second: each probe, an eighth, three eighths, five and
// seven eighths across the wall, is red while the stripe's red half is under it.
TEST_F(PatchDisplayTest, AScriptedStageScrollsOverTheBaseAsTheClockGoes) {
  Open({{"maps/scroll.bsp", MapFile(ScrollWorld())},
        {"scripts/gallery.shader",
         "textures/gallery/scroll\n{\n\tcull none\n\t{\n\t\tmap textures/gallery/base.tga\n\t}\n"
         "\t{\n\t\tmap textures/gallery/stripe.tga\n\t\tblendFunc add\n\t\ttcMod scroll 0.25 0\n\t}\n}\n"},
        {"textures/gallery/base.tga", Solid({0, 0, 128})},
        {"textures/gallery/stripe.tga", Tga(64, 4,
                                            [](int x, int) {
                                              return x < 32 ? Rgb{200, 0, 0} : Rgb{0, 0, 0};
                                            })}},
       "scroll");
  const Rgb lit = {200, 0, 128};
  const Rgb base = {0, 0, 128};
  const struct {
    double seconds;
    Rgb probes[4];
  } frames[] = {
      {0.0, {lit, lit, base, base}},
      {1.0, {lit, base, base, lit}},
      {2.0, {base, base, lit, lit}},
      {4.0, {lit, lit, base, base}},
  };
  for (const auto& f : frames) {
    gallery.clock.time = f.seconds;
    gallery.Frame(ViewFrom({0, 0, 0}, 0));
    for (int k = 0; k < 4; ++k)
      EXPECT_TRUE(Near(gallery.At(80 + 160 * k, 240), f.probes[k])) << f.seconds << " s, probe " << k;
  }
}

}  // namespace
