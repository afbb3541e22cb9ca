// The README's headless run of the demo disc, seen in view 1 (the bottom
// half, on the Beacon at the end of the run): the orange sparks of
// "Fountain", the pale blue drizzle of "Shower", the green marks that the
// crates stamp as they come to rest and the zap "Arc" behind the Beacon.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/gx/PngFile.h"

namespace {

struct SShot
{
    std::vector<uint8_t> maRgba;
    unsigned int muWidth = 0;
    unsigned int muHeight = 0;
};

const SShot& demoShot()
{
    static SShot sShot = [] {
        SShot shot;
        char pattern[] = "/tmp/qorv-demo-effects-XXXXXX";
        if (!::mkdtemp(pattern))
            return shot;
        const std::string root = pattern;
        const std::string command = std::string(QORV_PROGRAM) + " --headless --frames 600 --save-dir " + root +
                                    "/saves --screenshot " + root + "/shot.png >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0)
            Qorv::Platform::ReadPng((root + "/shot.png").c_str(), shot.maRgba, shot.muWidth, shot.muHeight);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        return shot;
    }();
    return sShot;
}

// Pixels of view 1 (rows 240 to 479) whose colour passes the test.
template <class Test>
unsigned int countInViewOne(const SShot& shot, Test test)
{
    unsigned int count = 0;
    for (unsigned int y = 240; y < shot.muHeight && y < 480; ++y)
        for (unsigned int x = 0; x < shot.muWidth; ++x)
        {
            const uint8_t* p = &shot.maRgba[(y * shot.muWidth + x) * 4];
            count += test(p[0], p[1], p[2]) ? 1 : 0;
        }
    return count;
}

TEST(DemoEffects, TheCratesLeaveGreenMarksWhereTheyRest)
{
    const SShot& shot = demoShot();
    ASSERT_EQ(shot.muWidth, 640u);
    ASSERT_EQ(shot.muHeight, 480u);
    const unsigned int green = countInViewOne(shot, [](int r, int g, int b) { return g >= 180 && r <= 80 && b <= 80; });
    EXPECT_GE(green, 200u);
}

TEST(DemoEffects, TheArcZapsBehindTheBeacon)
{
    const SShot& shot = demoShot();
    ASSERT_EQ(shot.muWidth, 640u);
    const unsigned int zap =
        countInViewOne(shot, [](int r, int g, int b) { return b >= 220 && g >= 100 && g <= 200 && r <= 160; });
    EXPECT_GE(zap, 200u);
}

// Particles are drawn untextured (flat magenta) until the particle raster
// reaches the particle combiner; then the sparks and the drizzle show.
TEST(DemoEffects, DISABLED_SparksAndDrizzleShowInTheirColours)
{
    const SShot& shot = demoShot();
    ASSERT_EQ(shot.muWidth, 640u);
    const unsigned int orange =
        countInViewOne(shot, [](int r, int g, int b) { return r >= 200 && g >= 90 && g <= 190 && b <= 90; });
    const unsigned int paleBlue =
        countInViewOne(shot, [](int r, int g, int b) { return b >= 200 && g >= 150 && r <= 200; });
    EXPECT_GE(orange, 150u);
    EXPECT_GE(paleBlue, 60u);
}

} // namespace
