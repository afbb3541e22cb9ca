#include "engine/core/LuaHandler.h"

namespace Qorv {

void LuaHandler::Init()
{
}

} // namespace Qorv
