#pragma once

struct GLBinding;

// What our layer changes in a bound table so that the renderer runs as written on drivers of
// today: the extension string also names the extensions the layer serves (Platform/Wgl.h);
// the vertex-array-range client state, which only the layer knows, never reaches the driver;
// GL_CLAMP texture wrapping is clamp-to-edge, as the drivers the renderer was tuned on did.
void InstallGLLayer(GLBinding* table);
// Forgets the driver functions the layer calls and unbinds the NV layer (Platform/NvLayer.h)
// from the driver; the loader clears the table itself.
void RemoveGLLayer();
