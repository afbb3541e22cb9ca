/*
 * Runs the static Init of each shader class in turn, then copies a success status out. Nothing
 * those calls return is used here, so the status says only that the sequence ran through.
 */
#include "engine/gfx/shader/Shaders.h"

#include "engine/core/system/Status.h"
#include "engine/gfx/shader/DisintegrateShader.h"
#include "engine/gfx/shader/EnvMapShader.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShimmerShader.h"
#include "engine/gfx/shader/UVAnimShader.h"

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
