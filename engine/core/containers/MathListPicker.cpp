/*
 * Stores the size and rewinds the position; SetSize leaves the position as it was.
 */
#include "engine/core/containers/MathListPicker.h"

namespace Qorv {

bool MathListPicker::SetSize(unsigned int size)
{
    muSize = size;
    return true;
}

unsigned int MathListPicker::Reset()
{
    muCurrent = 0;
    return muCurrent;
}

} // namespace Qorv
