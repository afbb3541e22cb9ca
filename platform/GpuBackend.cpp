/*
 * Opens one SDL window with a GL context, shows finished pictures in it and paces the main loop by
 * display retraces. The state sits in gVideo: ConfigureVideo fills in the choices, GpuStartup
 * builds the window, context and drawing backend and then sets mbUp, and drawing and swapping
 * return early while mbUp is false. GpuSwap marks mbSwapped, and GpuWaitForNextFrame takes that
 * mark to decide whether and how long to sleep. Headless runs skip presenting and move the virtual
 * clock on instead of sleeping. The window, context and backend outlive GpuShutdown, so a later
 * start reuses them.
 */
#include "platform/GpuBackend.h"

#include "platform/HostConfig.h"
#include "platform/HostTime.h"
#include "platform/Log.h"
#include "platform/PlatformInputSdl.h"
#include "platform/gx/GlBackend.h"
#include "platform/gx/Gx.h"

#include <SDL.h>
// Must come before SDL_opengl.h, which otherwise may leave out the prototypes of newer functions
// such as glFenceSync.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace Qorv {
namespace Platform {

namespace {

// The window keeps the screen's shape: 16:9 or 4:3 at 720 lines.
constexpr int kWideWindowWidth = 1280;
constexpr int kStandardWindowWidth = 960;
constexpr int kWindowHeight = 720;

int windowWidth()
{
    return ConfigIsWideScreen() ? kWideWindowWidth : kStandardWindowWidth;
}
// The engine draws into a frame of this size; the window shows it scaled.
constexpr unsigned int kFrameWidth = 640;
constexpr unsigned int kFrameHeight = 480;

struct SVideo
{
    bool mbEnabled = false;
    bool mbHeadless = false;
    bool mbUp = false;
    bool mbVsync = false; // swaps wait for the retrace
    // Set by GpuSetBlack and never cleared, so the picture stays black even through a shutdown and
    // a new start.
    std::atomic<bool> mbBlack{false};
    std::atomic<bool> mbSwapped{false}; // a picture was shown since the last frame's end
    uint64_t muLastFrameRetrace = 0;    // window: the retrace the last frame ended at
    unsigned int muFlipInterval = 1;
    SDL_Window* mpWindow = nullptr;
    SDL_GLContext mpContext = nullptr;
    Gx::Backend* mpBackend = nullptr;
    std::thread::id mStartThread;
};

SVideo gVideo;

// A variable that is set but empty counts as no display.
bool noDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (!x11 || !*x11) && (!wayland || !*wayland);
}

bool createWindow()
{
    // SDL reads these attributes when it makes the window and context, so they have to be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    gVideo.mpWindow = SDL_CreateWindow("Qorv", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth(),
                                       kWindowHeight, SDL_WINDOW_OPENGL);
    if (!gVideo.mpWindow)
    {
        Log::Error("GpuStartup", "no window: %s", SDL_GetError());
        return false;
    }
    gVideo.mpContext = SDL_GL_CreateContext(gVideo.mpWindow);
    if (!gVideo.mpContext)
    {
        Log::Error("GpuStartup", "no OpenGL 3.3 core context: %s", SDL_GetError());
        return false;
    }
    // Vsync counts as on only if the driver accepts an interval of 1; otherwise
    // GpuWaitForNextFrame does the waiting.
    gVideo.mbVsync = !gVideo.mbHeadless && SDL_GL_SetSwapInterval(1) == 0;
    if (gVideo.mbHeadless)
        SDL_GL_SetSwapInterval(0);
    return true;
}

uint64_t retraceNow()
{
    return GetTicks() / kTicksPerRetrace;
}

// Sleeps on the host clock until the given retrace has begun.
void sleepUntilRetrace(uint64_t retrace)
{
    const uint64_t target = retrace * kTicksPerRetrace;
    const uint64_t now = GetTicks();
    if (now >= target)
        return;
    // 243 ticks last 4 microseconds, so 2430 ticks left give 40, plus 1 because the division
    // rounds down; without it the sleep could end just before the retrace.
    std::this_thread::sleep_for(std::chrono::microseconds((target - now) * 4 / 243 + 1));
}

} // namespace

void ConfigureVideo(bool enabled, bool headless)
{
    gVideo.mbEnabled = enabled;
    gVideo.mbHeadless = headless;
}

bool HasDisplay()
{
    return !noDisplay();
}

bool OpenDisplay(char* reason, unsigned int capacity)
{
    // Only the display named: another one's library would complain on its own.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // With both variables set no hint is given and SDL picks the driver itself; with neither set,
    // x11 is tried.
    if (!(wayland && *wayland))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    else if (!(x11 && *x11))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    const char* why = nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        why = SDL_GetError();
    else
    {
        // SDL falls back to a driver that shows nothing when no display answers.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            why = "no display answers";
        }
    }
    if (why && reason && capacity > 0)
        std::snprintf(reason, capacity, "%s", why);
    return !why;
}

bool IsHeadless()
{
    return gVideo.mbEnabled && gVideo.mbHeadless;
}

bool GpuStartup()
{
    // With video disabled this returns false; when already up it returns true and changes nothing.
    if (!gVideo.mbEnabled || gVideo.mbUp)
        return gVideo.mbUp;
    if (gVideo.mbHeadless)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0)
    {
        Log::Error("GpuStartup", "video did not start: %s", SDL_GetError());
        return false;
    }
    // A start after a shutdown takes up the window, context and backend it left.
    if (gVideo.mpContext)
        SDL_GL_MakeCurrent(gVideo.mpWindow, gVideo.mpContext);
    else if (!createWindow())
        return false;
    // GpuReleaseCurrent compares against this id, so that the starting thread keeps its SDL
    // per-thread records.
    gVideo.mStartThread = std::this_thread::get_id();
    if (!gVideo.mpBackend)
        gVideo.mpBackend = Gx::CreateGlBackend(kFrameWidth, kFrameHeight);
    if (!gVideo.mpBackend)
        return false;
    Gx::SetBackend(gVideo.mpBackend);
    // Has to precede the GpuSwap below, which returns at once while this is false.
    gVideo.mbUp = true;
    Log::Info("Video", "%s driver, OpenGL %s", SDL_GetCurrentVideoDriver(),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    GpuSwap();
    return true;
}

bool GpuIsUp()
{
    return gVideo.mbUp;
}

void GpuShutdown()
{
    if (!gVideo.mbUp)
        return;
    // The GL driver's teardown frees memory in ways the leak checker cannot follow,
    // and the process ends right after: leave the context and window to the OS.
    if (Gx::GetBackend() == gVideo.mpBackend)
        Gx::SetBackend(nullptr);
    // A blank requested on another thread may still be waiting for a swap. It is shown before mbUp
    // is cleared, since GpuSwap does nothing after that, and only if this thread holds the
    // context.
    if (gVideo.mbBlack && SDL_GL_GetCurrentContext() == gVideo.mpContext)
        GpuSwap();
    SDL_GL_MakeCurrent(gVideo.mpWindow, nullptr);
    gVideo.mbUp = false;
}

void GpuMakeCurrent()
{
    if (gVideo.mbUp)
        SDL_GL_MakeCurrent(gVideo.mpWindow, gVideo.mpContext);
}

void GpuReleaseCurrent()
{
    if (!gVideo.mbUp)
        return;
    SDL_GL_MakeCurrent(gVideo.mpWindow, nullptr);
    // The screen threads draw now and then; SDL's per-thread records would
    // otherwise outlive them.
    if (std::this_thread::get_id() != gVideo.mStartThread)
        SDL_TLSCleanup();
}

void GpuClear(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    if (!gVideo.mbUp)
        return;
    if (gVideo.mbBlack)
        red = green = blue = 0;
    // Framebuffer 0 is the window's own back buffer; the clear would otherwise land in whichever
    // framebuffer was bound last.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GpuSwap()
{
    if (!gVideo.mbUp)
        return;
    gVideo.mbSwapped.store(true, std::memory_order_relaxed);
    if (gVideo.mbHeadless)
        return;
    if (gVideo.mbBlack)
        GpuClear(0, 0, 0, 255);
    else
        Gx::GlPresent(gVideo.mpBackend, windowWidth(), kWindowHeight);
    SDL_GL_SwapWindow(gVideo.mpWindow);
}

void GpuSetFlipInterval(unsigned int retraces)
{
    if (!gVideo.mbUp || gVideo.mbHeadless || retraces == gVideo.muFlipInterval)
        return;
    // Stored before the driver is asked, so an interval it refuses is not tried again on the next
    // call with the same value.
    gVideo.muFlipInterval = retraces;
    // If the driver refuses 2, say, the swap interval falls back to 1 with mbVsync false, and
    // GpuWaitForNextFrame then holds a shown frame for the second retrace.
    if (SDL_GL_SetSwapInterval(static_cast<int>(retraces)) == 0)
        return;
    // The driver may allow only every retrace; the frame's end waits out the rest.
    gVideo.mbVsync = SDL_GL_SetSwapInterval(1) == 0 && retraces == 1;
}

void GpuWaitForNextFrame(unsigned int flipInterval)
{
    if (!gVideo.mbUp)
        return;
    if (flipInterval == 0)
        flipInterval = 1;
    if (gVideo.mbHeadless)
    {
        AdvanceVirtualTime(uint64_t(flipInterval) * kTicksPerRetrace);
        return;
    }
    // Reads and clears in one step, so a swap made meanwhile on another thread counts for this
    // frame or the next and is not lost.
    const bool shown = gVideo.mbSwapped.exchange(false, std::memory_order_relaxed);
    const uint64_t now = retraceNow();
    if (!shown)
        sleepUntilRetrace(now + 1);
    else if (!gVideo.mbVsync)
    {
        // With the last frame ended at retrace 100 and an interval of 2, a frame done at 101
        // sleeps until 102. One done at 105 is already late and sleeps only until 106, without
        // trying to catch up.
        const uint64_t due = gVideo.muLastFrameRetrace + flipInterval;
        sleepUntilRetrace(due > now ? due : now + 1);
    }
    // Read again after the sleep, because the next frame's due time counts from the retrace at
    // which this one really ended.
    gVideo.muLastFrameRetrace = retraceNow();
}

void GpuWaitForRetraces(unsigned int count)
{
    if (IsVirtualTime() || (gVideo.mbUp && gVideo.mbHeadless))
    {
        AdvanceVirtualTime(uint64_t(count) * kTicksPerRetrace);
        return;
    }
    // Counts retrace starts, not full periods: called during retrace 10 with a count of 3, it
    // wakes when 13 begins, after between two and three periods.
    if (gVideo.mbUp && count > 0)
        sleepUntilRetrace(retraceNow() + count);
}

uint64_t GpuInsertFence()
{
    if (!gVideo.mbUp)
        return 0;
    // The sync object's pointer travels as a plain integer, with 0 standing for no fence.
    return reinterpret_cast<uintptr_t>(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
}

bool GpuFenceDone(uint64_t fence, uint64_t timeoutNs)
{
    if (fence == 0 || !gVideo.mbUp)
        return true;
    GLsync sync = reinterpret_cast<GLsync>(static_cast<uintptr_t>(fence));
    // The flush bit sends the fence to the GPU, as waiting on an unflushed one might never end.
    // Only a timeout keeps the fence alive for another call; any other result, a failed wait
    // included, deletes it and reports it done.
    const GLenum result = glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, timeoutNs);
    if (result == GL_TIMEOUT_EXPIRED)
        return false;
    glDeleteSync(sync);
    return true;
}

uint64_t GpuRetraceNow()
{
    return retraceNow();
}

void GpuGetFrameSize(unsigned int& width, unsigned int& height)
{
    width = kFrameWidth;
    height = kFrameHeight;
}

bool GpuReadLastFrame(uint8_t* rgba, unsigned int width, unsigned int height)
{
    return gVideo.mbUp && Gx::GlReadDisplay(gVideo.mpBackend, rgba, width, height);
}

void GpuSetBlack()
{
    if (!gVideo.mbUp)
        return;
    gVideo.mbBlack = true;
    // Only the thread the context is current on may draw; the others leave it
    // to the next swap.
    if (SDL_GL_GetCurrentContext() == gVideo.mpContext)
        GpuSwap();
}

bool PumpEvents()
{
    if (!gVideo.mbUp || gVideo.mbHeadless)
        return false;
    bool closeRequested = false;
    SDL_Event event;
    // The queue is drained even after a close request, so input that arrived behind it is still
    // delivered.
    while (SDL_PollEvent(&event))
    {
        if (event.type == SDL_QUIT)
            closeRequested = true;
        else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
            closeRequested = true;
        else
            PlatformInput::HandleSdlEvent(event);
    }
    return closeRequested;
}

bool IsWideScreenSetting()
{
    return ConfigIsWideScreen();
}

} // namespace Platform
} // namespace Qorv
