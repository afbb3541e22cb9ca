// Research and travel from the saucer's entry menu (scene "pause_travel"):
// the research screen steps twice from the alien's first upgradeable, and the
// navigation computer saves at once and loads the first map of its list.
#include "tests/game/scenes/SceneRun.h"

#include <gtest/gtest.h>

namespace {

TEST(ScenePauseTravel, ResearchStepsThenTheNavigationComputerSavesAndTravels)
{
    const QorvTest::SSceneRun& run = QorvTest::SceneRun("pause_travel");
    ASSERT_EQ(0, run.miStatus) << run.mLog;
    // The solo story's mission, completed at the start, saves on map 1; on
    // map 1 the first line is map 2, and the travel's save records it.
    QorvTest::ExpectInOrder(run.mLog, {
                                          "qorv: scene pause_travel starts",
                                          "Save: slot 1 written, map 1",
                                          "Research: opened",
                                          "Lua: Level2.stream: research portrait 3",
                                          "Research: closed",
                                          "Starmap: opened",
                                          "Save: slot 1 written, map 2",
                                          "Starmap: closed",
                                          "Game: level \"MAP03_MIDWESTTOWN.STREAM\" loaded (full load)",
                                      });
}

} // namespace
