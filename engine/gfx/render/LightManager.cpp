/*
 * Loads the lights of a draw's list into the hardware slots and sums its global ambients into one
 * shared state. Init comes first, and SetupRenderState does nothing until EnableLighting(true).
 * The last list loaded is skipped while none of the lights it uses is modified. Otherwise the pass
 * ends by giving RenderInternals the mask of loaded slots.
 */
#include "engine/gfx/render/LightManager.h"

#include "engine/core/math/Matrix4.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/render/Light.h"
#include "engine/gfx/render/LightList.h"
#include "platform/gx/Gx.h"

namespace Qorv {

bool LightManager::sbLightingOn = false;
LightList* LightManager::spLastList = nullptr;
LightingGlobalState LightManager::sGlobalState;

namespace {

// Ambient sums saturate: two bright ambients must not wrap to a dark one.
uint8_t saturatingAdd(uint8_t a, uint8_t b)
{
    // Summed in unsigned int, so 200 + 100 gives 300 and clamps to 255, where uint8_t would wrap
    // to 44.
    const unsigned int sum = unsigned(a) + b;
    return static_cast<uint8_t>(sum > 255 ? 255 : sum);
}

void makeGlobalStateCurrent(LightingGlobalState& state)
{
    if (RenderContext* context = RenderContext::GetCurrent())
        context->SetLightingGlobalState(&state);
}

} // namespace

void LightManager::_setUnlitChannel()
{
    // With lighting disabled the channel passes the vertex colour through.
    Gx::SetChanCtrl(Gx::kChannelColor0A0, false, Gx::kSrcVertex, Gx::kSrcVertex, 1u << 0, Gx::kDiffuseNone,
                    Gx::kAttnNone);
}

void LightManager::Init()
{
    sbLightingOn = false;
    spLastList = nullptr;
    sGlobalState.mbModified = true;
    sGlobalState.mbFlag = false;
    makeGlobalStateCurrent(sGlobalState);
    _setUnlitChannel();
    RenderInternals::sbLightingEnabled = false;
    sGlobalState.Dispatch();
    InvalidateCache();
}

void LightManager::EnableLighting(bool on)
{
    sbLightingOn = on;
    sGlobalState.mbFlag = on;
    sGlobalState.mbModified = true;
    makeGlobalStateCurrent(sGlobalState);
    if (!on)
        _setUnlitChannel();
    RenderInternals::sbLightingEnabled = on;
    sGlobalState.Dispatch();
}

void LightManager::ResetLightStates()
{
    RenderContext* context = RenderContext::GetCurrent();
    for (uint32_t i = 0; i < kHardwareLights; ++i)
    {
        if (!context)
            break;
        context->SetDefaultLightState(i);
        LightState* state = context->GetDefaultLightState();
        state->mbModified = true;
        state->Dispatch(i, context->GetMatrix(RenderContext::kMatrixView));
    }
    // The slots now hold default states, so a repeat of the last list must not be taken as already
    // loaded.
    InvalidateCache();
}

// Lights past the fourth non-ambient one are never loaded, so they stay
// modified; only the lights an upload uses decide whether it must repeat.
bool LightManager::_anyUsedLightModified(const LightList& list)
{
    uint32_t loaded = 0;
    for (uint32_t slot = 0; slot < LightList::kMaxLights; ++slot)
    {
        const Light* light = list.GetLight(slot);
        if (!light)
            continue;
        const bool ambient = light->GetType() == LightType::kGlobalAmbient;
        // Must pick the same lights as the loop in SetupRenderState: global ambients take no slot,
        // and the count rises only for the others.
        if (!ambient && loaded++ >= kHardwareLights)
            continue;
        if (light->mState.mbModified)
            return true;
    }
    return false;
}

void LightManager::SetupRenderState(LightList* list)
{
    if (!sbLightingOn || !list)
        return;
    // The match is by the list's address, with the modified flags standing in for changes to its
    // lights.
    if (list == spLastList && !_anyUsedLightModified(*list))
        return;
    spLastList = list;

    Color ambient(0, 0, 0, 255);
    Light* collected[kHardwareLights] = {};
    uint32_t count = 0;
    for (uint32_t slot = 0; slot < LightList::kMaxLights; ++slot)
    {
        Light* light = list->GetLight(slot);
        if (!light)
            continue;
        if (light->GetType() == LightType::kGlobalAmbient)
        {
            const Color& c = light->mState.mColor;
            ambient = Color(saturatingAdd(ambient.r, c.r), saturatingAdd(ambient.g, c.g), saturatingAdd(ambient.b, c.b),
                            saturatingAdd(ambient.a, c.a));
            // Global ambients are not dispatched themselves, so the flag is cleared here; left
            // set, it would force a reload on every call.
            light->mState.mbModified = false;
        }
        else if (count < kHardwareLights)
            collected[count++] = light;
    }

    sGlobalState.mAmbientLight = ambient;
    sGlobalState.mbModified = true;
    makeGlobalStateCurrent(sGlobalState);
    // At once, so that the ambient term of this very pass sees the new sum.
    sGlobalState.Dispatch();

    RenderContext* context = RenderContext::GetCurrent();
    const Matrix4& view = context ? context->GetMatrix(RenderContext::kMatrixView) : Matrix4::IDENTITY;
    for (uint32_t i = 0; i < count; ++i)
    {
        LightState& state = collected[i]->mState;
        // Set even for an unchanged light, because slot i may still hold a light from another
        // list.
        state.mbModified = true;
        state.mbEnabled = true;
        state.Dispatch(i, view);
    }
    // One bit per loaded slot: three lights give (1 << 3) - 1 = 7, none gives 0.
    RenderInternals::sLightMask = (1u << count) - 1;
    RenderInternals::UpdateLightingWithCurrentMaterial();
}

} // namespace Qorv
