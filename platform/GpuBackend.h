#pragma once
// The window and the GPU backend. One SDL window with an OpenGL 3.3 core
// context; SDL's offscreen driver (over Mesa) when running headless or when
// there is no display. Only the thread that holds the engine's render context
// draws, with the GL context current on it.
//
// The display retraces 60 times a second. In a window the retrace follows the
// host clock and swaps wait for it (vsync). Headless, nothing is shown: frames
// stay in the frame buffer (screenshots read it), and the retrace is virtual:
// the host time base stands still and moves on by exactly one retrace per
// retrace waited for, so a run takes the same game time whatever the host.
//
// Until ConfigureVideo enables video (the program does, tests do not) every
// call here is a no-op, so the engine runs without a window.
#include <cstdint>

namespace Qorv {
namespace Platform {

// headless chooses the offscreen driver; otherwise a window on the display.
void ConfigureVideo(bool enabled, bool headless);
// Whether the environment names a display (DISPLAY or WAYLAND_DISPLAY).
bool HasDisplay();
// Starts the video subsystem on the display (kept for GpuStartup) to learn
// whether a window can open there; false with SDL's reason in reason.
bool OpenDisplay(char* reason, unsigned int capacity);
// Video is enabled and headless. The program then switches the host time base
// to the virtual clock (SetVirtualTime) before anything reads the time.
bool IsHeadless();
bool GpuStartup(); // false when video is off or could not start (drawing is then skipped)
bool GpuIsUp();
void GpuShutdown(); // releases the context; the process is expected to end soon after

void GpuMakeCurrent();
void GpuReleaseCurrent();
void GpuClear(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha); // the window itself, not the frame
void GpuSwap(); // shows the last display copy in the window; nothing headless
// Retraces per shown frame (a window only; headless runs never wait for a retrace).
void GpuSetFlipInterval(unsigned int retraces);
// The end of a frame of the main loop. Headless, the virtual retrace clock
// moves on by flipInterval retraces. In a window a frame that showed nothing
// sleeps until the next retrace, and one that showed a picture waits out its
// flip interval only when the swap did not (no vsync). No-op without video.
void GpuWaitForNextFrame(unsigned int flipInterval);
// Waits until count retraces have begun (the display settling on a new video
// mode). Headless, or on the virtual clock, the time base moves on by count
// retraces at once, so no time is spent; without video on the host clock, nothing.
void GpuWaitForRetraces(unsigned int count);
// A fence after the GL work issued so far, on the thread that holds the
// context; 0 without video (nothing to wait for).
uint64_t GpuInsertFence();
// Whether the work before the fence is done, waiting up to timeoutNs for it;
// a done fence is deleted and must not be asked about again.
bool GpuFenceDone(uint64_t fence, uint64_t timeoutNs);
// The current retrace number on the host time base.
uint64_t GpuRetraceNow();
void GpuGetFrameSize(unsigned int& width, unsigned int& height); // the frame the engine draws (640 x 480)
// The last display copy as RGBA8 rows from the top; false without video or for another size.
// Only on the thread that holds the render context.
bool GpuReadLastFrame(uint8_t* rgba, unsigned int width, unsigned int height);
// Blanks the picture (pre-shutdown): at once on the thread the GL context is
// current on, else at the next swap or at shutdown. Any thread.
void GpuSetBlack();

// Handles pending window and input events; true once the window was asked to close.
// Headless there is no window and input comes from scripts: nothing is polled.
bool PumpEvents();

// Whether the display setting is wide (16:9); the host default is wide.
bool IsWideScreenSetting();

} // namespace Platform
} // namespace Qorv
