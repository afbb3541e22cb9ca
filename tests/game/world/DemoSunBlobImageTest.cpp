// The demo disc a hundred frames in, while the Coin still lies by the gate:
// the placed sun's white flare and its lens-flare squares across view 0 (the
// top half), and the Coin's blob shadow darkening the ground under it in
// view 1 (the bottom half).
#include <gtest/gtest.h>

#include <cstdint>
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

const SShot& shotWithTheCoin()
{
    static SShot sShot = [] {
        SShot shot;
        char pattern[] = "/tmp/qorv-demo-sun-XXXXXX";
        if (!::mkdtemp(pattern))
            return shot;
        const std::string root = pattern;
        const std::string command = std::string(QORV_PROGRAM) + " --headless --frames 100 --save-dir " + root +
                                    "/saves --screenshot " + root + "/shot.png >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0)
            Qorv::Platform::ReadPng((root + "/shot.png").c_str(), shot.maRgba, shot.muWidth, shot.muHeight);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        return shot;
    }();
    return sShot;
}

// Pixels of the rectangle whose colour passes the test.
template <class Test>
unsigned int count(const SShot& shot, unsigned int x0, unsigned int y0, unsigned int x1, unsigned int y1, Test test)
{
    unsigned int n = 0;
    for (unsigned int y = y0; y < y1 && y < shot.muHeight; ++y)
        for (unsigned int x = x0; x < x1 && x < shot.muWidth; ++x)
        {
            const uint8_t* p = &shot.maRgba[(y * shot.muWidth + x) * 4];
            n += test(p[0], p[1], p[2]) ? 1 : 0;
        }
    return n;
}

TEST(DemoSunAndBlob, TheSunsFlareAndLensFlaresShowInViewZero)
{
    const SShot& shot = shotWithTheCoin();
    ASSERT_EQ(shot.muWidth, 640u);
    ASSERT_EQ(shot.muHeight, 480u);
    const unsigned int flare =
        count(shot, 0, 0, 640, 240, [](int r, int g, int b) { return r >= 235 && g >= 235 && b >= 235; });
    // The element mirrored through the centre, below it: violet.
    const unsigned int mirrored =
        count(shot, 0, 120, 640, 240, [](int r, int g, int b) { return b >= 220 && r >= 120 && r <= 200 && g <= 180; });
    EXPECT_GE(flare, 800u);
    EXPECT_GE(mirrored, 300u);
}

TEST(DemoSunAndBlob, TheCoinsBlobDarkensTheGroundUnderIt)
{
    const SShot& shot = shotWithTheCoin();
    ASSERT_EQ(shot.muWidth, 640u);
    // Around the Coin in view 1: ground darker than either checker colour,
    // neither the Coin's black face nor its yellow rim.
    const unsigned int shadow = count(shot, 180, 380, 260, 400, [](int r, int g, int b) {
        const int sum = r + g + b;
        return sum >= 50 && sum <= 230 && b < g;
    });
    EXPECT_GE(shadow, 40u);
}

} // namespace
