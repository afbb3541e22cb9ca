/*
 * Init returns at once without touching any state.
 */
#include "engine/core/RenderWorldHandler.h"

namespace Qorv {

void RenderWorldHandler::Init()
{
}

} // namespace Qorv
