#include "engine/gfx/anim/AnimFactory.h"

#include "engine/core/system/Status.h"

namespace Qorv {

void AnimFactory::Init(Status* status)
{
    Status(Status::kSuccess, 0).CopyTo(status);
}

} // namespace Qorv
