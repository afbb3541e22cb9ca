// The scenes' first marks come after the opening wipe, which covers the whole
// frame in its rings of navy and yellow for the level's first half second:
// a mark inside it pictures the wipe and nothing of its subject. Each mark
// here once did; what each shows instead its own scene's tests check.
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The wipe's navy (40, 60, 155), which nothing else on the second level
// shows across the frame.
bool isWipeNavy(uint8_t r, uint8_t g, uint8_t b)
{
    return std::abs(r - 42) < 20 && std::abs(g - 60) < 25 && std::abs(b - 155) < 30;
}

TEST(SceneMarks, EarlyMarksComeAfterTheOpeningWipe)
{
    const struct
    {
        const char* mszScene;
        const char* mszMark;
    } marks[] = {{"boat_pond", "start"},     {"pause_dialog", "early"}, {"pause_dialog", "ring"},
                 {"psychokinesis", "start"}, {"road_rules", "start"},   {"sedan_light", "start"},
                 {"sedan_road", "start"},    {"tank_fire", "before"},   {"zapper", "idle"}};
    for (const auto& mark : marks)
    {
        const QorvTest::SSceneRun& run = QorvTest::SceneRun(mark.mszScene);
        ASSERT_EQ(0, run.miStatus) << mark.mszScene << "\n" << run.mLog;
        const QorvTest::SShot& shot = run.Mark(mark.mszMark);
        ASSERT_EQ(640u, shot.muWidth) << mark.mszScene;
        EXPECT_LT(shot.Count(0, 0, 640, 480, isWipeNavy), 640u * 480u / 50)
            << mark.mszScene << ", mark " << mark.mszMark << ": the wipe across the frame";
    }
}

} // namespace
