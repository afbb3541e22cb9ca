#pragma once
// The HUD's tuning, a placed object of the HUD stream: reticule background
// turn rates, the centred zone into which a lost pointer must come back, the
// weapon meters' glide time and the per-player text window for short
// messages. The first one constructed is the one the HUD reads. Main thread
// only.
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

class CTextWindow;

class CQexHudParams : public CNamedObject
{
public:
    static constexpr int kPlayerSlots = 2;
    static constexpr unsigned int kHintNameSize = 33; // 32 characters

    CQexHudParams();
    QORV_PLACEABLE_CLASS(CQexHudParams)
    QORV_CLASS_PROPERTY_LIST(CQexHudParams)
    ~CQexHudParams() override;

    static CQexHudParams* spInstance;

    // The player's hint window (null when absent or outside the slots).
    CTextWindow* GetHintTextWindow(int player) const
    {
        return player >= 0 && player < kPlayerSlots ? mapHintTextWindows[player] : nullptr;
    }

    // Read in degrees per second, kept in radians per second.
    float mfTargetRetBackgrndRotSpd = 0.0f;      // "Target Ret Backgrnd Rot Spd"
    float mfBrainBattleRetBackgrndRotSpd = 0.0f; // "Brain Battle Ret Backgrnd Rot Spd"
    // Fractions of the viewport, centred on it.
    float mfRecoveryZoneWidth = 0.0f;               // "Recovery Zone Width"
    float mfRecoveryZoneHeight = 0.0f;              // "Recovery Zone Height"
    char macHintTextWindowName[kHintNameSize] = {}; // "Hint TextWindow Name", per player suffixed
    float mfWeaponMeterTimeToProgress = 0.0f;       // "Weapon Meter Time To Progress", seconds

protected:
    uint32_t _onPostStuff() override;
    uint32_t _onLink() override;

private:
    CTextWindow* mapHintTextWindows[kPlayerSlots] = {};
};
