/*
 * Builds in memory the smallest mesh and two-bone skeleton that still show skinning, with bone
 * numbers that index the list of bone names.
 */
#include "tests/models/ModelFiles.h"

#include <cmath>

std::vector<std::string> TwoBoneNames() { return {"root", "tip"}; }

chunk::MeshDesc QuadMesh() {
  chunk::MeshDesc mesh;
  mesh.hasLinks = true;
  const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    chunk::MeshVertex v = {{corners[i][0], corners[i][1], 0}, {0, 0, 1}, {{i < 2 ? 0 : 1, 1.0f}}};
    mesh.vertices.push_back(v);
    mesh.texVerts.push_back(corners[i][0]);
    mesh.texVerts.push_back(corners[i][1]);
  }
  mesh.faces.push_back({{0, 1, 2}, {0, 1, 2}});
  // Corners 1, 3, 2 run the same way round as 0, 1, 2, so both faces front along +z.
  mesh.faces.push_back({{1, 3, 2}, {1, 3, 2}});
  return mesh;
}

chunk::Key KeyAbout(int time, float x, float y, float z, float degrees) {
  // Quaternions take half the angle: 90 degrees gives z and w of about 0.7071.
  const double half = degrees * 3.14159265358979323846 / 360.0;
  return {time, {x, y, z}, {0, 0, static_cast<float>(std::sin(half)), static_cast<float>(std::cos(half))}};
}

chunk::BoneDesc TwoBoneRest() {
  chunk::BoneDesc root;
  root.id = 0;
  root.keys = {KeyAbout(0, 0, 0, 0, 0)};
  chunk::BoneDesc tip;
  tip.id = 1;
  tip.keys = {KeyAbout(0, 1, 0, 0, 0)};
  root.children.push_back(tip);
  return root;
}
