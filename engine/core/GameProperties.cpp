#include "engine/core/GameProperties.h"

#include "engine/core/Status.h"

namespace Qorv {

// The reference types arrive with the asset registry; until then there is
// nothing to register.
void GameProperties::Init(Status* status)
{
    Status(Status::kSuccess, 0).CopyTo(status);
}

} // namespace Qorv
