#pragma once

#include <GL/gl.h>

struct Layer;
struct WaveForm;

// The drawing side of the renderer object: SetDefaultState, SetShader, DrawSurface,
// AddStaticSurface, ClearStaticSurfaces and Flush are members of Lumora (Lumora.h) defined in
// SurfaceDraw.cpp. The cached OpenGL state lives in Lumora's fields; texMatrixSet and
// texGenOn hold one bit per texture unit (bit 0 unit 0, bit 1 unit 1).

enum { DRAW_MAX_UNITS = 2 };

// The wave's value at time seconds: func(frac(time * frequency + phase)) * amplitude + base.
float EvaluateWave(const WaveForm* wave, double time);

// The texture number an animated layer shows at time seconds; 0 when it has at most one.
int AnimationFrame(const Layer* layer, double time);

// The texture environment that draws b over a in one pass on two units: GL_MODULATE, GL_ADD,
// or 0 when the two cannot be merged.
GLenum MergeMode(const Layer* a, const Layer* b, bool hasTexEnvAdd);
