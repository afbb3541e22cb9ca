/*
 * Hands out the paths that the build defines as QORV_ macros, one per function.
 */
#include "tests/game/GameBuildPaths.h"

namespace QorvTest {

const char* Program()
{
    return QORV_PROGRAM;
}

const char* NavDebugDisc()
{
    return QORV_NAVDEBUG_DISC;
}

const char* DemoRuns()
{
    return QORV_DEMO_RUNS;
}

const char* SceneInputs()
{
    return QORV_SCENE_INPUTS;
}

} // namespace QorvTest
