#pragma once
// The small bundles of placed HUD objects that the game HUD drives per
// player: plain values, members of the HUD, no game objects. Each finds its
// members by the player's names when initialised; a member the HUD stream
// lacks stays null and every operation skips it. "Show" and "hide" are the
// sprites' visible flag, "enable" and "disable" the objects' own; the weapon
// meter's texts are user-enabled and user-disabled. Members are kept by
// handle: an object destroyed before the HUD reads as absent. Main thread only.
#include <cstdint>

#include "framework/hud/CHudElement.h"
#include "framework/hud/CHudMeter.h"
#include "framework/hud/CHudMultiSwitch.h"
#include "framework/hud/CHudRef.h"
#include "framework/hud/CHudSprite.h"
#include "framework/hud/CHudSwitch.h"
#include "framework/hud/CHudText.h"
#include "game/hud/CHudTargetMeter.h"
#include "game/state/CPlayer.h"

namespace QEXHudGroups {

// Counts the lookups a group makes and how many found their object, for the
// HUD's creation line.
struct SLookupCount
{
    unsigned int muAsked = 0;
    unsigned int muFound = 0;
    template <class T>
    T* Note(T* object)
    {
        ++muAsked;
        if (object)
            ++muFound;
        return object;
    }
};

class IndicatorGroup
{
public:
    // A null name leaves its member null.
    void Init(int player, const char* indicatorName, const char* backgroundName, SLookupCount* count = nullptr);
    void SetVisible(bool visible);
    void Enable(bool on);
    void Update(int state);

    CHudRef<CHudSprite> mBackground;
    CHudRef<CHudMultiSwitch> mIndicator;
};

class MeterGroup
{
public:
    // A null name leaves its member null.
    void Init(int player, const char* meterName, const char* backgroundName, const char* secondName,
              const char* iconName, SLookupCount* count = nullptr);
    // Background, second sprite, meter and icon, in that order.
    void SetVisible(bool visible);
    void Enable(bool on);
    // The fill glides to the fraction over a quarter second.
    void Update(float fraction);
    // The fill snaps to the fraction.
    void SetProgress(float fraction);
    void SetBottomOffsetFraction(float fraction);
    void SetFlashingFraction(float fraction);

    CHudRef<CHudSprite> mBackground;
    CHudRef<CHudSprite> mSecond;
    CHudRef<CHudMeter> mMeter;
    CHudRef<CHudMultiSwitch> mIcon;
};

class MissionTextGroup
{
public:
    // Player 0's "HudTxt_MissionText" and "HudTxt_MissionCounter".
    void Init(SLookupCount* count = nullptr);
    void Enable(bool) {}
    // Digits and , . - : only; anything else clears the counter.
    void SetCounter(const char* text);
    void ClearCounter();

    CHudRef<CHudText> mText;
    CHudRef<CHudText> mCounter;
};

class CReticuleGroup
{
public:
    enum EReticuleMode : int
    {
        RETICULE_NORMAL = 0,       // targeting reticule with target meters
        RETICULE_BRAIN_BATTLE = 1, // psychokinesis reticule
        RETICULE_OFF_SCREEN = 2,   // arrow at the screen edge pointing back to the centre
    };
    static constexpr int kNumModes = 3;
    // Pixels between the clamped pointer and the off-screen arrow, toward the centre.
    static constexpr float kOffScreenArrowDistance = 64.0f;

    // The player's objects; the reticule follows pointerPlayer's pointer and
    // starts from the element's position at this time.
    void Init(int player, int pointerPlayer, SLookupCount* count = nullptr);
    // Nothing when already so; off hides every form, background and meter.
    void Enable(bool on);
    // A health or brain fraction below 0 hides its meter.
    void Update(float dt, bool shown, EReticuleMode mode, float healthFraction, float brainFraction);
    void SetWindowSize(int width, int height)
    {
        miWidth = width;
        miHeight = height;
    }

    bool IsEnabled() const { return mbEnabled; }
    EReticuleMode GetMode() const { return meMode; }
    float GetBackgroundRotation() const { return mfBackgroundRotation; }
    int GetWindowWidth() const { return miWidth; }
    int GetWindowHeight() const { return miHeight; }

    CHudRef<CHudElement> mElement;                // "HudEle_Ret"
    CHudRef<CHudSprite> maReticules[kNumModes];   // by mode
    CHudRef<CHudSprite> maBackgrounds[kNumModes]; // by mode
    CHudRef<CHudTargetMeter> mHealthMeter;        // "HudTargMet_Health"
    CHudRef<CHudTargetMeter> mBrainMeter;         // "HudTargMet_BrainHealth"

private:
    void _setReticuleMode(EReticuleMode mode);
    void _updateBackgroundRotation(float dt);
    void _placeElement();
    static void _show(CHudSprite* sprite, bool visible);

    float mfHomeX = 0.0f;
    float mfHomeY = 0.0f;
    int miPointerPlayer = 0;
    int miWidth = 640;
    int miHeight = 480;
    bool mbEnabled = true;
    EReticuleMode meMode = RETICULE_NORMAL;
    float mfBackgroundRotation = 0.0f; // radians, never wrapped
};

class PKMenuGroup
{
public:
    enum ESide : int
    {
        kLeft = 0,
        kTop,
        kRight,
        kBottom,
        kNumSides
    };

    // Finds the nine objects, gives the switches their endless flashing, then hides the group.
    void Init(int player, SLookupCount* count = nullptr);
    // Hiding also clears the texts and stops the side switches' flashing.
    void SetVisible(bool visible);

    CHudRef<CHudSprite> mBackground;
    CHudRef<CHudSwitch> maSwitches[kNumSides];
    CHudRef<CHudText> maTexts[kNumSides];
};

// The meter's sprite-bank image for a normal meter and for an unfilled charge meter.
extern const uint8_t suaWeaponMeterTypeSpriteIndices[2];

class WeaponMeterGroup
{
public:
    enum EWeaponMeterType : int
    {
        WEAPON_METER_NORMAL = 0,
        WEAPON_METER_CHARGE = 1,
    };

    void Init(int player, SLookupCount* count = nullptr);
    // weapon below 0: nothing shows; ammo of 0 or more shows as text, else
    // the meter shows value. A new weapon or avatar mode resets the name and
    // snaps the meter; otherwise the meter glides.
    void Update(int weapon, float value, int ammo, const char* tagName, CPlayer::EAvatarMode mode,
                EWeaponMeterType type, bool instant);

    int GetLastWeapon() const { return miLastWeapon; }
    EWeaponMeterType GetType() const { return meType; }

    CHudRef<CHudMeter> mMeter; // "HudMeter_Weapon"
    CHudRef<CHudText> mName;   // "HudTxt_Weapon"
    CHudRef<CHudText> mAmmo;   // "HudTxt_WeaponAmmo"

private:
    static void _setHudTextVisibility(CHudText* text, bool visible);

    int miLastWeapon = -1;
    CPlayer::EAvatarMode meLastMode = CPlayer::kAvatarModeNone;
    EWeaponMeterType meType = WEAPON_METER_NORMAL;
};

} // namespace QEXHudGroups
