#pragma once
// Turns a light list into hardware lighting: the global ambient lights sum
// into the lighting-global ambient colour, and up to four other lights load
// into hardware lights 0 to 3. Uploading the same list again with no light
// modified does nothing. Render-context holder only.
#include "engine/gfx/device/RenderState.h"

namespace Qorv {

class LightList;

class LightManager
{
public:
    static constexpr unsigned int kHardwareLights = 4;

    static void Init();
    static void EnableLighting(bool on);
    static bool IsLightingEnabled() { return sbLightingOn; }
    static void InvalidateCache() { spLastList = nullptr; }
    static void ResetLightStates();
    static void SetupRenderState(LightList* list);

    static LightingGlobalState& GetGlobalState() { return sGlobalState; }
    static const LightList* GetLastList() { return spLastList; }

private:
    static void _setUnlitChannel();
    static bool _anyUsedLightModified(const LightList& list);

    static bool sbLightingOn;
    static LightList* spLastList;
    static LightingGlobalState sGlobalState;
};

} // namespace Qorv
