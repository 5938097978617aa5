#pragma once

class TesIOutputDev;
class TesIVarSystem;
class TesITimer;
class TesIRender;

// What the program hands to the renderer library's CreateRender; the library copies it.
struct RenderImport {
  TesIOutputDev* out;
  TesIVarSystem* vars;
  TesITimer* timer;
};

// The renderer library's two exports, bound by name after the library is loaded.
// CreateRender stores the new renderer in *render (null when it could not be made).
extern "C" {
typedef void (*CreateRenderFunc)(TesIRender** render, const RenderImport* import);
typedef void (*DeleteRenderFunc)(TesIRender* render);
}
