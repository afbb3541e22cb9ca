#include "engine/core/AnimHandler.h"

namespace Qorv {

void AnimHandler::Init()
{
}

} // namespace Qorv
