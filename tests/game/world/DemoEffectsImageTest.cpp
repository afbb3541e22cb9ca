// The README's headless run of the demo disc, seen in view 1 (the bottom
// half, on the Beacon at the end of the run): the orange sparks of
// "Fountain", the pale blue drizzle of "Shower" and the green marks that the
// crates stamp as they come to rest.
#include "platform/gx/PngFile.h"
#include "tests/game/world/DemoRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using QorvTest::SDemoRun;

// Pixels of view 1 (rows 240 to 479) whose colour passes the test.
template <class Test>
unsigned int countInViewOne(const SDemoRun& shot, Test test)
{
    unsigned int count = 0;
    for (unsigned int y = 240; y < shot.muHeight && y < 480; ++y)
        for (unsigned int x = 0; x < shot.muWidth; ++x)
        {
            const uint8_t* p = shot.Pixel(x, y);
            count += test(p[0], p[1], p[2]) ? 1 : 0;
        }
    return count;
}

TEST(DemoEffects, TheCratesLeaveGreenMarksWhereTheyRest)
{
    const SDemoRun& shot = QorvTest::DemoRun(600);
    ASSERT_EQ(shot.muWidth, 640u);
    ASSERT_EQ(shot.muHeight, 480u);
    const unsigned int green = countInViewOne(shot, [](int r, int g, int b) { return g >= 180 && r <= 80 && b <= 80; });
    EXPECT_GE(green, 200u);
}

// The sparks add their orange to the ground where they are sparse enough not
// to saturate towards yellow. (The strip of sky at the top of view 1 is pale
// blue as well.)
TEST(DemoEffects, SparksAndDrizzleShowInTheirColours)
{
    const SDemoRun& shot = QorvTest::DemoRun(600);
    ASSERT_EQ(shot.muWidth, 640u);
    const unsigned int orange =
        countInViewOne(shot, [](int r, int g, int b) { return r >= 200 && g >= 90 && g <= 190 && b <= 90; });
    const unsigned int paleBlue =
        countInViewOne(shot, [](int r, int g, int b) { return b >= 200 && g >= 150 && r <= 200; });
    EXPECT_GE(orange, 150u);
    EXPECT_GE(paleBlue, 60u);
}

} // namespace

namespace {

// The glow of the bright sky and sparks comes and goes between runs of a
// loaded machine (up to 43 in a channel): a pixel differs when a channel
// differs by more than that.
constexpr int kTolerance = 48;

bool differs(const uint8_t* a, const uint8_t* b)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > kTolerance)
            return true;
    return false;
}

// At most 0.5 % of the pixels may differ from the reference picture in
// images/. A missing reference, or any with QORV_UPDATE_REFERENCE_IMAGES set,
// is written and the test fails until it has been looked at.
void expectLikeReference(const char* name, const SDemoRun& shot)
{
    const std::string file = __FILE__;
    const std::string path = file.substr(0, file.find_last_of('/')) + "/images/" + name;
    SDemoRun reference;
    if (std::getenv("QORV_UPDATE_REFERENCE_IMAGES") ||
        !Qorv::Platform::ReadPng(path.c_str(), reference.maRgba, reference.muWidth, reference.muHeight))
    {
        ASSERT_TRUE(Qorv::Platform::WritePng(path.c_str(), shot.maRgba.data(), shot.muWidth, shot.muHeight));
        ADD_FAILURE() << "wrote the reference image " << path << "; check it and run again";
        return;
    }
    ASSERT_EQ(shot.muWidth, reference.muWidth);
    ASSERT_EQ(shot.muHeight, reference.muHeight);
    size_t different = 0;
    for (unsigned int y = 0; y < shot.muHeight; ++y)
        for (unsigned int x = 0; x < shot.muWidth; ++x)
            different += differs(shot.Pixel(x, y), reference.Pixel(x, y)) ? 1 : 0;
    EXPECT_LE(different, size_t(shot.muWidth) * shot.muHeight / 200) << name;
}

} // namespace

// The second level drawn at two animation times half a Beacon cycle apart
// (the headless clock moves one retrace a frame): the first is the
// reference picture. Late in the run nothing in view 1 moves but the
// Beacon, bending the other way, and the effects by it (sparks, drizzle and
// puffs): the pictures differ there, and only there.
TEST(DemoBeacon, BetweenTwoTimesViewOneChangesOnlyAroundTheBeacon)
{
    const SDemoRun& early = QorvTest::DemoRun(540);
    const SDemoRun& late = QorvTest::DemoRun(600);
    ASSERT_EQ(0, early.miStatus) << early.mLog;
    ASSERT_EQ(640u, early.muWidth);
    ASSERT_EQ(480u, early.muHeight);
    ASSERT_EQ(640u, late.muWidth);
    ASSERT_EQ(480u, late.muHeight);
    expectLikeReference("demo_level2_early.png", early);

    // The Beacon, the sparks beside it and the drizzle behind it, in view 1:
    // pixels [kLeft, kRight) x [kTop, kBottom), a fifth of the view.
    constexpr unsigned int kLeft = 240, kRight = 440, kTop = 270, kBottom = 400;
    unsigned int inside = 0, outside = 0;
    for (unsigned int y = 240; y < 480; ++y)
        for (unsigned int x = 0; x < 640; ++x)
            if (differs(early.Pixel(x, y), late.Pixel(x, y)))
                ++(x >= kLeft && x < kRight && y >= kTop && y < kBottom ? inside : outside);
    EXPECT_GT(inside, 200u) << "the Beacon bends, and its sparks and puffs move";
    EXPECT_EQ(0u, outside);
}
