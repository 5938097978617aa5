#pragma once

class Model;

// Reads the Actor table that a model script has left in the program's script state and adds
// what it names to the model: "Meshes" and "Shaders" in the order of their indexes, "Poses"
// with each part's default pose before its animations, "scale" ignored. False, with a
// message, when the script left no Actor table.
bool WalkActor(Model& model);
