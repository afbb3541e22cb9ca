#pragma once
// A scene cut short with the debug output on: what a test reads from the
// debug lines a run writes as it ends (the AI schedule, each actor's focus)
// at a moment of the scene. Made once per build and shared like SceneRun's.
#include "tests/game/scenes/SceneRun.h"

#include <string>

namespace QorvTest {

// `qorv --headless --scene NAME --frames FRAMES --log-level debug`.
const SProgramRun& SceneDebugRun(const std::string& name, long frames);

} // namespace QorvTest
