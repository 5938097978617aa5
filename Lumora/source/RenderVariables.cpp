/*
 * Defines the renderer's console variables with their starting values and lists their addresses in
 * one table, which registering and unregistering walk from first to last. The variables are
 * globals, so the drawing code reads their fields directly and they outlive the renderer object.
 * CreateRender registers them and DeleteRender takes them out again.
 */
#include "Lumora/source/RenderVariables.h"

#include "Common/TesIVarSystem.h"

namespace rvar {
// Init finds this by its name string, while BindNvLayer reads the object and takes "None" to mean
// software drawing.
Variable gl_acceleration("gl_acceleration", "Unknown", TES_VAR_READONLY, true);
Variable gl_vendor("gl_vendor", "", TES_VAR_READONLY, true);
Variable gl_renderer("gl_renderer", "", TES_VAR_READONLY, true);
Variable gl_version("gl_version", "", TES_VAR_READONLY, true);
Variable gl_extensions("gl_extensions", "", TES_VAR_READONLY, true);
Variable gl_maxTextureSize("gl_maxTextureSize", 0, TES_VAR_READONLY, true);
Variable gl_maxTextureUnits("gl_maxTextureUnits", 0, TES_VAR_READONLY, true);
Variable gl_dither("gl_dither", 0, TES_VAR_OPTION, true);
Variable r_ext_compiled_vertex_array("r_ext_compiled_vertex_array", 0, TES_VAR_OPTION, true);
Variable r_ext_multitexture("r_ext_multitexture", 0, TES_VAR_OPTION, true);
Variable r_ext_swapInterval("r_ext_swapInterval", 0, TES_VAR_OPTION, true);
Variable r_vertexLight("r_vertexLight", 0, TES_VAR_OPTION, true);
// At 0 BeginFrame clears depth only, and pixels that nothing draws keep what the buffer held.
Variable r_clear("r_clear", 0, TES_VAR_OPTION, true);
// SetDefaultState asks for the fastest perspective correction at 0, has no preference at 1 and
// asks for the nicest at other values.
Variable r_quality("r_quality", 2, TES_VAR_OPTION, true);
Variable r_grid("r_grid", 0, TES_VAR_OPTION, true);
Variable r_filter("r_filter", 1, TES_VAR_OPTION, true);
Variable gl_bufferSize("gl_bufferSize", 2048, 0, true);
Variable gl_bufferLocation("gl_bufferLocation", "agp", 0, true);
Variable gl_numBuffers("gl_numBuffers", 4, 0, true);
Variable r_shy("r_shy", 1, 0, true);
Variable r_anisotropy("r_anisotropy", 1, TES_VAR_OPTION, true);
Variable r_texture_compression("r_texture_compression", 0, 0, true);
}  // namespace rvar

Variable* const* RenderVariables() {
  // An entry too many fails to compile, but one too few leaves a null pointer at the end, which
  // the loops below would pass on.
  static Variable* const variables[RENDER_VARIABLE_COUNT] = {
      &rvar::gl_acceleration,   &rvar::gl_vendor,
      &rvar::gl_renderer,       &rvar::gl_version,
      &rvar::gl_extensions,     &rvar::gl_maxTextureSize,
      &rvar::gl_maxTextureUnits, &rvar::gl_dither,
      &rvar::r_ext_compiled_vertex_array, &rvar::r_ext_multitexture,
      &rvar::r_ext_swapInterval, &rvar::r_vertexLight,
      &rvar::r_clear,           &rvar::r_quality,
      &rvar::r_grid,            &rvar::r_filter,
      &rvar::gl_bufferSize,     &rvar::gl_bufferLocation,
      &rvar::gl_numBuffers,     &rvar::r_shy,
      &rvar::r_anisotropy,      &rvar::r_texture_compression,
  };
  return variables;
}

void RegisterRenderVariables(TesIVarSystem* vars) {
  for (int i = 0; i < RENDER_VARIABLE_COUNT; ++i) {
    vars->Register(RenderVariables()[i]);
  }
}

void UnregisterRenderVariables(TesIVarSystem* vars) {
  for (int i = 0; i < RENDER_VARIABLE_COUNT; ++i) {
    vars->Unregister(RenderVariables()[i]);
  }
}
