#pragma once

#include "Common/Variable.h"

// The program's title: the window's title and the first word of the start-up banner.
#define TES_PROGRAM_TITLE "Tessaro"

// The display variables of the program, read directly by the window and display code.
extern Variable v_hardwareGamma;
extern Variable v_fullscreen;
extern Variable v_width;
extern Variable v_height;
extern Variable v_colorBits;
extern Variable v_hz;
extern Variable v_depthBits;
extern Variable v_stencilBits;
extern Variable v_gamma;
extern Variable wnd_handle;
extern Variable r_overBrightBits;

// Registers them with the variable system, in the order above.
void RegisterDisplayVariables();
