#pragma once
// The README's headless run of the demo disc, as the demo tests look at it:
// its debug output, the last frame and the sound capture. A run of a given
// length is made once per process and shared by every test that asks for it.
#include "tests/support/WavAnalysis.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QorvTest {

struct SDemoRun
{
    int miStatus = -1; // the exit status, -1 when the program did not exit
    std::string mLog;
    std::vector<uint8_t> maRgba; // the screenshot, from the top left
    unsigned int muWidth = 0;
    unsigned int muHeight = 0;
    SWavData mWav;
    bool mbCaptured = false;

    // The pixel (x, y) of the screenshot.
    const uint8_t* Pixel(unsigned int x, unsigned int y) const { return &maRgba[(size_t(y) * muWidth + x) * 4]; }
};

// `qorv --headless --frames N --screenshot shot.png --wav capture.wav` on the
// demo disc, with any further options.
const SDemoRun& DemoRun(long frames, const std::string& options = "");

} // namespace QorvTest
