/*
 * Keeps the video state as plain values: what the host offers, set by SetHostVideo, and the mode
 * the engine chose, set by Configure. The two are independent, so a change of host values leaves
 * the configured mode alone, and only ResetHostVideo puts both back.
 */
#include "platform/gx/Vi.h"

#include <atomic>

namespace Qorv {
namespace Vi {

const RenderMode kNtsc480IntDf = {kTvNtsc, kScanInterlace, 640, 480, 480, true, false};
const RenderMode kNtsc480Prog = {kTvNtsc, kScanProgressive, 640, 480, 480, false, false};
const RenderMode kEurgb60Hz480IntDf = {kTvEurgb60, kScanInterlace, 640, 480, 480, true, false};
const RenderMode kEurgb60Hz480Prog = {kTvEurgb60, kScanProgressive, 640, 480, 480, false, false};
const RenderMode kPal528IntDf = {kTvPal, kScanInterlace, 640, 528, 528, true, false};

namespace {

struct SHost
{
    ETvFormat meFormat = kTvNtsc;
    bool mbComponentCable = false;
    bool mbProgressiveSetting = false;
};

SHost gHost;
RenderMode gConfigured = kNtsc480IntDf; // defined above in this file, so initialised first
// A copy of the configured mode's scan type. It is atomic, so another thread can read it during
// Configure; the other values here have no such protection.
std::atomic<uint32_t> gScanMode{kScanInterlace};

} // namespace

void SetHostVideo(ETvFormat format, bool componentCable, bool progressiveSetting)
{
    gHost.meFormat = format;
    gHost.mbComponentCable = componentCable;
    gHost.mbProgressiveSetting = progressiveSetting;
}

void ResetHostVideo()
{
    gHost = SHost();
    gConfigured = kNtsc480IntDf;
    gScanMode = kScanInterlace;
}

void Init()
{}

void Configure(const RenderMode& mode)
{
    gConfigured = mode;
    gScanMode = mode.meScan;
}

const RenderMode& GetConfiguredMode()
{
    // Refers to the stored mode itself, so a caller's reference shows later Configure calls.
    return gConfigured;
}

ETvFormat GetTvFormat()
{
    return gHost.meFormat;
}

uint32_t GetDtvStatus()
{
    return gHost.mbComponentCable ? 1u : 0u;
}

EScanMode GetScanMode()
{
    return static_cast<EScanMode>(gScanMode.load());
}

uint32_t GetProgressiveSetting()
{
    return gHost.mbProgressiveSetting ? 1u : 0u;
}

} // namespace Vi
} // namespace Qorv
