#pragma once
// A HUD image with an off and an on definition. It turns on once (at enable
// when "Start On", or by TurnOn) and never back off.
#include "framework/hud/CHudSprite.h"
#include "framework/object/PlaceableClass.h"

class CHudSwitch : public CHudSprite
{
public:
    CHudSwitch() = default;

    QORV_PLACEABLE_CLASS(CHudSwitch)

    void TurnOn();
    bool IsOn() const { return mbOn; }

    QORV_CLASS_PROPERTY_LIST(CHudSwitch)

protected:
    void _onEnable() override;

private:
    int miOffIndex = 0;     // "Off Sprite Index"
    int miOnIndex = 1;      // "On Sprite Index"
    bool mbStartOn = false; // "Start On"
    bool mbOn = false;
};
