#pragma once
// A placed flashing recipe for HUD texts: how long a text flashes (negative:
// until stopped), how long each of its two colours lasts, and the colours.
#include "engine/gfx/device/Color.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class PropertyList;
}

class CHudFlashingParams : public CNamedObject
{
public:
    CHudFlashingParams() = default;

    QORV_PLACEABLE_CLASS(CHudFlashingParams)

    QORV_CLASS_PROPERTY_LIST(CHudFlashingParams)

    float mfDuration = 0.0f; // seconds; negative flashes until stopped
    float mfPeriod = 0.0f;   // seconds each colour lasts
    Qorv::Color mColor0 = Qorv::Color(255, 255, 255, 255);
    Qorv::Color mColor1 = Qorv::Color(255, 255, 255, 255);
};
