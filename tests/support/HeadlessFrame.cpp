/*
 * Opens the headless GPU for a suite, starts Gx for a test, and reads the shown frame back to
 * probe its pixels or compare them with a stored PNG. StartHeadlessGpu has to come before
 * InitHeadlessGx, which checks that the GPU is up.
 */
#include "tests/support/HeadlessFrame.h"
#include "tests/support/SourcePath.h"

#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "platform/gx/PngFile.h"

#include <cstdlib>
#include <string>

namespace Gx = Qorv::Gx;
namespace Platform = Qorv::Platform;

namespace QorvTest {

void StartHeadlessGpu()
{
    Platform::ConfigureVideo(true, true);
    Platform::GpuStartup();
}

void StopHeadlessGpu()
{
    Platform::GpuShutdown();
    Platform::ConfigureVideo(false, true);
}

bool InitHeadlessGx(std::vector<uint32_t>& fifo)
{
    if (!Platform::GpuIsUp())
        return false;
    // Gx takes the size in bytes, four to a word.
    Gx::Init(fifo.data(), static_cast<uint32_t>(fifo.size() * 4));
    return true;
}

std::vector<uint8_t> ReadShownFrame(unsigned width, unsigned height)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    Gx::Flush();
    EXPECT_TRUE(Platform::GpuReadLastFrame(rgba.data(), width, height));
    return rgba;
}

uint32_t PixelAt(const std::vector<uint8_t>& rgba, unsigned width, unsigned x, unsigned y)
{
    const uint8_t* p = rgba.data() + (size_t(y) * width + x) * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t PixelAtClip(const std::vector<uint8_t>& rgba, unsigned width, unsigned height, float x, float y)
{
    // Maps -1..1 to 0..width, so x = 0 in a 640 wide frame is column 320. x = 1 or y = -1 would
    // land one past the edge, so keep inside them.
    const auto px = unsigned((x + 1.0f) * 0.5f * width);
    const auto py = unsigned((1.0f - y) * 0.5f * height);
    return PixelAt(rgba, width, px, py);
}

void ExpectLikeReferenceImage(const char* testFile, const char* name, const std::vector<uint8_t>& pixels,
                              unsigned width, unsigned height)
{
    const std::string file = SourcePath(testFile);
    const std::string path = file.substr(0, file.find_last_of('/')) + "/images/" + name;
    std::vector<uint8_t> reference;
    unsigned referenceWidth = 0, referenceHeight = 0;
    // The variable is tested first, so when it is set the old image is not even read.
    if (std::getenv("QORV_UPDATE_REFERENCE_IMAGES") ||
        !Platform::ReadPng(path.c_str(), reference, referenceWidth, referenceHeight))
    {
        ASSERT_TRUE(Platform::WritePng(path.c_str(), pixels.data(), width, height));
        ADD_FAILURE() << "wrote the reference image " << path << "; check it and run again";
        return;
    }
    // The sizes must agree before the loop, which uses one offset for both buffers.
    ASSERT_EQ(width, referenceWidth);
    ASSERT_EQ(height, referenceHeight);
    size_t different = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(int(pixels[i + c]) - int(reference[i + c])) > 24)
            {
                ++different;
                // One channel is enough; the pixel counts once.
                break;
            }
    // Bytes / 4 is pixels, and / 200 is 0.5 %: 1536 of the 307200 in a 640 x 480 frame.
    EXPECT_LE(different, pixels.size() / 4 / 200) << name;
}

} // namespace QorvTest
