#pragma once
// Where the build put what the game's tests run and keep. The paths differ
// between clones of the tree, so they are compiled into one object and the
// test files stay the same for the compiler cache.

namespace QorvTest {

// The game executable.
const char* Program();
// The demo disc with its waypoints drawn.
const char* NavDebugDisc();
// Where the demo tests keep the runs they made, for the test processes after them.
const char* DemoRuns();
// The scenes' input files as the program finds them by default (data/scenes, copied).
const char* SceneInputs();

} // namespace QorvTest
