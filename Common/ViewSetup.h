#pragma once

#include "Common/Matrix44.h"
#include "Common/Vec3.h"

// One 3-D view: filled by the client, completed by the game, read by the engine's SetView.
// Every deliverable compiles this one definition. Construction initialises nothing.
struct ViewSetup {
  float x;       // left edge of the viewport in pixels
  float y;       // top edge of the viewport in pixels
  float width;   // viewport width in pixels
  float height;  // viewport height in pixels
  float fov;     // field of view in degrees
  float aspect;  // width / height
  Vec3 origin;   // eye position
  Vec3 angles;   // degrees: [0] pitch (about x), [1] yaw (about z), [2] roll (about y)
  Matrix44 axis;  // the view matrix

  // Builds axis from origin and angles.
  void ComputeMatrix();
};
