/*
 * Hands out the demo disc's path from the build's QORV_DEMO_DISC macro.
 */
#include "tests/support/BuildPaths.h"

namespace QorvTest {

const char* DemoDisc()
{
    return QORV_DEMO_DISC;
}

} // namespace QorvTest
