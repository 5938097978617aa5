/*
 * Defines the display settings with their defaults and registers them through vars, which must
 * therefore be set before RegisterDisplayVariables runs.
 */
#include "Tessaro/DisplayVariables.h"

#include "Common/TesIVarSystem.h"
#include "Kernel/include/Modules.h"

Variable v_hardwareGamma("v_hardwareGamma", 0, TES_VAR_READONLY, true);
Variable v_fullscreen("v_fullscreen", 0, 0, true);
Variable v_width("v_width", 640, 0, true);
Variable v_height("v_height", 480, 0, true);
Variable v_colorBits("v_colorBits", 16, 0, true);
// With 0 here a full-screen switch requests no particular refresh rate; the window code later
// stores the rate it ends up with.
Variable v_hz("v_hz", 0, 0, true);
Variable v_depthBits("v_depthBits", 32, 0, true);
Variable v_stencilBits("v_stencilBits", 0, 0, true);
Variable v_gamma("v_gamma", 1.3375f, 0, true);
Variable wnd_handle("wnd_handle", 0, 0, true);
Variable r_overBrightBits("r_overBrightBits", 1, 0, true);

void RegisterDisplayVariables() {
  Variable* const all[] = {&v_hardwareGamma, &v_fullscreen,  &v_width,   &v_height,
                           &v_colorBits,     &v_hz,          &v_depthBits, &v_stencilBits,
                           &v_gamma,         &wnd_handle,    &r_overBrightBits};
  for (Variable* variable : all) vars->Register(variable);
}
