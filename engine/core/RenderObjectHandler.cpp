/*
 * Init is empty, so a call to it has no effect.
 */
#include "engine/core/RenderObjectHandler.h"

namespace Qorv {

void RenderObjectHandler::Init()
{
}

} // namespace Qorv
