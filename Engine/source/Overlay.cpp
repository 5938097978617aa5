/*
 * Collects flat pictures and text as quads in fixed arrays and hands them to the renderer in the
 * order they were added. AddQuad and AddString each open one item at the current end of the vertex
 * array, and PutQuad writes the vertices and shared indexes behind it. The item becomes part of
 * the queue only when numItems is raised at the end. Flush draws the items and resets the three
 * counts, which makes all the space available again.
 */
#include "Engine/source/Overlay.h"

#include <cstring>

#include "Common/Report.h"
#include "Common/TesIEngine.h"
#include "Common/TesIRender.h"
#include "Common/TesIVarSystem.h"
#include "Kernel/include/Modules.h"

namespace {

const char* const kSourcePath = "Engine/source/Overlay";
constexpr int kOverflowLine = 160;

// Glyph cells are 16 x 16 of the font texture; a glyph covers 15/256 of its cell's width.
constexpr float kCell = 16.0f / 256.0f;
constexpr float kGlyphWidth = 0.05859375f;
constexpr float kGlyphHeight = 0.0625f;

const uint8_t kTextColors[8][4] = {
    {127, 127, 127, 255}, {127, 0, 0, 255}, {0, 127, 0, 255},   {0, 0, 127, 255},
    {127, 0, 127, 255},   {127, 127, 0, 255}, {0, 127, 127, 255}, {0, 0, 0, 255},
};

// A byte copy keeps red first in memory, whatever the byte order of the machine.
uint32_t Pack(const uint8_t rgba[4]) {
  uint32_t packed;
  memcpy(&packed, rgba, 4);
  return packed;
}

uint8_t Scaled(float value, float scale) {
  const float clamped = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
  // The cast drops the fraction: 0.5 at a scale of 255 gives 127.5, stored as 127.
  return static_cast<uint8_t>(clamped * scale);
}

}  // namespace

Overlay::Overlay(TesIEngine& engine) : numItems(0), numElems(0), numVerts(0), colour(0xFFFFFFFFu), engine(engine) {
  memset(elems, 0, sizeof(elems));
  memset(verts, 0, sizeof(verts));
}

void Overlay::SetColor(float r, float g, float b, float a) {
  // With overbright on, the colour channels reach only 127, about half of full range. Alpha keeps
  // its full range so that transparency does not change.
  const float scale = vars->GetInt("r_overBrightBits") != 0 ? 127.0f : 255.0f;
  const uint8_t rgba[4] = {Scaled(r, scale), Scaled(g, scale), Scaled(b, scale), Scaled(a, 255.0f)};
  colour = Pack(rgba);
}

// Tells whether one more quad may be written, and must be asked before each PutQuad, which checks
// nothing. With 4 vertices and 6 indexes a quad the vertex limit comes first: the 1024th quad is
// refused at 4092 vertices, when only 6138 indexes are in use.
bool Overlay::Room() {
  if (numElems >= MAX_ELEMS - 6) {
    ReportError("### Warning: not enough overlay elems\n");
    return false;
  }
  if (numVerts >= MAX_VERTS - 4) {
    ReportError("### Warning: not enough overlay verts\n");
    return false;
  }
  return true;
}

void Overlay::PutQuad(float x1, float y1, float x2, float y2, float s1, float t1, float s2, float t2,
                      uint32_t rgba) {
  static const int32_t kCorners[6] = {0, 1, 2, 2, 1, 3};
  // The corner numbers are offset by the vertices already stored, so the second quad gets 4, 5, 6,
  // 6, 5, 7. The two triangles share the diagonal from corner 1 to corner 2.
  for (int i = 0; i < 6; ++i) elems[numElems + i] = numVerts + kCorners[i];
  const float corners[4][4] = {{x1, y1, s1, t1}, {x2, y1, s2, t1}, {x1, y2, s1, t2}, {x2, y2, s2, t2}};
  for (int k = 0; k < 4; ++k) {
    Vertex& v = verts[numVerts + k];
    v.xyz[0] = corners[k][0];
    v.xyz[1] = corners[k][1];
    v.xyz[2] = 0.0f;
    v.st[0] = corners[k][2];
    v.st[1] = corners[k][3];
    memcpy(v.rgba, &rgba, 4);
  }
  numElems += 6;
  numVerts += 4;
}

void Overlay::AddQuad(int shader, float x1, float y1, float x2, float y2, float s1, float t1, float s2, float t2) {
  if (numItems >= MAX_ITEMS) FatalError(kSourcePath, kOverflowLine, "Overlay buffer overflow!!!");
  if (!Room()) return;
  Surface& item = items[numItems];
  item.verts = &verts[numVerts];
  item.numVerts = 4;
  item.indexes = elems;
  item.numIndexes = 6;
  item.shaderNum = shader;
  PutQuad(x1, y1, x2, y2, s1, t1, s2, t2, colour);
  ++numItems;
}

void Overlay::AddString(const char* text, int font, float x, float y, float scale, int colourIndex) {
  if (text == nullptr) return;
  if (numItems >= MAX_ITEMS) FatalError(kSourcePath, kOverflowLine, "Overlay buffer overflow!!!");
  const int length = static_cast<int>(strlen(text));
  Surface& item = items[numItems];
  item.verts = &verts[numVerts];
  item.indexes = elems;
  item.shaderNum = font;
  // Counts every character as a glyph at first, and the loop takes spaces off again: "ab c" starts
  // with 24 indexes and 16 vertices and ends with 18 and 12.
  item.numIndexes = 6 * length;
  item.numVerts = 4 * length;
  const uint32_t rgba = Pack(kTextColors[colourIndex & 7]);
  const float width = 8.0f * scale;
  const float height = 16.0f * scale;
  // The pen moves in the loop header, so a space that skips the body still advances it.
  for (int i = 0; i < length; ++i, x += width) {
    // Bytes above 127 become negative. The low four bits still give the right column, and the row
    // comes out negative: byte 0xC1 is -63, row -4, t -0.25, which on a repeating texture is the
    // same place as row 12 at 0.75.
    const int c = static_cast<signed char>(text[i]);
    if (c == ' ') {
      item.numIndexes -= 6;
      item.numVerts -= 4;
      continue;
    }
    // Returning here leaves numItems as it was, so the whole string is dropped, while the glyphs
    // already placed keep their space until Flush.
    if (!Room()) return;
    // The low four bits pick the column and the rest the row: 'A' is 65, column 1 and row 4, so s
    // is 0.0625 and t is 0.25.
    const float s = static_cast<float>(c & 15) * kCell;
    const float t = static_cast<float>((c >> 4) * 16) / 256.0f;
    PutQuad(x, y, x + width, y + height, s, t, s + kGlyphWidth, t + kGlyphHeight, rgba);
  }
  ++numItems;
}

void Overlay::Flush() {
  // The first item always sets its material, even the handle -1 (none): it must not be
  // drawn with whatever material the renderer was left with.
  int last = -1;
  for (int i = 0; i < numItems; ++i) {
    Surface& item = items[i];
    if (i == 0 || item.shaderNum != last) {
      last = item.shaderNum;
      render->SetShader(engine.GetShader(last), 0, 0);
    }
    render->DrawSurface(&item);
  }
  numItems = 0;
  numElems = 0;
  numVerts = 0;
}
