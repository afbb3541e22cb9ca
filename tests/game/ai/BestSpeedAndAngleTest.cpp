// The launch solver on worked cases: the flat solution at the minimum speed,
// the fixed elevation with the speed it needs, and the best try.
#include "game/ai/BestSpeedAndAngle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Pins GetBestSpeedAndAngle from three sides: a table of expected outputs for success and failure,
// one answer repeated as a plain decimal, and a replay of the flight that doesn't rely on the
// solver's own formula.
constexpr float kQuarterPi = 0.7853982f;

struct SolverCase
{
    // Printed on failure, since one loop runs all the rows.
    const char* what;
    float distance, height, minAngle, maxAngle, minSpeed, maxSpeed, gravity;
    bool reached;
    // Checked on failed rows too: there the speed is maxSpeed and the angle pi/4, capped by
    // maxAngle.
    float speed, angle;
};

TEST(BestSpeedAndAngle, AnswersTheWorkedCases)
{
    // Smaller root of 1.25t^2 - 10t + 1.25 = 0, with t the tangent of the angle and 1.25 = 10 *
    // 10^2 / (2 * 20^2).
    const float flat = std::atan((10.0f - std::sqrt(93.75f)) / 2.5f);
    const SolverCase cases[] = {
        {"flat at the minimum speed", 10, 0, 0, 1.5f, 20, 100, 10, true, 20, flat},
        {"flat raised to the minimum angle", 10, 0, 0.3f, 1.5f, 20, 100, 10, true, 20, 0.3f},
        {"no root at 5: pi/4 needs 10", 10, 0, 0, 1.5f, 5, 100, 10, true, 10, kQuarterPi},
        {"pi/4 needs more than the maximum", 10, 0, 0, 1.5f, 5, 8, 10, false, 8, kQuarterPi},
        {"flat above maxAngle falls back to maxAngle", 10, 0, 0, 0.05f, 20, 100, 10, true, 31.649f, 0.05f},
        {"target on the fixed line", 10, 10, 0, 1.5f, 5, 100, 10, false, 100, kQuarterPi},
        {"target above the fixed line", 10, 15, 0, 1.5f, 5, 100, 10, false, 100, kQuarterPi},
        {"zero distance", 0, 1, 0, 1.5f, 5, 100, 10, false, 100, kQuarterPi},
        {"zero gravity", 10, 0, 0, 0.5f, 5, 100, 0, false, 100, 0.5f},
    };
    for (const SolverCase& c : cases)
    {
        // Neither start value is an expected answer, so an output left unwritten fails.
        float speed = -1.0f, angle = -1.0f;
        EXPECT_EQ(c.reached, GetBestSpeedAndAngle(speed, angle, c.distance, c.height, c.minAngle, c.maxAngle,
                                                  c.minSpeed, c.maxSpeed, c.gravity))
            << c.what;
        // Looser than the angle because 31.649, from sqrt(100 / sin(0.1)), is rounded to three
        // decimals.
        EXPECT_NEAR(c.speed, speed, 1e-3f) << c.what;
        EXPECT_NEAR(c.angle, angle, 1e-6f) << c.what;
    }
}

TEST(BestSpeedAndAngle, TheFirstWorkedCaseIsTheFlatterRoot)
{
    float speed = 0.0f, angle = 0.0f;
    // The steeper root, about 1.444, also lies below maxAngle 1.5, so the limits alone don't rule
    // it out.
    ASSERT_TRUE(GetBestSpeedAndAngle(speed, angle, 10.0f, 0.0f, 0.0f, 1.5f, 20.0f, 100.0f, 10.0f));
    EXPECT_EQ(20.0f, speed);
    EXPECT_NEAR(0.1263f, angle, 5e-5f);
}

TEST(BestSpeedAndAngle, AReachedPairHitsTheTarget)
{
    // Whatever branch answers, a true result must put the projectile through the target.
    const float targets[][2] = {{10, 0}, {25, 3}, {40, -6}, {8, 5}};
    for (const auto& t : targets)
    {
        float speed = 0.0f, angle = 0.0f;
        // Speed 5 is too slow for all four targets, so a higher one must come back: {8, 5} at pi/4
        // needs sqrt(9.8 * 64 / 3), about 14.5.
        ASSERT_TRUE(GetBestSpeedAndAngle(speed, angle, t[0], t[1], 0.0f, 1.2f, 5.0f, 200.0f, 9.8f)) << t[0];
        const float vx = speed * std::cos(angle), vy = speed * std::sin(angle);
        // Horizontal speed is constant, so this is the moment the projectile is above or below the
        // target; its height then must match.
        const float time = t[0] / vx;
        EXPECT_NEAR(t[1], vy * time - 0.5f * 9.8f * time * time, 1e-2f) << t[0];
    }
}

} // namespace
