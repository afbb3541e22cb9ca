/*
 * Keeps a static record of the depth, culling, fog and lighting settings and turns it into Gx
 * calls. Callers either use a setter, which records the value and sends it, or write the public
 * fields and then call the matching Update method, which sends the record as it stands. The depth,
 * culling and forced-fog setters drop a call that would change nothing, so the record has to agree
 * with the device.
 */
#include "engine/gfx/device/RenderInternals.h"

#include "engine/gfx/device/RenderContext.h"

namespace Qorv {

// Reset repeats these start values apart from the two camera distances, so change both places
// together.
bool RenderInternals::sbZTest = true;
bool RenderInternals::sbZUpdate = true;
Gx::ECompare RenderInternals::seZCompareFunc = Gx::kCompareLess;
uint8_t RenderInternals::sbZCompLocation = 1;
BackfaceCullingMode RenderInternals::sBackfaceCullingMode = kCullingBack;
uint32_t RenderInternals::suNumTevStages = 1;
bool RenderInternals::sbBlendUsesTev = false;
bool RenderInternals::sbFogEnabled = false;
bool RenderInternals::sbFogForcedOff = false;
Color RenderInternals::sFogColor;
float RenderInternals::sfFogStartDistance = 1.0f;
float RenderInternals::sfFogEndDistance = 20.0f;
bool RenderInternals::sbLightingEnabled = false;
uint32_t RenderInternals::sDiffuseSource = 0;
uint32_t RenderInternals::sAmbientSource = 0;
uint32_t RenderInternals::sLightMask = 0;
Color RenderInternals::sMaterialAmbientColor(255, 255, 255, 255);
Color RenderInternals::sAmbientLightColor(255, 255, 255, 255);
Color RenderInternals::sGlobalAmbientColor(255, 255, 255, 255);
bool RenderInternals::sbZModeKnown = false;
bool RenderInternals::sbHasCamera = false;
float RenderInternals::sfCameraNear = 0.1f;
float RenderInternals::sfCameraFar = 1.0f;

// Sends nothing: it only rewrites the record, so the device must already hold these values, or
// later setters would drop calls it needs. The depth mode alone is marked unknown and goes out at
// the next depth call.
void RenderInternals::Reset()
{
    sbZTest = sbZUpdate = true;
    seZCompareFunc = Gx::kCompareLess;
    sbZCompLocation = 1;
    sBackfaceCullingMode = kCullingBack;
    suNumTevStages = 1;
    sbBlendUsesTev = sbFogEnabled = sbFogForcedOff = false;
    sFogColor = Color();
    sfFogStartDistance = 1.0f;
    sfFogEndDistance = 20.0f;
    sbLightingEnabled = false;
    sDiffuseSource = sAmbientSource = sLightMask = 0;
    sMaterialAmbientColor = sAmbientLightColor = sGlobalAmbientColor = Color(255, 255, 255, 255);
    sbZModeKnown = false;
    sbHasCamera = false;
}

void RenderInternals::UpdateZMode()
{
    // Writing without testing still needs the compare unit on, so test off with write on sends
    // (true, always, true): each pixel passes and stores its depth. Both off sends (false, always,
    // false).
    Gx::SetZMode(sbZTest || sbZUpdate, sbZTest ? seZCompareFunc : Gx::kCompareAlways, sbZUpdate);
    sbZModeKnown = true;
}

void RenderInternals::EnableDepthTest(bool enable)
{
    // An unknown mode is sent even when the flag matches. A changed seZCompareFunc is not noticed
    // here; it needs UpdateZMode.
    if (sbZModeKnown && enable == sbZTest)
        return;
    sbZTest = enable;
    UpdateZMode();
}

void RenderInternals::EnableDepthWrite(bool enable)
{
    if (sbZModeKnown && enable == sbZUpdate)
        return;
    sbZUpdate = enable;
    UpdateZMode();
}

void RenderInternals::SetZCompLoc(uint8_t beforeTexturing)
{
    // No known flag guards this value, so Invalidate does not force it out again.
    if (beforeTexturing == sbZCompLocation)
        return;
    sbZCompLocation = beforeTexturing;
    Gx::SetZCompLoc(beforeTexturing != 0);
}

void RenderInternals::SetBackfaceCulling(BackfaceCullingMode mode)
{
    if (mode == sBackfaceCullingMode)
        return;
    sBackfaceCullingMode = mode;
    Gx::ECullMode cull = Gx::kCullNone;
    if (mode == kCullingAsDefault)
    {
        // The default state's flag is read only when the mode changes to this one; with no current
        // context culling stays off.
        const RenderContext* context = RenderContext::GetCurrent();
        if (context && context->GetDefaultCullingState()->mbEnabled)
            cull = Gx::kCullFront;
    }
    else if (mode == kCullingFront)
        cull = Gx::kCullFront;
    Gx::SetCullMode(cull);
}

void RenderInternals::ForceFogOff(bool forced)
{
    if (forced == sbFogForcedOff)
        return;
    // sbFogEnabled is left alone, so lifting the force brings the recorded fog back.
    sbFogForcedOff = forced;
    UpdateFogWithCurrentCamera();
}

void RenderInternals::SetCurrentCamera(bool present, float nearClip, float farClip)
{
    sbHasCamera = present;
    sfCameraNear = nearClip;
    sfCameraFar = farClip;
    UpdateFogWithCurrentCamera();
}

void RenderInternals::UpdateFogWithCurrentCamera()
{
    // Fog off is sent even without a camera.
    if (!sbFogEnabled || sbFogForcedOff)
    {
        Gx::SetFog(Gx::kFogNone, 1.0f, 100.0f, sfCameraNear, sfCameraFar, 0, 0, 0, 0);
        return;
    }
    // The device keeps its previous fog until SetCurrentCamera brings a camera and sends the
    // recorded one.
    if (!sbHasCamera)
        return;
    Gx::SetFog(Gx::kFogPerspLinear, sfFogStartDistance, sfFogEndDistance, sfCameraNear, sfCameraFar, sFogColor.r,
               sFogColor.g, sFogColor.b, 0);
}

namespace {

uint8_t modulate(uint8_t material, uint8_t light)
{
    float value = (material / 255.0f) * (light / 255.0f);
    value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    // The cast rounds down: 128 and 128 give about 64.25, stored as 64.
    return static_cast<uint8_t>(value * 255.0f);
}

} // namespace

// With lighting on, the channel's ambient is black and the global ambient
// (material ambient x ambient light) goes to colour register 0, which the
// pass set-ups add in the colour combiner.
void RenderInternals::UpdateLightingWithCurrentMaterial()
{
    if (!sbLightingEnabled)
    {
        Gx::SetChanCtrl(Gx::kChannelColor0A0, false, Gx::kSrcRegister, Gx::kSrcVertex, 0, Gx::kDiffuseNone,
                        Gx::kAttnNone);
        // Zero here makes the ambient that the passes add vanish while vertex colours go through
        // unlit.
        Gx::SetTevColor(Gx::kTevReg0, 0, 0, 0, 0);
        return;
    }
    Gx::SetChanAmbColor(Gx::kChannelColor0, 0, 0, 0, 0);
    const Color& m = sMaterialAmbientColor;
    const Color& l = sAmbientLightColor;
    sGlobalAmbientColor = Color(modulate(m.r, l.r), modulate(m.g, l.g), modulate(m.b, l.b), modulate(m.a, l.a));
    const Color& g = sGlobalAmbientColor;
    Gx::SetTevColor(Gx::kTevReg0, g.r, g.g, g.b, g.a);
    // A non-zero sDiffuseSource takes the material colour from the vertices instead of the
    // register.
    Gx::SetChanCtrl(Gx::kChannelColor0, true, Gx::kSrcRegister, sDiffuseSource ? Gx::kSrcVertex : Gx::kSrcRegister,
                    sLightMask, Gx::kDiffuseClamp, Gx::kAttnSpot);
    // Alpha is set apart from colour so that lights never change it: it comes straight from the
    // vertex.
    Gx::SetChanCtrl(Gx::kChannelAlpha0, false, Gx::kSrcRegister, Gx::kSrcVertex, 0, Gx::kDiffuseNone, Gx::kAttnNone);
}

} // namespace Qorv
