#pragma once
// The disintegrating shader: registered under its id with its shader-data
// class, drawing nothing of its own until its passes arrive.
#include "engine/gfx/shader/BaseTextureShaderData.h"

namespace Qorv {

class DisintegrateShaderData : public BaseTextureShaderData<5>
{};

class DisintegrateShader : public PendingSurfaceShader<DisintegrateShader, DisintegrateShaderData>
{};

} // namespace Qorv
