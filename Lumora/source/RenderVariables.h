/*
 * Shares the renderer's console variables as global objects, so that a setting is read without a
 * lookup by name, and offers them as one table for handing to a variable system and taking back.
 */
#pragma once

#include "Common/Variable.h"

class TesIVarSystem;

// The renderer's 22 console variables, in their registration order.
namespace rvar {
extern Variable gl_acceleration;
extern Variable gl_vendor;
extern Variable gl_renderer;
extern Variable gl_version;
extern Variable gl_extensions;
extern Variable gl_maxTextureSize;
extern Variable gl_maxTextureUnits;
extern Variable gl_dither;
extern Variable r_ext_compiled_vertex_array;
extern Variable r_ext_multitexture;
extern Variable r_ext_swapInterval;
extern Variable r_vertexLight;
extern Variable r_clear;
extern Variable r_quality;
extern Variable r_grid;
extern Variable r_filter;
extern Variable gl_bufferSize;
extern Variable gl_bufferLocation;
extern Variable gl_numBuffers;
extern Variable r_shy;
extern Variable r_anisotropy;
extern Variable r_texture_compression;
}  // namespace rvar

// Sizes the table and bounds both loops over it, so adding a variable means raising this as well.
enum { RENDER_VARIABLE_COUNT = 22 };

// The variables in registration order.
Variable* const* RenderVariables();
void RegisterRenderVariables(TesIVarSystem* vars);
void UnregisterRenderVariables(TesIVarSystem* vars);
