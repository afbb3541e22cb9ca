#include "engine/core/SplineHandler.h"

namespace Qorv {

void SplineHandler::Init()
{
}

} // namespace Qorv
