// The README's headless run of the demo disc: the sky dome named by the
// level's render world draws drifting clouds over the sky blue wherever the
// walls leave sky in view. At the end of the run that is the top of view 1
// (the bottom half); view 0 looks at the walls.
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

SShot demoShot()
{
    SShot shot;
    char pattern[] = "/tmp/qorv-demo-sky-XXXXXX";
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
}

template <class Test>
unsigned int countInRows(const SShot& shot, unsigned int top, unsigned int bottom, Test test)
{
    unsigned int count = 0;
    for (unsigned int y = top; y < bottom && y < shot.muHeight; ++y)
        for (unsigned int x = 0; x < shot.muWidth; ++x)
        {
            const uint8_t* p = &shot.maRgba[(y * shot.muWidth + x) * 4];
            count += test(p[0], p[1], p[2]) ? 1 : 0;
        }
    return count;
}

TEST(DemoSky, CloudsOfTheSkyDomeShowAboveTheWallsOfViewOne)
{
    const SShot shot = demoShot();
    ASSERT_EQ(shot.muWidth, 640u);
    ASSERT_EQ(shot.muHeight, 480u);
    const auto cloud = [](int r, int g, int b) { return r >= 215 && g >= 215 && b >= 215; };
    // The dome's blue, deeper than the background colour it covers (bloom included).
    const auto domeBlue = [](int r, int g, int b) { return b >= 200 && r <= 130 && g <= 200; };
    EXPECT_GE(countInRows(shot, 240, 480, cloud), 500u) << "the spark line alone leaves some 30";
    EXPECT_GE(countInRows(shot, 240, 480, domeBlue), 500u) << "the background colour alone leaves none";
}

} // namespace
