/*
 * Start-up step that runs the Init of eight shader classes in turn and then writes a success
 * status, which carries no result from the single calls.
 */
#include "engine/gfx/render/Shaders.h"

#include "engine/core/system/Status.h"
#include "engine/gfx/render/EnvMapShader.h"
#include "engine/gfx/render/LambertShader.h"
#include "engine/gfx/render/PendingShaders.h"
#include "engine/gfx/render/ShimmerShader.h"
#include "engine/gfx/render/UVAnimShader.h"

namespace Qorv {

void Shaders::Init(Status* status)
{
    LambertShader::Init();
    SimpleLambertShader::Init();
    SingleTextureUVAnimShader::Init();
    DualTextureEnvMapShader::Init();
    DualTextureUVAnimEnvMapShader::Init();
    DualTextureSpecularWashShader::Init();
    DisintegrateShader::Init();
    ShimmerShader::Init();
    Status(Status::kSuccess, 0).CopyTo(status);
}

} // namespace Qorv
