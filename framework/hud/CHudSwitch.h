#pragma once
// A HUD image with an off and an on definition. It turns on once (at enable
// when "Start On", or by TurnOn) and never back off.
#include "framework/hud/CHudSprite.h"

class CHudSwitch : public CHudSprite
{
public:
    CHudSwitch() = default;

    const CRuntimeTypeInfo* GetClassID() const override;
    void* GetAs(const void* classInfo) override;

    void TurnOn();
    bool IsOn() const { return mbOn; }

    static void* CreateOb();
    static bool StaticPostStuff(void* object);
    static void InitPropertyList();
    static Qorv::PropertyList sPropertyList;
    static CRuntimeTypeInfo s_ClassInfo;

protected:
    void _onEnable() override;

private:
    int miOffIndex = 0;   // "Off Sprite Index"
    int miOnIndex = 1;    // "On Sprite Index"
    bool mbStartOn = false; // "Start On"
    bool mbOn = false;
};
