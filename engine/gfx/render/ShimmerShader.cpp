#include "engine/gfx/render/ShimmerShader.h"

#include "engine/gfx/render/ShaderFactory.h"

namespace Qorv {

const OffscreenBuffer* ShimmerShader::spOffscreenBuffer = nullptr;

void ShimmerShader::Init()
{
    ShaderFactory::RegisterShader(kId, Create, Destroy);
}

SurfaceShader* ShimmerShader::Create()
{
    return new ShimmerShader();
}

void ShimmerShader::Destroy(SurfaceShader* shader)
{
    delete shader;
}

} // namespace Qorv
