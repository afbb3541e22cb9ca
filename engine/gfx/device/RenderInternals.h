#pragma once
// What the device currently holds, shared by the state objects, shaders,
// post-processing and effects so that depth, culling, fog and lighting stay
// consistent. Setters with a recorded value send only on change, so pass
// set-ups may call them freely; code that changes this state on the device
// behind these calls must Invalidate. Only the holder of the render context
// touches it.
#include "engine/gfx/device/Color.h"
#include "engine/gfx/device/RenderState.h"
#include "platform/gx/Gx.h"

#include <cstdint>

namespace Qorv {

class RenderInternals
{
public:
    // Back to what the device holds after its set-up.
    static void Reset();

    // Depth mode: compare when testing or writing; the function only when testing.
    static void UpdateZMode();
    static void EnableDepthTest(bool enable);
    static void EnableDepthWrite(bool enable);
    static bool IsDepthTestEnabled() { return sbZTest; }
    static bool IsDepthWriteEnabled() { return sbZUpdate; }
    // Forgets the depth mode that was sent (after other code set it directly).
    static void Invalidate() { sbZModeKnown = false; }

    static void SetZCompLoc(uint8_t beforeTexturing); // 1 before texturing, 0 after
    static void SetBackfaceCulling(BackfaceCullingMode mode);

    static void ForceFogOff(bool forced);
    // The current camera's clip distances, given at each camera's Begin; fog
    // needs them, and with no camera fog changes are not sent.
    static void SetCurrentCamera(bool present, float nearClip, float farClip);
    static void UpdateFogWithCurrentCamera();
    static void UpdateLightingWithCurrentMaterial();

    static bool sbZTest;
    static bool sbZUpdate;
    static Gx::ECompare seZCompareFunc;
    static uint8_t sbZCompLocation;
    static BackfaceCullingMode sBackfaceCullingMode;
    static uint32_t suNumTevStages;
    static bool sbBlendUsesTev; // stage 0 belongs to the constant-alpha blend: texture stages send nothing
    static bool sbFogEnabled;
    static bool sbFogForcedOff;
    static Color sFogColor;
    static float sfFogStartDistance;
    static float sfFogEndDistance;
    static bool sbLightingEnabled; // written by the light manager
    static uint32_t sDiffuseSource;
    static uint32_t sAmbientSource;
    static uint32_t sLightMask; // written by the light manager
    static Color sMaterialAmbientColor;
    static Color sAmbientLightColor;
    static Color sGlobalAmbientColor;

private:
    static bool sbZModeKnown;
    static bool sbHasCamera;
    static float sfCameraNear;
    static float sfCameraFar;
};

} // namespace Qorv
