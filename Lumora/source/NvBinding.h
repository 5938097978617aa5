#pragma once

// Joins our NV_vertex_array_range and NV_fence layer (Platform/NvLayer.h) to the renderer.

// Offers both extensions through the window-system layer, so that the driver start-up finds
// them in the extension string and fetches their entry points. Repeating it changes nothing.
void RegisterNvLayer();

// When the fetched NV entry points are the layer's own: binds the layer to the loaded driver
// and routes the table's array-pointer entries through it. Run with the context current,
// before the vertex memory is allocated; a second run on the same table changes nothing.
void BindNvLayer();

// Tells the layer, when it serves the NV entry points, which part of the vertex range is
// written only where no draw reads it.
void DeclareWriteOnceRange(const void* pointer, int length);
