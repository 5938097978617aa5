/*
 * Assembles a small two-room level in a MapWriter, entirely from constant coordinates. Build
 * registers the materials, then collects brushes for collision and faces for drawing, each sorted
 * into a west and an east list of indexes. Those lists become two leaves on either side of one
 * splitting plane. Materials and lightmap pages are referred to by position, so the enums, the
 * parallel tables and the order of the adding calls must stay in step. Drawn faces and solid
 * brushes are entered separately, so moving a wall means changing both.
 */
#include "tools/SampleMap.h"

#include <cmath>
#include <vector>

namespace SampleMap {

// The extern declaration in the header gives this const array external linkage; without it the
// name would be private to this source.
const char kName[] = "sample";

// Build adds these in order, so a name's position is its shader index and must equal its value in
// enum Shader: TRIM is 4, and entry 4 is the trim.
const char* const kShaders[] = {
    "textures/sample/floor", "textures/sample/wall", "textures/sample/sky",  "textures/sample/ceiling",
    "textures/sample/trim",  "textures/sample/dome", "textures/sample/glow",
};
const int kNumShaders = static_cast<int>(sizeof(kShaders) / sizeof(kShaders[0]));

namespace {

using P = MapWriter::Point;

enum Shader { FLOOR, WALL, SKY, CEILING, TRIM, DOME, GLOW };
// Indexes of the pages in the order AddLightmaps pushes them. Faces that take no page, the sky and
// the glowing panel, pass -1 instead.
enum Lightmap { SUNLIT_FLOOR, SUNLIT_WALL, LAMPLIT_FLOOR, LAMPLIT_WALL };
enum { SOLID = 0x1, SURF_SKY = 0x4, SURF_METALSTEPS = 0x1000 };

// One entry for each name in kShaders, as in kContents. Build reads both tables up to kNumShaders,
// so a new material needs an entry in all three arrays or the loop reads past an end.
const int kSurfaceFlags[] = {0, 0, SURF_SKY, 0, SURF_METALSTEPS, 0, 0};
// Only GLOW is not solid: its panel is a face with no brush behind it, and the wall brush does the
// blocking.
const int kContents[] = {SOLID, SOLID, SOLID, SOLID, SOLID, SOLID, 0};

// A quad whose texture repeats every 128 units along its sides; the lightmap spans it once.
int Quad(MapWriter& m, int shader, P a, P b, P c, P d, P normal, int lightmap) {
  const int face = m.AddQuad(shader, {a, b, c, d}, normal, lightmap);
  // The lengths of sides ab and ad in repeats. The west floor is 368 by 320 units, so s = 2.875
  // and t = 2.5; scaling by them turns coordinates that run from 0 to 1 into repeats.
  const float s = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z)) / 128;
  const float t = std::sqrt((d.x - a.x) * (d.x - a.x) + (d.y - a.y) * (d.y - a.y) + (d.z - a.z) * (d.z - a.z)) / 128;
  for (int i = 0; i < 4; ++i) {
    MapWriter::Vertex& v = m.vertices[static_cast<size_t>(m.faces[static_cast<size_t>(face)].firstVert + i)];
    v.st[0] *= s;
    v.st[1] *= t;
  }
  return face;
}

// Faces facing into a room, their corners clockwise as seen from in front: a wall at x = at from
// y0 to y1 and z0 to z1, a wall at y = at, a floor or ceiling at z = at.
int WallX(MapWriter& m, int shader, float at, float y0, float y1, float z0, float z1, float facing, int lightmap) {
  // Only the sign of facing counts. Turning the normal round also needs the corners in the
  // opposite order, or they would no longer run clockwise from the front.
  if (facing > 0) return Quad(m, shader, {at, y1, z0}, {at, y0, z0}, {at, y0, z1}, {at, y1, z1}, {1, 0, 0}, lightmap);
  return Quad(m, shader, {at, y0, z0}, {at, y1, z0}, {at, y1, z1}, {at, y0, z1}, {-1, 0, 0}, lightmap);
}

int WallY(MapWriter& m, int shader, float at, float x0, float x1, float z0, float z1, float facing, int lightmap) {
  if (facing > 0) return Quad(m, shader, {x0, at, z0}, {x1, at, z0}, {x1, at, z1}, {x0, at, z1}, {0, 1, 0}, lightmap);
  return Quad(m, shader, {x1, at, z0}, {x0, at, z0}, {x0, at, z1}, {x1, at, z1}, {0, -1, 0}, lightmap);
}

int Flat(MapWriter& m, int shader, float at, float x0, float x1, float y0, float y1, float facing, int lightmap) {
  if (facing > 0) return Quad(m, shader, {x0, y1, at}, {x1, y1, at}, {x1, y0, at}, {x0, y0, at}, {0, 0, 1}, lightmap);
  return Quad(m, shader, {x0, y0, at}, {x1, y0, at}, {x1, y1, at}, {x0, y1, at}, {0, 0, -1}, lightmap);
}

// A lightmap page brightest at (cx, cy) of the page (0..1), falling off to `dim`.
std::vector<uint8_t> LightmapPage(float cx, float cy, const float bright[3], float dim) {
  std::vector<uint8_t> page(MapWriter::LIGHTMAP_BYTES);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      // Dividing by 127 puts the first and last texels exactly on 0 and 1.
      const float dx = x / 127.0f - cx, dy = y / 127.0f - cy;
      float light = 1.0f - std::sqrt(dx * dx + dy * dy);
      // Distances over 1 would make the light negative, so it stops at 0 and `dim` remains. On the
      // page centred at (0.5, 1), corner (0, 0) is 1.118 away and gets 0.45 * 0.5 * 255, stored as
      // 57 in red. The halving keeps every byte at 127 or less.
      light = (dim + (1.0f - dim) * (light < 0 ? 0 : light)) * 0.5f;
      for (int c = 0; c < 3; ++c) {
        page[static_cast<size_t>((y * 128 + x) * 3 + c)] = static_cast<uint8_t>(bright[c] * light * 255.0f);
      }
    }
  }
  return page;
}

// The pages are painted here and not computed from the map's light entities, so moving a light in
// kEntities leaves them unchanged.
void AddLightmaps(MapWriter& m) {
  const float sun[3] = {1.0f, 0.95f, 0.85f};
  const float lamp[3] = {0.85f, 0.9f, 1.0f};
  m.lightmaps.push_back(LightmapPage(0.5f, 0.5f, sun, 0.55f));
  m.lightmaps.push_back(LightmapPage(0.5f, 1.0f, sun, 0.45f));
  m.lightmaps.push_back(LightmapPage(0.7f, 0.5f, lamp, 0.3f));
  m.lightmaps.push_back(LightmapPage(0.5f, 0.6f, lamp, 0.25f));
}

struct Brushes {
  std::vector<int> west, east;  // the brushes in each room's leaf
};

// The brushes are 16-unit slabs whose inner sides lie on the planes of the drawn faces: the far
// west wall fills x from -400 to -384 and its face is at -384. The one floor slab runs under both
// rooms and is listed in both.
Brushes AddBrushes(MapWriter& m) {
  Brushes b;
  const int floor = m.AddBoxBrush({-400, -176, -16}, {400, 176, 0}, FLOOR);
  b.west = {floor};
  b.east = {floor};
  b.west.push_back(m.AddBoxBrush({-400, -176, 192}, {-16, 176, 208}, SKY));
  b.west.push_back(m.AddBoxBrush({-400, -160, 0}, {-384, 160, 192}, WALL));
  b.west.push_back(m.AddBoxBrush({-384, -176, 0}, {-16, -160, 192}, WALL));
  b.west.push_back(m.AddBoxBrush({-384, 160, 0}, {-16, 176, 192}, WALL));
  b.east.push_back(m.AddBoxBrush({16, -176, 160}, {400, 176, 176}, CEILING));
  b.east.push_back(m.AddBoxBrush({384, -160, 0}, {400, 160, 160}, WALL));
  b.east.push_back(m.AddBoxBrush({16, -176, 0}, {384, -160, 160}, WALL));
  b.east.push_back(m.AddBoxBrush({16, 160, 0}, {384, 176, 160}, WALL));
  b.east.push_back(m.AddBoxBrush({240, -40, 0}, {320, 40, 24}, TRIM));
  // The dividing wall with its doorway belongs to both rooms.
  for (int brush : {m.AddBoxBrush({-16, -176, 0}, {16, -48, 192}, WALL), m.AddBoxBrush({-16, 48, 0}, {16, 176, 192}, WALL),
                    m.AddBoxBrush({-16, -48, 128}, {16, 48, 192}, TRIM)}) {
    // Both lists get the same index, so the wall is stored once but is found from either leaf.
    b.west.push_back(brush);
    b.east.push_back(brush);
  }
  return b;
}

struct Faces {
  std::vector<int> west, east;
};

void AddWestRoom(MapWriter& m, Faces& f) {
  f.west.push_back(Flat(m, FLOOR, 0, -384, -16, -160, 160, 1, SUNLIT_FLOOR));
  f.west.push_back(Flat(m, SKY, 192, -384, -16, -160, 160, -1, -1));
  f.west.push_back(WallX(m, WALL, -384, -160, 160, 0, 192, 1, SUNLIT_WALL));
  f.west.push_back(WallY(m, WALL, -160, -384, -16, 0, 192, 1, SUNLIT_WALL));
  f.west.push_back(WallY(m, WALL, 160, -384, -16, 0, 192, -1, SUNLIT_WALL));
  // The dividing wall is drawn as two side pieces and a lintel from z = 128 up, which leaves the
  // doorway open.
  f.west.push_back(WallX(m, WALL, -16, -160, -48, 0, 192, -1, SUNLIT_WALL));
  f.west.push_back(WallX(m, WALL, -16, 48, 160, 0, 192, -1, SUNLIT_WALL));
  f.west.push_back(WallX(m, TRIM, -16, -48, 48, 128, 192, -1, SUNLIT_WALL));
  // A dome on the floor: the middle of a 3 x 3 patch raised 48 units.
  std::vector<P> dome;
  // Rows step along y and columns along -x, so the control points cover x from -256 to -128 and y
  // from -64 to 64. The rim stays at floor level.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) dome.push_back({-128.0f - c * 64, -64.0f + r * 64, (r == 1 && c == 1) ? 48.0f : 0.0f});
  f.west.push_back(m.AddPatch(DOME, 3, 3, dome, SUNLIT_FLOOR));
}

void AddEastRoom(MapWriter& m, Faces& f) {
  f.east.push_back(Flat(m, FLOOR, 0, 16, 384, -160, 160, 1, LAMPLIT_FLOOR));
  f.east.push_back(Flat(m, CEILING, 160, 16, 384, -160, 160, -1, LAMPLIT_WALL));
  f.east.push_back(WallX(m, WALL, 384, -160, 160, 0, 160, -1, LAMPLIT_WALL));
  f.east.push_back(WallY(m, WALL, -160, 16, 384, 0, 160, 1, LAMPLIT_WALL));
  f.east.push_back(WallY(m, WALL, 160, 16, 384, 0, 160, -1, LAMPLIT_WALL));
  f.east.push_back(WallX(m, WALL, 16, -160, -48, 0, 160, 1, LAMPLIT_WALL));
  f.east.push_back(WallX(m, WALL, 16, 48, 160, 0, 160, 1, LAMPLIT_WALL));
  f.east.push_back(WallX(m, TRIM, 16, -48, 48, 128, 160, 1, LAMPLIT_WALL));
  // The pedestal and the lamp panel above it on the east wall.
  f.east.push_back(Flat(m, TRIM, 24, 240, 320, -40, 40, 1, LAMPLIT_FLOOR));
  f.east.push_back(WallX(m, TRIM, 240, -40, 40, 0, 24, -1, LAMPLIT_WALL));
  f.east.push_back(WallY(m, TRIM, -40, 240, 320, 0, 24, -1, LAMPLIT_WALL));
  f.east.push_back(WallY(m, TRIM, 40, 240, 320, 0, 24, 1, LAMPLIT_WALL));
  // One unit in front of the wall at x = 384, since two faces in the same plane would flicker
  // against each other.
  f.east.push_back(WallX(m, GLOW, 383, -32, 32, 72, 120, -1, -1));
  // A curved corner at the north-east: a quarter circle from the north wall to the east wall.
  std::vector<P> corner;
  // Each row is the same three-point bend at heights 0, 80 and 160, floor to ceiling. Its middle
  // point is the corner where the two walls meet.
  for (int r = 0; r < 3; ++r) {
    const float z = r * 80.0f;
    for (P p : {P{320, 160, z}, P{384, 160, z}, P{384, 96, z}}) corner.push_back(p);
  }
  f.east.push_back(m.AddPatch(DOME, 3, 3, corner, LAMPLIT_WALL));
}

// The doorway's sides and top, seen from both rooms.
void AddDoorway(MapWriter& m, Faces& f) {
  // These faces span the wall's thickness, x from -16 to 16, and so cross the split at x = 0.
  // Listing them in both leaves lets them be drawn from either side.
  for (int face : {WallY(m, TRIM, -48, -16, 16, 0, 128, 1, SUNLIT_WALL), WallY(m, TRIM, 48, -16, 16, 0, 128, -1, SUNLIT_WALL),
                   Flat(m, TRIM, 128, -16, 16, -48, 48, -1, SUNLIT_WALL)}) {
    f.west.push_back(face);
    f.east.push_back(face);
  }
}

// Adds the leaf with empty lists, then points it at a run appended to the shared leafFaces and
// leafBrushes. Each start must be read before its insert. The reference into m.leafs stays valid
// because nothing here adds another leaf.
template <class List>
int AddLeaf(MapWriter& m, int cluster, P mins, P maxs, const List& faces, const List& brushes) {
  const int leaf = m.AddLeaf(cluster, mins, maxs, {}, {});
  MapWriter::Leaf& l = m.leafs[static_cast<size_t>(leaf)];
  l.firstLeafFace = static_cast<int32_t>(m.leafFaces.size());
  l.numLeafFaces = static_cast<int32_t>(faces.size());
  m.leafFaces.insert(m.leafFaces.end(), faces.begin(), faces.end());
  l.firstLeafBrush = static_cast<int32_t>(m.leafBrushes.size());
  l.numLeafBrushes = static_cast<int32_t>(brushes.size());
  m.leafBrushes.insert(m.leafBrushes.end(), brushes.begin(), brushes.end());
  return leaf;
}

// The speaker hangs over the middle of the pedestal, x = (240 + 320) / 2 = 280, and the second
// light is 13 units in front of the glowing panel, at its mid-height of 96.
const char kEntities[] =
    "{\n\"classname\" \"worldspawn\"\n\"message\" \"Tessaro sample: two rooms\"\n}\n"
    "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"200 -100 24\"\n\"angle\" \"135\"\n}\n"
    "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"-300 0 24\"\n\"angle\" \"0\"\n}\n"
    "{\n\"classname\" \"target_speaker\"\n\"origin\" \"280 0 64\"\n\"noise\" \"sound/sample/hum.wav\"\n"
    "\"spawnflags\" \"1\"\n}\n"
    "{\n\"classname\" \"light\"\n\"origin\" \"-200 0 160\"\n\"light\" \"400\"\n}\n"
    "{\n\"classname\" \"light\"\n\"origin\" \"370 0 96\"\n\"light\" \"300\"\n}\n";

}  // namespace

MapWriter Build() {
  MapWriter m;
  m.entities = kEntities;
  // Materials go in first, so that the enum values used by the brushes and faces below already
  // name entries.
  for (int i = 0; i < kNumShaders; ++i) m.AddShader(kShaders[i], kSurfaceFlags[i], kContents[i]);
  const Brushes brushes = AddBrushes(m);
  Faces faces;
  AddWestRoom(m, faces);
  AddEastRoom(m, faces);
  AddDoorway(m, faces);
  AddLightmaps(m);

  // One split at x = 0: the east room in front, the west room behind.
  const int split = m.AddPlane(1, 0, 0, 0);
  // West must be added first: LeafChild(0) and LeafChild(1) below rely on this order. The bounds
  // meet at x = 0, in the middle of the dividing wall, and include the outer slabs.
  AddLeaf(m, 0, {-400, -176, -16}, {0, 176, 208}, faces.west, brushes.west);
  AddLeaf(m, 1, {0, -176, -16}, {400, 176, 208}, faces.east, brushes.east);
  m.AddNode(split, MapWriter::LeafChild(1), MapWriter::LeafChild(0), {-400, -176, -16}, {400, 176, 208});
  // The model takes in all faces and brushes by their counts, so it has to come after the last of
  // them is added.
  m.AddModel({-400, -176, -16}, {400, 176, 208}, 0, static_cast<int>(m.faces.size()), 0,
             static_cast<int>(m.brushes.size()));
  // Each cluster lists itself and the other, as the doorway gives a view between the rooms.
  m.SetVisibility({{0, 1}, {0, 1}});
  return m;
}

}  // namespace SampleMap
