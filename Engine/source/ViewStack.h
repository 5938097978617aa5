#pragma once

#include <cstdint>

#include "Common/TesIRender.h"
#include "Engine/source/Frustum.h"

struct ViewSetup;

// The view the frame is drawn with: the ViewDesc handed to the renderer (its head), four
// cameras of which only the first is ever filled, and the frustum built from it.
class ViewStack {
 public:
  enum { NUM_CAMERAS = 4 };

  ViewStack();

  // Fills the current camera and the ViewDesc from the caller's view; the camera's farDist
  // is left as it was.
  void SetView(const ViewSetup* setup);

  Camera* GetCamera() { return &cameras[current]; }

  ViewDesc desc;
  Camera cameras[NUM_CAMERAS];
  Frustum frustum;
  int32_t current;
};
