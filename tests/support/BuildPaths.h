#pragma once
// Where the build put what the tests read. The paths differ between clones of
// the tree, so they are compiled into one object and the test files stay the
// same for the compiler cache.

namespace QorvTest {

// The demo disc built from data/disc.
const char* DemoDisc();

} // namespace QorvTest
