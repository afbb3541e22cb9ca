/*
 * Steps muCurrent and wraps to 0 at muSize; size 0 also yields 0.
 */
#include "engine/core/containers/LoopListPicker.h"

namespace Qorv {

unsigned int LoopListPicker::GetNext()
{
    if (++muCurrent >= muSize)
        muCurrent = 0;
    return muCurrent;
}

} // namespace Qorv
