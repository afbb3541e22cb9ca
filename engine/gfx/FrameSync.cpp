/*
 * Defines the flip retrace interval, which starts out as 2.
 */
#include "engine/gfx/FrameSync.h"

namespace Qorv {

unsigned FrameSync::suFlipRetraceInterval = 2;

} // namespace Qorv
