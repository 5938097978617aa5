/*
 * Paints small pictures in memory, pixel by pixel, with no image files as input. Each picture
 * function creates a zeroed Picture, fills it from simple arithmetic on x and y or from
 * rectangles, and returns it by value. Surface textures go through Shade, which adds a fixed grain
 * to a base colour, while lettering is built from a 5 x 7 dot table, each dot a filled rectangle.
 * Nothing is random, so the same pixels come out on each run.
 */
#include "tools/SamplePictures.h"

#include <cctype>
#include <cstring>

// Every byte starts at 0, which Black and Font rely on: Black returns the picture untouched, and
// Font keeps alpha 0 wherever no dot is drawn.
Picture::Picture(int width, int height, int channels)
    : width(width), height(height), channels(channels), pixels(static_cast<size_t>(width * height * channels), 0) {}

// x1 and y1 are exclusive, so an empty or reversed range paints nothing. The rectangle is not
// clipped here: callers keep it inside the picture and pass a colour of at least `channels` bytes.
void Picture::Fill(int x0, int y0, int x1, int y1, const uint8_t* colour) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) memcpy(At(x, y), colour, static_cast<size_t>(channels));
}

namespace SamplePictures {

namespace {

// 5 x 7 letters, one byte a row from the top, bit 4 the leftmost column.
struct Glyph {
  char c;
  uint8_t rows[7];
};

// Letters are stored as capitals only. A space has no entry, so it draws nothing.
const Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}}, {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}}, {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}}, {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}}, {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}}, {'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},
};

const Glyph* FindGlyph(char c) {
  // Lower case is folded to the capitals of the table. The cast matters because toupper is
  // undefined for negative char values other than EOF.
  const char upper = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.c == upper) return &glyph;
  }
  return nullptr;
}

// Draws c with its top-left at (x, y), each dot sx x sy pixels.
void DrawGlyph(Picture& p, char c, int x, int y, int sx, int sy, const uint8_t* colour) {
  const Glyph* glyph = FindGlyph(c);
  if (glyph == nullptr) return;
  // Column 0 tests bit 4 and column 4 tests bit 0. Clear dots are skipped, so the background shows
  // through.
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 5; ++column)
      if (glyph->rows[row] & (0x10 >> column)) p.Fill(x + column * sx, y + row * sy, x + (column + 1) * sx, y + (row + 1) * sy, colour);
}

// Each character advances six dots, five for the glyph and one for the gap, even when it has no
// glyph. A text of n characters is therefore (6n - 1) * scale pixels wide.
void DrawText(Picture& p, const char* text, int x, int y, int scale, const uint8_t* colour) {
  for (const char* c = text; *c != '\0'; ++c, x += 6 * scale) DrawGlyph(p, *c, x, y, scale, scale, colour);
}

// A bare cast would wrap round instead of stopping at the ends; Corona depends on this for its
// negative corners.
uint8_t Clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// A little fixed noise, so that flat colours look like a surface.
int Grain(int x, int y) {
  // A hash of the position. Unsigned arithmetic wraps by definition, so the result is the same on
  // every run; four of its bits give a value from -8 to 7.
  unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<int>((h >> 24) & 15) - 8;
}

void Shade(Picture& p, int x, int y, const int base[3], int light) {
  uint8_t* px = p.At(x, y);
  // All three channels get the same light and grain, so the brightness varies while the tint stays
  // close to the base.
  for (int c = 0; c < 3; ++c) px[c] = Clamp(base[c] + light + Grain(x, y));
}

}  // namespace

Picture Sky() {
  Picture p(64, 64, 3);
  p.Fill(0, 0, 64, 64, kSky);
  return p;
}

Picture Floor() {
  Picture p(128, 128, 3);
  const int stone[3] = {150, 130, 100};
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // Each 64-pixel slab begins with a 3-pixel joint on its left and top only. The neighbour's
      // joint closes the other sides, also across the edge when the texture repeats.
      const bool joint = x % 64 < 3 || y % 64 < 3;
      const int tone = ((x / 64 + y / 64) % 2) * 18;
      Shade(p, x, y, stone, joint ? -70 : tone);
    }
  return p;
}

Picture Wall() {
  Picture p(128, 128, 3);
  const int brick[3] = {160, 80, 60};
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const int row = y / 16;
      // Odd rows move by half of a 32-pixel brick.
      const int shifted = x + (row % 2) * 16;
      const bool mortar = y % 16 < 2 || shifted % 32 < 2;
      // Bricks get a tone from -10 to 9 by row and position. At x = 40 in row 3, shifted is 56, so
      // the tone is (21 + 5) % 20 - 10 = -4.
      Shade(p, x, y, brick, mortar ? 40 : (row * 7 + shifted / 32 * 5) % 20 - 10);
    }
  return p;
}

Picture Ceiling() {
  Picture p(128, 128, 3);
  const int wood[3] = {120, 90, 60};
  // Boards are 32 pixels wide with a 2-pixel dark gap. The slanting streaks repeat every 8 rows,
  // because 3 * 8 = 24.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) Shade(p, x, y, wood, x % 32 < 2 ? -50 : (y * 3 + x) % 24 - 12);
  return p;
}

Picture Trim() {
  Picture p(64, 64, 3);
  const int metal[3] = {110, 115, 125};
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int dx = x % 32 - 16, dy = y % 32 - 16;
      // A dot of radius just under 3 in the middle of each 32-pixel square, four in all.
      const bool rivet = dx * dx + dy * dy < 9;
      Shade(p, x, y, metal, rivet ? 60 : (x + y) % 16 - 8);
    }
  return p;
}

Picture Dome() {
  Picture p(128, 128, 3);
  const int stone[3] = {90, 130, 110};
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const int dx = x - 64, dy = y - 64;
      // The bands follow the squared distance, so they get narrower outwards: the first ends at a
      // radius of about 12.6, the second at about 17.9.
      Shade(p, x, y, stone, ((dx * dx + dy * dy) / 160) % 2 * 30);
    }
  return p;
}

Picture Glow() {
  Picture p(32, 32, 3);
  const uint8_t white[3] = {255, 240, 200};
  const uint8_t rim[3] = {200, 160, 90};
  // The rim colour goes over everything first; the lighter middle then leaves 3 pixels of it on
  // each side.
  p.Fill(0, 0, 32, 32, rim);
  p.Fill(3, 3, 29, 29, white);
  return p;
}

Picture Black() {
  Picture p(8, 8, 3);
  return p;
}

Picture Corona() {
  Picture p(64, 64, 3);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int dx = x - 32, dy = y - 32;
      // Falls from 255 at the centre to 0 at radius 32, whose square is 1024. At radius 16 it is
      // 255 - 63 = 192; in the corners it is negative and Clamp makes it 0.
      const int fall = 255 - (dx * dx + dy * dy) * 255 / 1024;
      uint8_t* px = p.At(x, y);
      px[0] = px[1] = px[2] = Clamp(fall);
    }
  return p;
}

Picture Font() {
  Picture p(256, 256, 4);
  const uint8_t white[4] = {255, 255, 255, 255};
  // Each code has a 16 x 16 cell, at column code % 16 and row code / 16. 'A' is 65, so its glyph
  // starts at (18, 65). At double size a glyph is 10 x 14 and stays within its cell. Lower-case
  // cells show capitals, and codes without a glyph stay transparent.
  for (int code = 32; code < 128; ++code) DrawGlyph(p, static_cast<char>(code), (code % 16) * 16 + 2, (code / 16) * 16 + 1, 2, 2, white);
  return p;
}

Picture Logo() {
  Picture p(256, 64, 3);
  const uint8_t band[3] = {30, 40, 70};
  const uint8_t gold[3] = {240, 200, 90};
  p.Fill(0, 0, 256, 64, band);
  // Seven letters at scale 6 are 246 x 42 pixels, so (5, 11) centres them in 256 x 64.
  DrawText(p, "TESSARO", 5, 11, 6, gold);
  return p;
}

Picture Splash() {
  Picture p(420, 164, 3);
  for (int y = 0; y < 164; ++y)
    for (int x = 0; x < 420; ++x) {
      uint8_t* px = p.At(x, y);
      // The background brightens downwards, from (20, 30, 70) in the top row to (60, 84, 151) in
      // the bottom one.
      px[0] = Clamp(20 + y / 4);
      px[1] = Clamp(30 + y / 3);
      px[2] = Clamp(70 + y / 2);
    }
  const uint8_t gold[3] = {240, 200, 90};
  const uint8_t pale[3] = {200, 210, 230};
  // Both x values centre their text in 420 pixels: 328 wide at scale 8 leaves 46 on each side, and
  // 130 wide at scale 2 leaves 145. Changing a text or its scale means working them out again.
  DrawText(p, "TESSARO", 46, 30, 8, gold);
  DrawText(p, "STARTING...", 145, 120, 2, pale);
  return p;
}

}  // namespace SamplePictures
