#include "engine/gfx/device/FrameSync.h"

namespace Qorv {

unsigned FrameSync::suFlipRetraceInterval = 2;

} // namespace Qorv
