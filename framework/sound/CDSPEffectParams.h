#pragma once
// A placed setting of the sound device's global effect (reverb or delay).
// Level loads never enable it: it acts when enabled explicitly (switching the
// effect on, and off again when disabled), when a DSP trigger zone refers to
// it, or when a script passes it to "turn_on_dsp_effect".
#include "engine/sound/SDSPEffectSettings.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class PropertyList;
}

class CDSPEffectParams : public CNamedObject
{
public:
    ~CDSPEffectParams() override;

    QORV_PLACEABLE_CLASS(CDSPEffectParams)

    const SDSPEffectSettings* GetSettings() const { return &mSettings; }

    QORV_CLASS_PROPERTY_LIST(CDSPEffectParams)

    // "Effect Type", "Wet volume", "Delay for echo/delay effect",
    // "Feedback for echo/delay effect", "Fade in time", "Fade out time".
    SDSPEffectSettings mSettings;

protected:
    void _onEnable() override;
    void _onDisable() override;
    uint32_t _onPostStuff() override;
};
