#pragma once
// The texture-animating, environment-mapped and disintegrating shaders:
// registered under their ids with their shader-data classes, drawing nothing
// of their own until their passes arrive.
#include "engine/gfx/render/BaseTextureShaderData.h"

namespace Qorv {

class SingleTextureUVAnimShaderData : public BaseTextureShaderData<2>
{};
class DualTextureEnvMapShaderData : public BaseTextureShaderData<3>
{};
class DualTextureUVAnimEnvMapShaderData : public BaseTextureShaderData<4>
{};
class DisintegrateShaderData : public BaseTextureShaderData<5>
{};
class DualTextureSpecularWashShaderData : public BaseTextureShaderData<7>
{};

class SingleTextureUVAnimShader : public PendingSurfaceShader<SingleTextureUVAnimShader, SingleTextureUVAnimShaderData>
{};
class DualTextureEnvMapShader : public PendingSurfaceShader<DualTextureEnvMapShader, DualTextureEnvMapShaderData>
{};
class DualTextureUVAnimEnvMapShader
    : public PendingSurfaceShader<DualTextureUVAnimEnvMapShader, DualTextureUVAnimEnvMapShaderData>
{};
class DisintegrateShader : public PendingSurfaceShader<DisintegrateShader, DisintegrateShaderData>
{};
class DualTextureSpecularWashShader
    : public PendingSurfaceShader<DualTextureSpecularWashShader, DualTextureSpecularWashShaderData>
{};

} // namespace Qorv
