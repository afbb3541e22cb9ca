#include "engine/core/GameProperties.h"

namespace Qorv {

void GameProperties::Init()
{
}

} // namespace Qorv
