#pragma once

#include "tools/MapWriter.h"

// The sample map: two rooms joined by a doorway in the wall at x = 0.
//
// The west room (x in [-384, -16], y in [-160, 160], z in [0, 192]) is open to the sky at
// z = 192 and has a dome-shaped patch on its floor; the east room (x in [16, 384], same y,
// z in [0, 160]) has a ceiling, a curved corner patch at its north-east, a pedestal and a
// speaker. The doorway is y in [-48, 48], z in [0, 128]. Both rooms are lit by lightmaps.
// Two player starts: the one the game lists first (the last in the entity text) stands in the
// west room at (-300, 0, 24) facing the doorway (+x), the other in the east room.
namespace SampleMap {

extern const char kName[];  // "sample": maps/sample.bsp

// The materials the map names, in the order of its shader lump.
extern const char* const kShaders[];
extern const int kNumShaders;

MapWriter Build();

}  // namespace SampleMap
