#include "engine/input/DebugControls.h"

namespace DebugControls {

bool CheckAction(EAction)
{
    return false;
}

} // namespace DebugControls
