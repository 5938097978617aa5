#pragma once

#include <cstdint>

// The program's connection to its X display. When the X server goes away, Xlib's own handling
// ends the process from inside whichever call found the broken connection, and SDL's clean-up
// at exit then waits for ever for an answer from the dead server. Watched, the loss is only
// marked: the failed call and every later one on the connection return at once, and the
// program ends from its main loop, in order.

// Watches the connection that the window was made on; again for a later window, harmlessly.
void WatchDisplayConnection(uint32_t window);
// True once the display connection is lost: nothing can be drawn or read from it again.
bool DisplayConnectionLost();
// Unbinds the current OpenGL context once the display is lost, so that no more drawing reaches
// the driver: it would ask the dead server for the window's size, take the failed answer's
// garbage for it and draw into buffers of that size.
void LeaveLostDisplay();
