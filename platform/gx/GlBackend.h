#pragma once
// The OpenGL 3.3 core backend of the graphics library stand-in. It draws into
// an off-screen frame of the engine's frame-buffer size; a display copy moves
// that frame into the display buffer, which is what the window shows (scaled)
// and what a screenshot reads. Every call runs on the thread whose GL context
// is current (the holder of the render context).
#include "platform/gx/Gx.h"

namespace Qorv {
namespace Gx {

// Creates the backend's GL objects in the current context; null on failure.
Backend* CreateGlBackend(unsigned int frameWidth, unsigned int frameHeight);
// Draws the display buffer into the window's back buffer, scaled to the window.
void GlPresent(Backend* backend, unsigned int windowWidth, unsigned int windowHeight);
// Reads the display buffer as RGBA8 rows from the top; false when the size differs.
bool GlReadDisplay(Backend* backend, uint8_t* rgba, unsigned int width, unsigned int height);

} // namespace Gx
} // namespace Qorv
