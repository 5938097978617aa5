#pragma once

#include "tools/MapWriter.h"

// Worlds with curved patches, written with the map writer. Each has one leaf above z = -512
// holding every face and brush, and an empty one below, and no visibility rows: every face is
// in view from any eye inside.
namespace Hills {

enum ShaderNum { SHADER_GROUND, SHADER_CURVE, NUM_SHADERS };

// Ground: a solid slab [-256, 256] x [-256, 256] x [-16, 0] and its top face.
// Ridge: 5 x 3 over [0, 64] x [0, 32]; its first sub-patch column rises to z = 16 along
// x = 16, and its last control column bends up to z = 12 halfway along. Drawn alone, 5 and 2
// points across and 3 along.
// Bump: 3 x 3 over [64, 96] x [0, 32], whose first control column is the ridge's last, with
// its middle control point at z = 100 (its top is at z = 26.5, over (80, 16)). Drawn alone,
// 5 points across and 9 along: the ridge draws the border they share with 9 too.
enum FaceNum { FACE_GROUND, FACE_RIDGE, FACE_BUMP, NUM_FACES };

MapWriter Build();

}  // namespace Hills

// A patch in the plane y = 100 facing -y: x from -64 to 64, its bottom edge straight at
// z = -32, its top edge an arch from z = 32 at its ends to z = 64 in the middle (its middle
// control point at z = 96). Its lightmap's left half is red (100, 0, 0), its right half green (0, 100, 0), and
// its material "textures/gallery/lit" has no script.
MapWriter LitPatchWorld();

// Six sky faces 200 around an eye at the origin, all of material "textures/gallery/sky".
MapWriter SkyCubeWorld();

// A wall 100 ahead of an eye at the origin looking along +y, x from -100 to 100, z from -75
// to 75, its texture coordinates s from 0 to 1 left to right, of material
// "textures/gallery/scroll".
MapWriter ScrollWorld();
