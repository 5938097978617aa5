#pragma once

#include <map>
#include <string>

// The sample model: a small jointed figure (hips, torso, head, arms, thighs and shins) with a
// walk. Its files by their names in a game folder: the script under Models/, the mesh, the
// legs' default pose and walk, the material script and its image.
std::map<std::string, std::string> SampleModelFiles();

// The name the figure loads by (its script under Models/).
extern const char kSampleModelName[];
// The walk's cycle in seconds; its last key holds after it, so callers loop the time.
extern const float kSampleWalkSeconds;
