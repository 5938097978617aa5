#pragma once

#include <string>
#include <vector>

#include "tools/ChunkWriter.h"

// Small mesh and animation files for the tests, built with the chunk writer.

// Two bones, "root" and its child "tip".
std::vector<std::string> TwoBoneNames();

// A quad of four geometric and four texture vertices in the plane z = 0 (corners (0, 0),
// (1, 0), (0, 1), (1, 1)), two faces; vertices 0 and 1 linked to bone 0, 2 and 3 to bone 1.
chunk::MeshDesc QuadMesh();

// One key: a time, a position and a rotation of angle degrees about z.
chunk::Key KeyAbout(int time, float x, float y, float z, float degrees);

// "root" at the origin and "tip" one unit along x from it, each with one key at frame 0.
chunk::BoneDesc TwoBoneRest();
