/*
 * Draws each pick independently with urand; an empty list yields 0.
 */
#include "engine/core/containers/RandomListPicker.h"

#include "engine/core/math/Random.h"

namespace Qorv {

unsigned int RandomListPicker::GetNext()
{
    muCurrent = muSize ? urand(muSize) : 0;
    return muCurrent;
}

} // namespace Qorv
