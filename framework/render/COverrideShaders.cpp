/*
 * Provides two shaders that take over a model's look: one turns its texture into tinted grey, the
 * other draws UV-animated meshes in one flat colour and hands other meshes to the factory's shader
 * for their id. Each SetupPass reads its colour from the pass info and programs the hardware
 * directly, so each Cleanup has to put back what later draws rely on. The zombie shader keeps
 * nothing between calls, while the UV override remembers its delegate in a file-level pointer for
 * Cleanup.
 */
#include "framework/render/COverrideShaders.h"

#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/device/RenderState.h"
#include "engine/gfx/render/LightManager.h"
#include "engine/gfx/shader/LambertShader.h"
#include "engine/gfx/shader/ShaderData.h"
#include "engine/gfx/shader/ShaderFactory.h"
#include "engine/gfx/texture/Texture.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxTexGen.h"

using Qorv::ShaderData;
using Qorv::ShaderPassInfo;
using Qorv::SurfaceShader;
namespace Gx = Qorv::Gx;
using Internals = Qorv::RenderInternals;

namespace {

// Setup and cleanup both loop to this count, so a stage added to one is also reset by the other.
constexpr unsigned int kZombieStages = 4;

// The shader the override delegates to for meshes it leaves alone.
SurfaceShader* spOverrideDefault = nullptr;

// The output register is a parameter because the zombie's stage 2 must leave the colour in the
// previous register alone.
void stageOps(uint32_t stage, Gx::ETevReg out)
{
    Gx::SetTevColorOp(stage, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, out);
    Gx::SetTevAlphaOp(stage, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, out);
}

// Both halves hold the same test, so joining them with "or" acts as a single compare.
void alphaCompare(Gx::ECompare compare, uint8_t reference)
{
    Gx::SetAlphaCompare(compare, reference, Gx::kAlphaOpOr, compare, reference);
}

// The zombie keeps the alpha test or blending of Lambert materials; anything
// else is drawn opaque with the depth compared before texturing.
void zombieAlphaAndBlend(const ShaderPassInfo& info)
{
    const bool depthWrites = (info.muRenderFlags & ShaderPassInfo::kFlagDepthWrite) != 0;
    const ShaderData* data = info.mpShaderData;
    // Id 0 stands for a mesh without shader data, which ends up in the opaque case.
    const uint32_t id = data ? data->GetId() : 0;
    bool alphaTest = false;
    float alphaRef = 0.0f;
    if (id == ShaderData::kIdLambert)
    {
        // The id is the only evidence of the data's real type, so this cast is valid only inside
        // the matching branch.
        const auto* lambert = static_cast<const Qorv::LambertShaderData*>(data);
        // The alpha test wins when a material asks for both test and blending.
        if (lambert->mbAlphaTest)
        {
            alphaTest = true;
            alphaRef = lambert->mfAlphaTestRef;
        }
        else if (lambert->mbAlphaBlend)
        {
            // Drops fully transparent pixels, which would add no colour but could still write
            // depth.
            alphaCompare(Gx::kCompareGreater, 0);
            Gx::SetBlendMode(Gx::kBlendTypeBlend, Gx::kFactorSrcAlpha, Gx::kFactorInvSrcAlpha, Gx::kLogicNoOp);
            // A blended mesh writes depth only if both its material and the pass allow it.
            Internals::EnableDepthWrite(lambert->mbZWriteWithBlend && depthWrites);
            // 0 compares depth after texturing. Pixels can be rejected by alpha here, and an early
            // compare would already have written their depth.
            Internals::SetZCompLoc(0);
            // Leaves early, because the shared depth-write call at the end would override the
            // blend-specific choice.
            return;
        }
    }
    else if (id == ShaderData::kIdSimpleLambert)
    {
        const auto* simple = static_cast<const Qorv::SimpleLambertShaderData*>(data);
        alphaTest = simple->mbAlphaTest;
        alphaRef = simple->mfAlphaTestRef;
    }
    if (alphaTest)
    {
        alphaCompare(Gx::kCompareGreater, Qorv::AlphaTestReference(alphaRef));
        Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorSrcAlpha, Gx::kFactorInvSrcAlpha, Gx::kLogicClear);
        Internals::SetZCompLoc(0);
    }
    else
    {
        alphaCompare(Gx::kCompareAlways, 0);
        Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorSrcAlpha, Gx::kFactorInvSrcAlpha, Gx::kLogicNoOp);
        // No pixel can fail the alpha test in this case, so comparing depth early cannot leave
        // depth behind for a rejected one.
        Internals::SetZCompLoc(1);
    }
    Internals::EnableDepthWrite(depthWrites);
}

Qorv::Color userColor(const ShaderPassInfo& info, const Qorv::Color& fallback)
{
    // The user data carries no type, so the caller must have pointed it at a Qorv::Color.
    return info.mpEffectShaderData ? *static_cast<const Qorv::Color*>(info.mpEffectShaderData) : fallback;
}

// Colour channel 0 takes its ambient and material colour from registers
// holding one colour; with the lights on the channel is resent with them.
void flatChannelColor(const Qorv::Color& color)
{
    Gx::SetChanAmbColor(Gx::kChannelColor0A0, color.r, color.g, color.b, color.a);
    Gx::SetChanMatColor(Gx::kChannelColor0A0, color.r, color.g, color.b, color.a);
    // Keeps the engine's copy in step with the register, for when the channel is sent again.
    Internals::sMaterialAmbientColor = color;
    if (Qorv::LightManager::IsLightingEnabled())
    {
        // Both sources are switched to the registers before the update, which sends the channel
        // with them.
        Internals::sDiffuseSource = Gx::kSrcRegister;
        Internals::sAmbientSource = Gx::kSrcRegister;
        Internals::UpdateLightingWithCurrentMaterial();
    }
    else
        Gx::SetChanCtrl(Gx::kChannelColor0A0, true, Gx::kSrcVertex, Gx::kSrcRegister, 0, Gx::kDiffuseNone,
                        Gx::kAttnNone);
}

} // namespace

void RegisterOverrideShaders()
{
    // The check makes repeated calls harmless. The factory receives the static instance, and the
    // release function is empty because that object must not be freed.
    if (!Qorv::ShaderFactory::IsRegistered(CZombieShader::kId))
        Qorv::ShaderFactory::RegisterShader(
            CZombieShader::kId, []() -> SurfaceShader* { return &CZombieShader::GetInstance(); }, [](SurfaceShader*) {},
            nullptr, nullptr);
    if (!Qorv::ShaderFactory::IsRegistered(CUVAnimOverrideShader::kId))
        Qorv::ShaderFactory::RegisterShader(
            CUVAnimOverrideShader::kId, []() -> SurfaceShader* { return &CUVAnimOverrideShader::GetInstance(); },
            [](SurfaceShader*) {}, nullptr, nullptr);
}

// ---- zombie

bool CZombieShader::SetupPass(unsigned int pass, ShaderPassInfo* info) const
{
    (void)pass;
    ShaderData* data = info->mpShaderData;
    Qorv::Texture* texture = data ? data->GetTextureForSelection(info->muSelectedTexture) : nullptr;
    // Stage 2 reads the lit channel colour, so lighting is set to match this mesh rather than left
    // from the last one.
    if (info->mpLightList)
    {
        Qorv::LightManager::EnableLighting(true);
        Qorv::LightManager::SetupRenderState(info->mpLightList);
    }
    else
        Qorv::LightManager::EnableLighting(false);
    if (data)
        data->DispatchMaterial();
    zombieAlphaAndBlend(*info);

    Gx::SetNumTevStages(kZombieStages);
    Internals::suNumTevStages = kZombieStages;
    // Stages 0 and 1 both sample texture 0 through coordinate 0; stages 2 and 3 need the channel
    // colour.
    for (uint32_t stage = 0; stage < kZombieStages; ++stage)
        Gx::SetTevOrder(stage, 0, 0, Gx::kChannelColor0A0);
    if (texture)
        texture->GetState().Dispatch(0);

    // Stage 0: the texture read through swap table 2, its green as grey.
    Gx::SetTevSwapMode(0, Gx::kTevSwap0, Gx::kTevSwap2);
    // Only the last input is used, so the stage passes the swapped texture colour through
    // unchanged; the alpha below does the same.
    Gx::SetTevColorIn(0, Gx::kCcZero, Gx::kCcZero, Gx::kCcZero, Gx::kCcTexC);
    Gx::SetTevAlphaIn(0, Gx::kCaZero, Gx::kCaZero, Gx::kCaZero, Gx::kCaTexA);
    stageOps(0, Gx::kTevPrev);

    // Stage 1: half the tint plus grey blended back to the texture colour by the tint's alpha.
    const Qorv::Color tint = userColor(*info, Qorv::Color(0, 0, 0, 0));
    // A zero tint gives plain grey. With alpha 255 the result is the texture's own colour plus
    // half the tint.
    Gx::SetTevColor(Gx::kTevReg1, tint.r / 2, tint.g / 2, tint.b / 2, tint.a);
    // This stage keeps the normal swap, so it reads the real texture colour. Grey 100, texture red
    // 200 and a tint with red 60 and alpha 128 give about 150 from the blend plus 30, so about
    // 180.
    Gx::SetTevColorIn(1, Gx::kCcPrev, Gx::kCcTexC, Gx::kCcA1, Gx::kCcC1);
    Gx::SetTevAlphaIn(1, Gx::kCaZero, Gx::kCaZero, Gx::kCaZero, Gx::kCaPrev);
    stageOps(1, Gx::kTevPrev);

    // Stage 2: the lighting (ambient register plus the lit colour) into register 2.
    Gx::SetTevColorIn(2, Gx::kCcRasC, Gx::kCcZero, Gx::kCcZero, Gx::kCcC0);
    // The alpha of register 2 is not read; the mesh's alpha waits in the previous register for
    // stage 3.
    Gx::SetTevAlphaIn(2, Gx::kCaZero, Gx::kCaZero, Gx::kCaZero, Gx::kCaZero);
    stageOps(2, Gx::kTevReg2);

    // Stage 3: the colour lit; the alpha times the vertex alpha.
    Gx::SetTevColorIn(3, Gx::kCcZero, Gx::kCcPrev, Gx::kCcC2, Gx::kCcZero);
    Gx::SetTevAlphaIn(3, Gx::kCaZero, Gx::kCaPrev, Gx::kCaRasA, Gx::kCaZero);
    // The hardware takes the finished pixel from the previous register, so the last stage must
    // write there.
    stageOps(3, Gx::kTevPrev);
    return false;
}

void CZombieShader::Cleanup() const
{
    Gx::SetNumTevStages(1);
    Internals::suNumTevStages = 1;
    // The early depth compare goes with the always-passing alpha test set next.
    Internals::SetZCompLoc(1);
    alphaCompare(Gx::kCompareAlways, 0);
    Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorSrcAlpha, Gx::kFactorInvSrcAlpha, Gx::kLogicNoOp);
    // Without this, later shaders would still sample their texture in stage 0 through swap table 2
    // and turn grey.
    Gx::SetTevSwapMode(0, Gx::kTevSwap0, Gx::kTevSwap0);
    for (uint32_t stage = 0; stage < kZombieStages; ++stage)
    {
        Gx::SetTevOrder(stage, static_cast<uint8_t>(stage), static_cast<uint8_t>(stage), Gx::kChannelColor0A0);
        Gx::SetTevOp(stage, Gx::kTevModulate);
    }
    // The states above were set by direct Gx calls, so the context is told which ones to treat as
    // changed.
    if (Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent())
        context->SetDirtyStates(Qorv::LambertShader::kCleanupDirtyMask);
}

// ---- UV-animation override

void CUVAnimOverrideShader::SetupEffectShader(SurfaceShader* replaced) const
{
    // The replaced shader is set up whatever its meshes turn out to be, as their type is known
    // only in SetupPass.
    if (replaced)
        replaced->Setup();
    spOverrideDefault = replaced;
}

bool CUVAnimOverrideShader::SetupPass(unsigned int pass, ShaderPassInfo* info) const
{
    const uint32_t id = info->mpShaderData ? info->mpShaderData->GetId() : 0;
    if (id != ShaderData::kIdUVAnimSingleTexture)
    {
        // Replaces the pointer stored by SetupEffectShader, so that Cleanup reaches the shader
        // that really set this pass up. A null result fails the pass and is skipped in Cleanup.
        spOverrideDefault = Qorv::ShaderFactory::GetSurfaceShader(id);
        return spOverrideDefault && spOverrideDefault->SetupPass(pass, info);
    }
    // White is the colour used when no user data is given.
    flatChannelColor(userColor(*info, Qorv::Color(255, 255, 255, 255)));
    // Only the channel colour reaches the frame: no texture, no animation.
    Gx::SetNumTevStages(1);
    Internals::suNumTevStages = 1;
    Gx::SetTevOrder(0, 0, Gx::kTexMapNull, Gx::kChannelColor0A0);
    // Passes the channel colour straight through, so no texture needs to be bound.
    Gx::SetTevOp(0, Gx::kTevPassClr);
    Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorSrcAlpha, Gx::kFactorInvSrcAlpha, Gx::kLogicNoOp);
    alphaCompare(Gx::kCompareAlways, 0);
    Internals::EnableDepthWrite((info->muRenderFlags & ShaderPassInfo::kFlagDepthWrite) != 0);
    return false;
}

void CUVAnimOverrideShader::Cleanup() const
{
    if (Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent())
    {
        Qorv::MaterialState* material = context->GetDefaultMaterialState();
        material->mbModified = true;
        material->Dispatch();
        context->SetDirtyStates(Qorv::LambertShader::kCleanupDirtyMask);
    }
    // Stage 0 is the only stage this shader programs, so it is the only one returned to modulate.
    Gx::SetTevOp(0, Gx::kTevModulate);
    if (spOverrideDefault)
        spOverrideDefault->Cleanup();
}
