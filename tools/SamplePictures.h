#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The pictures of the sample data, drawn in code: the map's textures, the sky, the font, the
// logo and the splash.
struct Picture {
  int width = 0;
  int height = 0;
  int channels = 3;             // 3 RGB or 4 RGBA
  std::vector<uint8_t> pixels;  // top row first

  Picture(int width, int height, int channels);
  uint8_t* At(int x, int y) { return &pixels[static_cast<size_t>((y * width + x) * channels)]; }
  void Fill(int x0, int y0, int x1, int y1, const uint8_t* colour);
};

namespace SamplePictures {

// The colour of every side of the sky and of the sky's own faces.
constexpr uint8_t kSky[3] = {90, 150, 230};

Picture Sky();
Picture Floor();    // square flagstones
Picture Wall();     // bricks
Picture Ceiling();  // boards
Picture Trim();     // riveted metal
Picture Dome();     // rings
Picture Glow();     // a bright panel
Picture Black();
// A soft round light for the engine's coronas.
Picture Corona();
// 16 x 16 cells of 16 x 16 pixels, white letters on transparent black; character code c in
// cell (c % 16, c / 16). Lower-case letters look like capitals.
Picture Font();
Picture Logo();
Picture Splash();

}  // namespace SamplePictures
