#include "engine/gfx/render/Shaders.h"

#include "engine/core/system/Status.h"
#include "engine/gfx/render/ShimmerShader.h"

namespace Qorv {

// The other surface shaders register here, before the shimmer, as they come.
void Shaders::Init(Status* status)
{
    ShimmerShader::Init();
    Status(Status::kSuccess, 0).CopyTo(status);
}

} // namespace Qorv
