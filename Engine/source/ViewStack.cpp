/*
 * Fills the current camera and the ViewDesc that points to it, first with defaults and then from
 * the caller's ViewSetup. The frustum is built in the constructor only; SetView leaves it alone.
 */
#include "Engine/source/ViewStack.h"

#include <cmath>

#include "Common/ViewSetup.h"

// Until the first SetView the view is the 640 x 480 screen seen from the origin along -z
// with a field of view of 90 degrees.
ViewStack::ViewStack() : desc(), cameras(), frustum(), current(0) {
  desc.width = 640;
  desc.height = 480;
  for (Camera& cam : cameras) {
    cam.fov = 1.5707964f;
    cam.cosHalfFov = std::cos(cam.fov / 2.0f);
    cam.aspect = 640.0f / 480.0f;
    cam.view.SetIdentity();
    cam.forward = {0.0f, 0.0f, -1.0f};
    cam.up = {0.0f, 1.0f, 0.0f};
  }
  desc.camera = &cameras[0];
  frustum.Build(&cameras[0]);
}

void ViewStack::SetView(const ViewSetup* setup) {
  Camera* cam = GetCamera();
  // The setup gives degrees, the camera keeps radians: 90 becomes about 1.5708.
  cam->fov = static_cast<float>(static_cast<double>(setup->fov) * 3.141592653589793 / 180.0);
  cam->cosHalfFov = std::cos(cam->fov / 2.0f);
  desc.x = static_cast<int32_t>(setup->x);
  desc.y = static_cast<int32_t>(setup->y);
  desc.width = static_cast<int32_t>(setup->width);
  desc.height = static_cast<int32_t>(setup->height);
  cam->aspect = setup->aspect;
  cam->origin = setup->origin;
  cam->angles = setup->angles;
  cam->view = setup->axis;
  desc.camera = cam;
  const Vec3 ahead = {0.0f, 0.0f, -1.0f};
  const Vec3 up = {0.0f, 1.0f, 0.0f};
  // The transposed rotation is its inverse, so it turns the view's own axes into world directions.
  // forwardDist needs both the new origin and this new forward.
  cam->view.TransformVectorTransposed(ahead, cam->forward);
  cam->forwardDist = DotProduct(&cam->origin, &cam->forward);
  cam->view.TransformVectorTransposed(up, cam->up);
}
