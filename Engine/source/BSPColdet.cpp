#include "Common/Box3.h"
#include "Common/TraceResult.h"
#include "Engine/source/BSP.h"

void BSP::MarkVisible(ViewStack*) {}

void BSP::DrawSurfaces() { shaderChanges = 0; }

void BSP::DrawModelSurfaces(int) {}

bool BSP::IsBoxVisible(const Box3*) { return false; }

void BSP::SetBspModelOrigin(int, const Vec3*) {}

void BSP::GetModelBounds(int, Box3* out) { out->Clear(); }

int BSP::PointContents(const Vec3*, int) { return 0; }

void BSP::Trace(TraceResult* out, const Vec3*, const Vec3* end, const Box3*, int, int) {
  *out = TraceResult();
  out->fraction = 1.0f;
  out->endpos = *end;
}

void BSP::TracePoint(TraceResult* out, const Vec3* start, const Vec3* end, int mask, int model) {
  Box3 point;
  point.min = {0.0f, 0.0f, 0.0f};
  point.max = {0.0f, 0.0f, 0.0f};
  Trace(out, start, end, &point, mask, model);
}
