#include "tools/SampleModel.h"

#include <cmath>
#include <vector>

#include "tools/ChunkWriter.h"

const char kSampleModelName[] = "walker.lua";
const float kSampleWalkSeconds = 1.0f;

namespace {

const char kScript[] =
    "-- The sample figure: one mesh, its material, the legs' default pose and their walk.\n"
    "Actor = {\n"
    "  Meshes = { \"Models/walker/walker.msh\" },\n"
    "  Shaders = { \"Models/walker/skin\" },\n"
    "  Poses = {\n"
    "    legs_default = \"Models/walker/default.ani\",\n"
    "    legs_walk = \"Models/walker/walk.ani\",\n"
    "  },\n"
    "  scale = 1,\n"
    "}\n";

const char kMaterial[] =
    "Models/walker/skin\n"
    "{\n"
    "\t{\n"
    "\t\tmap Models/walker/skin.tga\n"
    "\t\trgbGen vertex\n"
    "\t}\n"
    "}\n";

const double kPi = 3.14159265358979323846;
const int kWalkFrames = 30;  // one cycle at 30 frames a second
const int kSides = 8;

enum Bone { HIPS, TORSO, HEAD, L_ARM, R_ARM, L_THIGH, L_SHIN, R_THIGH, R_SHIN, BONE_COUNT };

struct BoneDef {
  const char* name;
  int parent;
  float joint[3];  // in the model, rest pose
};

// The figure stands on z = 0, faces +x, its left side towards +y.
const BoneDef kBones[BONE_COUNT] = {
    {"hips", -1, {0, 0, 40}},      {"torso", HIPS, {0, 0, 42}},     {"head", TORSO, {0, 0, 68}},
    {"l_arm", TORSO, {0, 11, 66}}, {"r_arm", TORSO, {0, -11, 66}},  {"l_thigh", HIPS, {0, 5, 40}},
    {"l_shin", L_THIGH, {0, 5, 20}}, {"r_thigh", HIPS, {0, -5, 40}}, {"r_shin", R_THIGH, {0, -5, 20}},
};

struct Level {
  float z;
  std::vector<chunk::Link> links;
};

// A prism of kSides sides around (cx, cy) with radii rx, ry, its rings at the levels (from the
// bottom up), closed at both ends.
struct Limb {
  float cx, cy, rx, ry;
  std::vector<Level> levels;
};

std::vector<chunk::Link> Only(int bone) { return {{bone, 1.0f}}; }
std::vector<chunk::Link> Half(int a, int b) { return {{a, 0.5f}, {b, 0.5f}}; }

std::vector<Limb> Limbs() {
  const auto leg = [](float cy, int thigh, int shin) {
    return Limb{0, cy, 3, 3,
                {{0, Only(shin)}, {8, Only(shin)}, {15, Only(shin)}, {20, Half(thigh, shin)},
                 {25, Only(thigh)}, {32, Only(thigh)}, {40, Only(thigh)}}};
  };
  const auto arm = [](float cy, int bone) {
    return Limb{0, cy, 2.2f, 2.2f, {{46, Only(bone)}, {56, Only(bone)}, {66, Only(bone)}}};
  };
  return {
      {0, 0, 5, 8, {{36, Only(HIPS)}, {41, Half(HIPS, TORSO)}, {48, Only(TORSO)}, {56, Only(TORSO)},
                    {66, Only(TORSO)}}},
      {0, 0, 5, 5, {{67, Only(HEAD)}, {72, Only(HEAD)}, {78, Only(HEAD)}}},
      arm(11, L_ARM),
      arm(-11, R_ARM),
      leg(5, L_THIGH, L_SHIN),
      leg(-5, R_THIGH, R_SHIN),
  };
}

// Appends one limb. Each ring has kSides geometric vertices and kSides + 1 texture vertices
// (the seam's column is repeated at u = 1). The faces turn counter-clockwise seen from
// outside.
void AddLimb(const Limb& limb, chunk::MeshDesc& mesh) {
  const int firstG = static_cast<int>(mesh.vertices.size());
  const int firstT = static_cast<int>(mesh.texVerts.size() / 2);
  const int rings = static_cast<int>(limb.levels.size());
  for (int l = 0; l < rings; ++l) {
    const Level& level = limb.levels[static_cast<size_t>(l)];
    for (int s = 0; s < kSides; ++s) {
      const double angle = 2.0 * kPi * s / kSides;
      const float c = static_cast<float>(std::cos(angle)), n = static_cast<float>(std::sin(angle));
      mesh.vertices.push_back({{limb.cx + limb.rx * c, limb.cy + limb.ry * n, level.z}, {c, n, 0}, level.links});
    }
    for (int s = 0; s <= kSides; ++s) {
      mesh.texVerts.push_back(static_cast<float>(s) / kSides);
      mesh.texVerts.push_back(static_cast<float>(l) / static_cast<float>(rings - 1));
    }
  }
  const auto g = [&](int l, int s) { return firstG + l * kSides + s % kSides; };
  const auto t = [&](int l, int s) { return firstT + l * (kSides + 1) + s; };
  for (int l = 0; l + 1 < rings; ++l) {
    for (int s = 0; s < kSides; ++s) {
      mesh.faces.push_back({{g(l, s), g(l, s + 1), g(l + 1, s)}, {t(l, s), t(l, s + 1), t(l + 1, s)}});
      mesh.faces.push_back(
          {{g(l, s + 1), g(l + 1, s + 1), g(l + 1, s)}, {t(l, s + 1), t(l + 1, s + 1), t(l + 1, s)}});
    }
  }
  // The two ends: a centre vertex each, fanned to its ring.
  for (int end = 0; end < 2; ++end) {
    const int l = end == 0 ? 0 : rings - 1;
    const Level& level = limb.levels[static_cast<size_t>(l)];
    const int centreG = static_cast<int>(mesh.vertices.size());
    const int centreT = static_cast<int>(mesh.texVerts.size() / 2);
    mesh.vertices.push_back({{limb.cx, limb.cy, level.z}, {0, 0, end == 0 ? -1.0f : 1.0f}, level.links});
    mesh.texVerts.push_back(0.5f);
    mesh.texVerts.push_back(end == 0 ? 0.0f : 1.0f);
    for (int s = 0; s < kSides; ++s) {
      if (end == 0) {
        mesh.faces.push_back({{centreG, g(l, s + 1), g(l, s)}, {centreT, t(l, s + 1), t(l, s)}});
      } else {
        mesh.faces.push_back({{centreG, g(l, s), g(l, s + 1)}, {centreT, t(l, s), t(l, s + 1)}});
      }
    }
  }
}

std::vector<std::string> BoneNames() {
  std::vector<std::string> names;
  for (const BoneDef& bone : kBones) names.push_back(bone.name);
  return names;
}

chunk::Key KeyAt(int bone, int time, float angleDegrees, float lift = 0.0f) {
  const BoneDef& def = kBones[bone];
  chunk::Key key = {time, {def.joint[0], def.joint[1], def.joint[2] + lift}, {0, 0, 0, 1}};
  if (def.parent >= 0) {
    for (int i = 0; i < 3; ++i) key.position[i] -= kBones[def.parent].joint[i];
  }
  // A turn about the figure's side axis (y).
  const double half = angleDegrees * kPi / 360.0;
  key.rotation[1] = static_cast<float>(std::sin(half));
  key.rotation[3] = static_cast<float>(std::cos(half));
  return key;
}

// The angle (degrees) and height change of a bone at a phase of the walk (0 to 2 pi).
void Swing(int bone, double phase, float& angle, float& lift) {
  const double left = std::sin(phase), right = std::sin(phase + kPi);
  angle = 0.0f;
  lift = 0.0f;
  switch (bone) {
    case HIPS: lift = static_cast<float>(std::cos(2.0 * phase)); break;
    case L_THIGH: angle = static_cast<float>(-25.0 * left); break;
    case R_THIGH: angle = static_cast<float>(-25.0 * right); break;
    case L_SHIN: angle = static_cast<float>(-15.0 * (1.0 - left)); break;
    case R_SHIN: angle = static_cast<float>(-15.0 * (1.0 - right)); break;
    case L_ARM: angle = static_cast<float>(20.0 * left); break;
    case R_ARM: angle = static_cast<float>(20.0 * right); break;
    default: break;
  }
}

// The tree of bone records, children in the order of kBones, with the keys of keysOf.
template <class KeysOf>
chunk::BoneDesc Tree(int bone, KeysOf keysOf) {
  chunk::BoneDesc desc;
  desc.id = static_cast<uint32_t>(bone);
  desc.keys = keysOf(bone);
  for (int child = 0; child < BONE_COUNT; ++child) {
    if (kBones[child].parent == bone) desc.children.push_back(Tree(child, keysOf));
  }
  return desc;
}

std::string DefaultPose() {
  return chunk::AnimFileBytes(Tree(HIPS, [](int bone) { return std::vector<chunk::Key>{KeyAt(bone, 0, 0.0f)}; }),
                         BoneNames());
}

// The swinging bones get a key every five frames; the torso and the head hold their rest.
std::string Walk() {
  const auto keys = [](int bone) {
    std::vector<chunk::Key> out;
    if (bone == TORSO || bone == HEAD) return std::vector<chunk::Key>{KeyAt(bone, 0, 0.0f)};
    for (int frame = 0; frame <= kWalkFrames; frame += 5) {
      float angle, lift;
      Swing(bone, 2.0 * kPi * frame / kWalkFrames, angle, lift);
      out.push_back(KeyAt(bone, frame, angle, lift));
    }
    return out;
  };
  return chunk::AnimFileBytes(Tree(HIPS, keys), BoneNames());
}

std::string Mesh() {
  chunk::MeshDesc mesh;
  mesh.hasLinks = true;
  mesh.property = "sample figure";
  for (const Limb& limb : Limbs()) AddLimb(limb, mesh);
  return chunk::MeshFileBytes(mesh, BoneNames());
}

// An uncompressed 24-bit TGA of one colour, bottom row first.
std::string SolidTga(int size, uint8_t r, uint8_t g, uint8_t b) {
  std::string file(18, '\0');
  file[2] = 2;
  file[12] = static_cast<char>(size);
  file[14] = static_cast<char>(size);
  file[16] = 24;
  for (int i = 0; i < size * size; ++i) {
    file += static_cast<char>(b);
    file += static_cast<char>(g);
    file += static_cast<char>(r);
  }
  return file;
}

}  // namespace

std::map<std::string, std::string> SampleModelFiles() {
  return {
      {std::string("Models/") + kSampleModelName, kScript},
      {"Models/walker/walker.msh", Mesh()},
      {"Models/walker/default.ani", DefaultPose()},
      {"Models/walker/walk.ani", Walk()},
      {"Models/walker/skin.tga", SolidTga(8, 220, 180, 90)},
      {"scripts/walker.shader", kMaterial},
  };
}
