/*
 * Writes small worlds with known geometry, so that tests can state exact heights and borders. Each
 * builder adds its materials first, then brushes and faces that refer to them by number, and
 * finishes with AddOneLeafTree, which wraps what has been added so far in one leaf, a node and a
 * model. The order of the calls matters, because materials, faces and brushes are known by their
 * position in the writer's lists.
 */
#include "tests/patches/PatchWorlds.h"

#include <vector>

namespace {

using P = MapWriter::Point;

// The leaf over everything, the empty one below, the node between, and the world model.
void AddOneLeafTree(MapWriter& m, int numBrushes) {
  // The splitting plane z = -512 puts the full leaf, number 0, on its front side and the empty
  // leaf, number 1, behind it. The node's children rely on the leaves being added in that order.
  const int below = m.AddPlane(0, 0, 1, -512);
  std::vector<int> faces;
  std::vector<int> brushes;
  m.leafs.push_back(
      {-1, 0, {-512, -512, -512}, {512, 512, 512}, 0, static_cast<int32_t>(m.faces.size()), 0, numBrushes});
  // The leaf's face and brush ranges start at 0, so these lists must be empty beforehand. A face
  // added after this call would belong to neither the leaf nor the model.
  for (size_t i = 0; i < m.faces.size(); ++i) m.leafFaces.push_back(static_cast<int32_t>(i));
  for (int i = 0; i < numBrushes; ++i) m.leafBrushes.push_back(i);
  m.AddLeaf(-1, {-512, -512, -1024}, {512, 512, -512}, {}, {});
  m.AddNode(below, MapWriter::LeafChild(0), MapWriter::LeafChild(1), {-512, -512, -1024}, {512, 512, 512});
  m.AddModel({-512, -512, -1024}, {512, 512, 512}, 0, static_cast<int>(m.faces.size()), 0, numBrushes);
  m.entities = "{\n\"classname\" \"worldspawn\"\n}\n";
}

int AddQuad(MapWriter& m, int shader, std::initializer_list<P> corners, P normal, int lightmap = -1) {
  return m.AddQuad(shader, corners, normal, lightmap);
}

}  // namespace

namespace Hills {

// The materials and the faces are added in the order of ShaderNum and FaceNum, which index them.
MapWriter Build() {
  MapWriter m;
  m.AddShader("textures/hills/ground", 0, 0x1);
  m.AddShader("textures/hills/curve", 0, 0x1);
  m.AddBoxBrush({-256, -256, -16}, {256, 256, 0}, SHADER_GROUND);
  AddQuad(m, SHADER_GROUND, {{-256, -256, 0}, {256, -256, 0}, {256, 256, 0}, {-256, 256, 0}}, {0, 0, 1});
  std::vector<P> ridge;
  // Control heights 0, 32, 0 across the first sub-patch give 0.5 * 32 = 16 at x = 16. The last
  // column's heights 0, 12, 0 must stay equal to the bump's first column, or the two share no
  // border.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c)
      ridge.push_back({16.0f * c, 16.0f * r, c == 1 ? 32.0f : c == 4 && r == 1 ? 12.0f : 0.0f});
  m.AddPatch(SHADER_CURVE, 5, 3, ridge);
  std::vector<P> bump;
  // The middle of the bump is 0.5 * (0.25 * 12 + 0.5 * 100) = 26.5, the height the trace test
  // expects.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      bump.push_back({64.0f + 16.0f * c, 16.0f * r, r == 1 ? (c == 0 ? 12.0f : c == 1 ? 100.0f : 0.0f) : 0.0f});
  m.AddPatch(SHADER_CURVE, 3, 3, bump);
  AddOneLeafTree(m, 1);
  return m;
}

}  // namespace Hills

MapWriter LitPatchWorld() {
  MapWriter m;
  m.AddShader("textures/gallery/lit", 0, 0x1);
  // Rows from the bottom up, so that the patch faces -y.
  std::vector<P> arch;
  // The arch's middle is 0.25 * 32 + 0.5 * 96 + 0.25 * 32 = 64.
  const float tops[3] = {32, 96, 32};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) arch.push_back({-64.0f + 64.0f * c, 100, r == 2 ? tops[c] : r == 1 ? 0.0f : -32.0f});
  m.AddPatch(0, 3, 3, arch, 0);
  std::vector<uint8_t> lightmap(MapWriter::LIGHTMAP_BYTES);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      uint8_t* texel = &lightmap[static_cast<size_t>((y * 128 + x) * 3)];
      // The vector starts zeroed, so only one channel is written: red for columns 0 to 63, green
      // for 64 to 127.
      texel[x < 64 ? 0 : 1] = 100;
    }
  }
  m.lightmaps.push_back(lightmap);
  AddOneLeafTree(m, 0);
  return m;
}

// Each normal points inward, to the eye at the origin, and the corners run clockwise as seen from
// there.
MapWriter SkyCubeWorld() {
  MapWriter m;
  m.AddShader("textures/gallery/sky", 0x4, 0x1);
  const float d = 200;
  AddQuad(m, 0, {{-d, -d, d}, {d, -d, d}, {d, d, d}, {-d, d, d}}, {0, 0, -1});
  AddQuad(m, 0, {{-d, d, -d}, {d, d, -d}, {d, -d, -d}, {-d, -d, -d}}, {0, 0, 1});
  AddQuad(m, 0, {{d, -d, -d}, {d, d, -d}, {d, d, d}, {d, -d, d}}, {-1, 0, 0});
  AddQuad(m, 0, {{-d, d, -d}, {-d, -d, -d}, {-d, -d, d}, {-d, d, d}}, {1, 0, 0});
  AddQuad(m, 0, {{d, d, -d}, {-d, d, -d}, {-d, d, d}, {d, d, d}}, {0, -1, 0});
  AddQuad(m, 0, {{-d, -d, -d}, {d, -d, -d}, {d, -d, d}, {-d, -d, d}}, {0, 1, 0});
  AddOneLeafTree(m, 0);
  return m;
}

// The texture's t runs downward: 0 along the top edge at z = 75, 1 along the bottom at z = -75.
MapWriter ScrollWorld() {
  MapWriter m;
  m.AddShader("textures/gallery/scroll", 0, 0x1);
  // Corners in the order of their texture coordinates (0, 0), (1, 0), (1, 1), (0, 1).
  AddQuad(m, 0, {{-100, 100, 75}, {100, 100, 75}, {100, 100, -75}, {-100, 100, -75}}, {0, -1, 0});
  AddOneLeafTree(m, 0);
  return m;
}
