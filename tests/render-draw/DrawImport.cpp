/*
 * Saves the import record and r_shy, swaps in the fakes, and puts both back in reverse order.
 */
#include "tests/render-draw/DrawImport.h"

#include "Lumora/source/RenderReport.h"
#include "Lumora/source/RenderVariables.h"

DrawImport::DrawImport() : saved(renderImport), savedShy(rvar::r_shy.intValue)
{
  renderImport = RenderImport{&out, &vars, &timer};
  rvar::r_shy.SetInt(0);
}

DrawImport::~DrawImport()
{
  rvar::r_shy.SetInt(savedShy);
  renderImport = saved;
}
