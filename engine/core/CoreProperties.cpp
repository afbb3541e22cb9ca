#include "engine/core/CoreProperties.h"

namespace Qorv {

void CoreProperties::Init()
{
}

} // namespace Qorv
