#pragma once
// The window and the GPU backend. One SDL window with an OpenGL 3.3 core
// context; SDL's offscreen driver (over Mesa) when running headless or when
// there is no display. Only the thread that holds the engine's render context
// draws: acquiring makes the GL context current on that thread.
//
// Until ConfigureVideo enables video (the program does, tests do not) every
// call here is a no-op, so the engine runs without a window.
#include <cstdint>

namespace Qorv {
namespace Platform {

// headless forces the offscreen driver; without a display it is chosen anyway.
void ConfigureVideo(bool enabled, bool headless);
bool GpuStartup(); // false when video is off or could not start (drawing is then skipped)
bool GpuIsUp();
void GpuShutdown(); // releases the context; the process is expected to end soon after

void GpuMakeCurrent();
void GpuReleaseCurrent();
void GpuClear(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha); // the window itself, not the frame
void GpuSwap();                                                         // shows the last display copy in the window
// Retraces per shown frame (a window only; headless runs never wait for a retrace).
void GpuSetFlipInterval(unsigned int retraces);
void GpuGetFrameSize(unsigned int& width, unsigned int& height); // the frame the engine draws (640 x 480)
// The last display copy as RGBA8 rows from the top; false without video or for another size.
// Only on the thread that holds the render context.
bool GpuReadLastFrame(uint8_t* rgba, unsigned int width, unsigned int height);
void GpuSetBlack(); // blanks the picture (pre-shutdown)

// Handles pending window and input events; true once the window was asked to close.
bool PumpEvents();

// Whether the display setting is wide (16:9); the host default is wide.
bool IsWideScreenSetting();

} // namespace Platform
} // namespace Qorv
