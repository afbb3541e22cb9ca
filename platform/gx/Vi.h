#pragma once
// The video interface stand-in: the television format, the cable and the
// console's progressive setting are host values (tests set them), and the
// configured render mode says how large the engine's frame is. Retraces and
// showing frames belong to the GPU backend (platform/GpuBackend.h).
#include <cstdint>

namespace Qorv {
namespace Vi {

enum ETvFormat : uint32_t
{
    kTvNtsc = 0,
    kTvPal = 1,
    kTvMpal = 2,
    kTvEurgb60 = 5,
};

enum EScanMode : uint32_t
{
    kScanInterlace = 0,
    kScanNonInterlace = 1,
    kScanProgressive = 2,
};

// A video mode: frame width, the lines drawn into the embedded frame buffer
// and the lines of the display buffer.
struct RenderMode
{
    ETvFormat meFormat;
    EScanMode meScan;
    uint16_t muFbWidth;
    uint16_t muEfbHeight;
    uint16_t muXfbHeight;
    bool mbFieldRendering;
    bool mbAntialias;
};

extern const RenderMode kNtsc480IntDf;
extern const RenderMode kNtsc480Prog;
extern const RenderMode kEurgb60Hz480IntDf;
extern const RenderMode kEurgb60Hz480Prog;
extern const RenderMode kPal528IntDf;

// Host values; the defaults are NTSC, no component cable, progressive off, interlaced.
void SetHostVideo(ETvFormat format, bool componentCable, bool progressiveSetting);
void ResetHostVideo();

void Init();
void Configure(const RenderMode& mode); // the scan mode becomes the mode's
const RenderMode& GetConfiguredMode();  // NTSC interlaced until configured
ETvFormat GetTvFormat();
uint32_t GetDtvStatus(); // 1 with a component cable
EScanMode GetScanMode();
uint32_t GetProgressiveSetting(); // the console's progressive setting, 0 or 1

} // namespace Vi
} // namespace Qorv
