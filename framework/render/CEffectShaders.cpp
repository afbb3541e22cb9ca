/*
 * Wraps the shader a mesh already has and changes one thing about its result: an added colour, a
 * constant colour or a depth offset. SetupEffectShader stores the replaced shader in a pointer
 * kept per effect, SetupPass runs that shader's pass before applying the change, and Cleanup
 * undoes the change before calling the replaced shader's own Cleanup. As each pointer is shared by
 * all uses of its effect, one draw must finish its cleanup before the next one stores another
 * shader.
 */
#include "framework/render/CEffectShaders.h"

#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/device/RenderState.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/texture/Texture.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxCopy.h"

using Qorv::ShaderPassInfo;
using Qorv::SurfaceShader;
namespace Gx = Qorv::Gx;

namespace {

// The replaced shader of each effect, kept after the draw.
SurfaceShader* spColorAddDefault = nullptr;
SurfaceShader* spConstantColorDefault = nullptr;
SurfaceShader* spDepthBiasDefault = nullptr;

// Null is stored as well, so a shader left from an earlier draw is not used again.
void takeReplaced(SurfaceShader*& slot, SurfaceShader* replaced)
{
    if (replaced)
        replaced->Setup();
    slot = replaced;
}

// Without a replaced shader the answer is false, and the effect still applies its own state.
bool replacedPass(SurfaceShader* replaced, unsigned int pass, ShaderPassInfo* info)
{
    return replaced && replaced->SetupPass(pass, info);
}

// With these settings a stage yields d + (1 - c) * a + c * b, clamped, in the previous register.
// The inputs a to d are the four arguments of SetTevColorIn and SetTevAlphaIn, in that order.
void stageOps(uint32_t stage)
{
    Gx::SetTevColorOp(stage, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
    Gx::SetTevAlphaOp(stage, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
}

} // namespace

// ---- colour add

void CColorAddShader::SetupEffectShader(SurfaceShader* replaced) const
{
    takeReplaced(spColorAddDefault, replaced);
}

bool CColorAddShader::SetupPass(unsigned int pass, ShaderPassInfo* info) const
{
    Qorv::Texture* texture =
        info->mpShaderData ? info->mpShaderData->GetTextureForSelection(info->muSelectedTexture) : nullptr;
    // Has to come before the stage setup below, which overwrites the stages this shader programs.
    const bool result = replacedPass(spColorAddDefault, pass, info);
    // The fallback adds black and has full alpha, so it leaves both colour and alpha as they were.
    const Qorv::Color add = info->mpEffectShaderData ? *static_cast<const Qorv::Color*>(info->mpEffectShaderData)
                                                     : Qorv::Color(0, 0, 0, 255);
    // Register 1 holds the added colour; its alpha stands in for the constant alpha.
    Gx::SetTevColor(Gx::kTevReg1, add.r, add.g, add.b, add.a);
    Gx::SetTevOrder(0, 0, Gx::kTexMapNull, Gx::kChannelColor0A0);
    // Lit colour plus colour register 0.
    Gx::SetTevColorIn(0, Gx::kCcRasC, Gx::kCcZero, Gx::kCcZero, Gx::kCcC0);
    stageOps(0);
    uint32_t stages;
    if (texture)
    {
        // Vertex alpha times the effect's alpha; stage 1 multiplies in the texture's. Vertex alpha
        // 255, effect alpha 128 and texture alpha 128 end at about 64.
        Gx::SetTevAlphaIn(0, Gx::kCaZero, Gx::kCaRasA, Gx::kCaA1, Gx::kCaZero);
        Gx::SetTevOrder(1, 0, 0, Gx::kChannelNull);
        Gx::SetTevColorIn(1, Gx::kCcZero, Gx::kCcTexC, Gx::kCcPrev, Gx::kCcZero);
        Gx::SetTevAlphaIn(1, Gx::kCaZero, Gx::kCaPrev, Gx::kCaTexA, Gx::kCaZero);
        stageOps(1);
        stages = 3;
    }
    else
    {
        // The same product as in the textured case, with no texture alpha to follow.
        Gx::SetTevAlphaIn(0, Gx::kCaZero, Gx::kCaA1, Gx::kCaRasA, Gx::kCaZero);
        stages = 2;
    }
    // The adding stage is stage 2 with a texture and stage 1 without.
    const uint32_t last = stages - 1;
    Gx::SetTevOrder(last, 0, Gx::kTexMapNull, Gx::kChannelNull);
    // Added after the texture multiply, so the texture does not darken it. A channel at 200 plus
    // 100 clamps to 255.
    Gx::SetTevColorIn(last, Gx::kCcPrev, Gx::kCcZero, Gx::kCcZero, Gx::kCcC1);
    Gx::SetTevAlphaIn(last, Gx::kCaZero, Gx::kCaZero, Gx::kCaZero, Gx::kCaPrev);
    stageOps(last);
    Gx::SetNumTevStages(stages);
    // The engine's own count has to match the number just given to the hardware.
    Qorv::RenderInternals::suNumTevStages = stages;
    return result;
}

void CColorAddShader::Cleanup() const
{
    Gx::SetNumTevStages(1);
    Qorv::RenderInternals::suNumTevStages = 1;
    // Resets three stages, the most SetupPass uses, even if the last draw had no texture and used
    // two.
    for (uint32_t stage = 0; stage < 3; ++stage)
    {
        Gx::SetTevOrder(stage, static_cast<uint8_t>(stage), static_cast<uint8_t>(stage), Gx::kChannelColor0A0);
        Gx::SetTevOp(stage, Gx::kTevModulate);
    }
    if (spColorAddDefault)
        spColorAddDefault->Cleanup();
}

// ---- constant colour

void CConstantColorShader::SetupEffectShader(SurfaceShader* replaced) const
{
    takeReplaced(spConstantColorDefault, replaced);
}

bool CConstantColorShader::SetupPass(unsigned int pass, ShaderPassInfo* info) const
{
    const bool result = replacedPass(spConstantColorDefault, pass, info);
    Qorv::MaterialState material;
    material.mbConstantColorFlag = true;
    // Without a parameter the material keeps its default constant colour.
    if (info->mpEffectShaderData)
        material.mConstantColor = *static_cast<const Qorv::Color*>(info->mpEffectShaderData);
    material.Dispatch();
    return result;
}

void CConstantColorShader::Cleanup() const
{
    if (Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent())
    {
        Qorv::MaterialState* material = context->GetDefaultMaterialState();
        material->mbModified = false;
        material->Dispatch();
    }
    if (spConstantColorDefault)
        spConstantColorDefault->Cleanup();
}

// ---- depth bias

void CDepthBiasAddShader::SetupEffectShader(SurfaceShader* replaced) const
{
    takeReplaced(spDepthBiasDefault, replaced);
}

bool CDepthBiasAddShader::SetupPass(unsigned int pass, ShaderPassInfo* info) const
{
    const bool result = replacedPass(spDepthBiasDefault, pass, info);
    const float offset = info->mpEffectShaderData ? *static_cast<const float*>(info->mpEffectShaderData) : 0.0f;
    // A scale of 1 keeps the depth spacing and only shifts it: depth 0.50 with offset 0.01 becomes
    // 0.51. An offset of 0 changes nothing.
    Gx::SetZScaleOffset(1.0f, offset);
    return result;
}

void CDepthBiasAddShader::Cleanup() const
{
    // The offset is global state and would otherwise shift whatever is drawn next.
    Gx::SetZScaleOffset(1.0f, 0.0f);
    if (spDepthBiasDefault)
        spDepthBiasDefault->Cleanup();
}
