#pragma once
// The headless GPU as the image tests use it: a fixture that opens the video
// and the GPU for its suite and starts Gx over a FIFO of its own for each
// test, the shown frame read back, its pixels, and the comparison with a
// reference picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace QorvTest {

// The headless video's frame size.
constexpr unsigned kFrameWidth = 640;
constexpr unsigned kFrameHeight = 480;
// Opaque black, an RGBA word.
constexpr uint32_t kBlackPixel = 0x000000FFu;
// A 4 x 4 identity for the Gx matrix loads.
constexpr float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Opens the headless video and the GPU (before a suite's first test) and
// closes them again (after its last).
void StartHeadlessGpu();
void StopHeadlessGpu();
// Starts Gx over the FIFO; false, starting nothing, when there is no OpenGL
// 3.3 context to draw with.
bool InitHeadlessGx(std::vector<uint32_t>& fifo);

// A fixture drawing headless. A fixture's own SetUp calls this one first and
// returns when the test IsSkipped(); its TearDown shuts Gx down.
template <class Base = testing::Test>
struct HeadlessGxTest : Base
{
    std::vector<uint32_t> mFifo = std::vector<uint32_t>(16384);

    static void SetUpTestSuite() { StartHeadlessGpu(); }
    static void TearDownTestSuite() { StopHeadlessGpu(); }
    void SetUp() override
    {
        if (!InitHeadlessGx(mFifo))
            GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    }
};

// The frame last shown, width x height RGBA pixels from the top left, once Gx
// has sent all it queued.
std::vector<uint8_t> ReadShownFrame(unsigned width, unsigned height);
// The pixel (x, y) from the top left of an RGBA frame `width` pixels wide, as
// 0xRRGGBBAA.
uint32_t PixelAt(const std::vector<uint8_t>& rgba, unsigned width, unsigned x, unsigned y);
// The pixel at clip-space (x, y) (y up) of a width x height RGBA frame, as
// 0xRRGGBBAA.
uint32_t PixelAtClip(const std::vector<uint8_t>& rgba, unsigned width, unsigned height, float x, float y);

// Compares a width x height RGBA frame with the reference PNG `name` in the
// images/ folder beside `testFile` (the test's __FILE__). A pixel differs when
// a channel differs by more than 24; at most 0.5 % may. A missing reference,
// or any with QORV_UPDATE_REFERENCE_IMAGES set, is written and the test fails
// until it has been looked at.
void ExpectLikeReferenceImage(const char* testFile, const char* name, const std::vector<uint8_t>& pixels,
                              unsigned width, unsigned height);

} // namespace QorvTest
