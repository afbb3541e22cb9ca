/*
 * Picks urand(muSize), or 0 for size zero, and remembers it in muCurrent.
 */
#include "engine/core/RandomListPicker.h"

#include "engine/core/Random.h"

namespace Qorv {

unsigned int RandomListPicker::GetNext()
{
    muCurrent = muSize ? urand(muSize) : 0;
    return muCurrent;
}

} // namespace Qorv
