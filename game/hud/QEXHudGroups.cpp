/*
 * Turns the HUD's per-player values into the state of placed sprites, meters and texts. Each
 * group's Init looks its objects up by name through groupsFind and stores them as handles; later
 * calls resolve the handle again and skip what is absent, so a partly filled HUD stream still
 * works. The indicator, meter, mission and menu groups pass values straight on. The reticule group
 * also keeps its mode, enabled state and background angle between frames, and the weapon meter
 * remembers the last weapon and avatar mode to tell a change from an ordinary update.
 */
#include "game/hud/QEXHudGroups.h"

#include <cmath>
#include <cstdio>

#include "engine/gfx/device/Color.h"
#include "framework/hud/CHudElement.h"
#include "framework/hud/CHudMeter.h"
#include "framework/hud/CHudMultiSwitch.h"
#include "framework/hud/CHudSprite.h"
#include "framework/hud/CHudSwitch.h"
#include "framework/hud/CHudText.h"
#include "game/hud/CHudTargetMeter.h"
#include "game/hud/CQexHudParams.h"
#include "game/hud/QEXHudCommon.h"
#include "game/state/ProtoControls.h"

namespace QEXHudGroups {

const uint8_t suaWeaponMeterTypeSpriteIndices[2] = {2, 7};

namespace {

// 180 divided by pi. Angles are computed and stored in radians here, and converted on the way into
// SetRotationAngle.
constexpr float kGroupsDegreesPerRadian = 57.29578f;
constexpr float kMeterGlideSeconds = 0.25f;

// Resolves one member for one player. A null name returns before the count is touched, so a member
// left out on purpose does not show up as asked for but not found.
template <class T>
T* groupsFind(int player, const char* name, SLookupCount* count)
{
    if (!name)
        return nullptr;
    T* object = QEXHudCommon::GetInstance<T>(player, name);
    return count ? count->Note(object) : object;
}

void groupsShow(CHudSprite* sprite, bool visible)
{
    if (sprite)
        sprite->SetVisible(visible);
}

// A template because it serves sprites, meters and switches alike; the type needs just Enable and
// Disable.
template <class T>
void groupsEnable(T* object, bool on)
{
    if (!object)
        return;
    if (on)
        object->Enable();
    else
        object->Disable();
}

} // namespace

// ---- indicator ----

void IndicatorGroup::Init(int player, const char* indicatorName, const char* backgroundName, SLookupCount* count)
{
    mIndicator.Set(groupsFind<CHudMultiSwitch>(player, indicatorName, count));
    mBackground.Set(groupsFind<CHudSprite>(player, backgroundName, count));
}

void IndicatorGroup::SetVisible(bool visible)
{
    groupsShow(mBackground.Get(), visible);
    groupsShow(mIndicator.Get(), visible);
}

void IndicatorGroup::Enable(bool on)
{
    groupsEnable(mBackground.Get(), on);
    groupsEnable(mIndicator.Get(), on);
}

void IndicatorGroup::Update(int state)
{
    if (CHudMultiSwitch* indicator = mIndicator.Get())
        indicator->SetState(static_cast<unsigned>(state));
}

// ---- meter ----

void MeterGroup::Init(int player, const char* meterName, const char* backgroundName, const char* secondName,
                      const char* iconName, SLookupCount* count)
{
    mMeter.Set(groupsFind<CHudMeter>(player, meterName, count));
    mBackground.Set(groupsFind<CHudSprite>(player, backgroundName, count));
    mSecond.Set(groupsFind<CHudSprite>(player, secondName, count));
    mIcon.Set(groupsFind<CHudMultiSwitch>(player, iconName, count));
}

void MeterGroup::SetVisible(bool visible)
{
    groupsShow(mBackground.Get(), visible);
    groupsShow(mSecond.Get(), visible);
    groupsShow(mMeter.Get(), visible);
    groupsShow(mIcon.Get(), visible);
}

void MeterGroup::Enable(bool on)
{
    groupsEnable(mBackground.Get(), on);
    groupsEnable(mSecond.Get(), on);
    groupsEnable(mMeter.Get(), on);
    groupsEnable(mIcon.Get(), on);
}

void MeterGroup::Update(float fraction)
{
    if (CHudMeter* meter = mMeter.Get())
        meter->SetMeterProgressInTime(fraction, kMeterGlideSeconds, nullptr);
}

void MeterGroup::SetProgress(float fraction)
{
    if (CHudMeter* meter = mMeter.Get())
        meter->SetMeterProgress(fraction);
}

void MeterGroup::SetBottomOffsetFraction(float fraction)
{
    if (CHudMeter* meter = mMeter.Get())
        meter->SetBottomOffsetFraction(fraction);
}

void MeterGroup::SetFlashingFraction(float fraction)
{
    if (CHudMeter* meter = mMeter.Get())
        meter->SetFlashingFraction(fraction);
}

// ---- mission texts ----

void MissionTextGroup::Init(SLookupCount* count)
{
    mText.Set(groupsFind<CHudText>(0, "HudTxt_MissionText", count));
    mCounter.Set(groupsFind<CHudText>(0, "HudTxt_MissionCounter", count));
}

void MissionTextGroup::SetCounter(const char* text)
{
    if (CHudText* counter = mCounter.Get())
        counter->SetTextNumeric(text);
}

void MissionTextGroup::ClearCounter()
{
    if (CHudText* counter = mCounter.Get())
        counter->ClearText();
}

// ---- reticule ----

void CReticuleGroup::Init(int player, int pointerPlayer, SLookupCount* count)
{
    // Both name tables are indexed by EReticuleMode, so their order must follow the enum, and a
    // new mode needs an entry in each.
    static const char* const kReticuleNames[kNumModes] = {"HudSprite_TargetingRet", "HudSprite_BrainRet",
                                                          "HudSprite_OffScreenRet"};
    static const char* const kBackgroundNames[kNumModes] = {"HudSprite_TargetingRetBack", "HudSprite_BrainRetBack",
                                                            "HudSprite_OffScreenRetBack"};
    mElement.Set(groupsFind<CHudElement>(player, "HudEle_Ret", count));
    for (int mode = 0; mode < kNumModes; ++mode)
        maReticules[mode].Set(groupsFind<CHudSprite>(player, kReticuleNames[mode], count));
    for (int mode = 0; mode < kNumModes; ++mode)
        maBackgrounds[mode].Set(groupsFind<CHudSprite>(player, kBackgroundNames[mode], count));
    mHealthMeter.Set(groupsFind<CHudTargetMeter>(player, "HudTargMet_Health", count));
    mBrainMeter.Set(groupsFind<CHudTargetMeter>(player, "HudTargMet_BrainHealth", count));
    miPointerPlayer = pointerPlayer;
    const CHudElement* element = mElement.Get();
    // The home position is where the reticule stays if the pointer gives no value. It is read once
    // from the placed element, so running Init again after Update has moved that element would
    // record the moved position as home.
    mfHomeX = element ? element->GetX() : 0.0f;
    mfHomeY = element ? element->GetY() : 0.0f;
}

void CReticuleGroup::_show(CHudSprite* sprite, bool visible)
{
    groupsShow(sprite, visible);
}

// Switching on shows the current mode's reticule and background at once but leaves the two meters
// hidden; the next Update shows them if their fractions call for it.
void CReticuleGroup::Enable(bool on)
{
    if (on == mbEnabled)
        return;
    if (on)
    {
        _show(maReticules[meMode].Get(), true);
        _show(maBackgrounds[meMode].Get(), true);
    }
    else
    {
        // Every mode is hidden, not just the current one, so that no form stays on screen whatever
        // mode was last set.
        for (int mode = 0; mode < kNumModes; ++mode)
            _show(maReticules[mode].Get(), false);
        for (int mode = 0; mode < kNumModes; ++mode)
            _show(maBackgrounds[mode].Get(), false);
        _show(mHealthMeter.Get(), false);
        _show(mBrainMeter.Get(), false);
    }
    mbEnabled = on;
}

// Swaps the visible form when the mode changes; the same mode or one outside the table changes
// nothing. While the group is disabled the mode is still recorded but no sprite is touched, so
// Enable later shows the right form. The new background is left to Update, which knows whether it
// should show.
void CReticuleGroup::_setReticuleMode(EReticuleMode mode)
{
    if (mode == meMode || mode < 0 || mode >= kNumModes)
        return;
    if (mbEnabled)
    {
        _show(maReticules[meMode].Get(), false);
        _show(maBackgrounds[meMode].Get(), false);
        // The meters are shown in normal mode alone, and the other modes' branches in Update do
        // not touch them, so they would stay on screen if they were not hidden on leaving.
        if (meMode == RETICULE_NORMAL)
        {
            _show(mHealthMeter.Get(), false);
            _show(mBrainMeter.Get(), false);
        }
    }
    meMode = mode;
    if (mbEnabled)
        _show(maReticules[meMode].Get(), true);
}

void CReticuleGroup::Update(float dt, bool shown, EReticuleMode mode, float healthFraction, float brainFraction)
{
    // The mode is taken before the enabled test, so a change that comes while the group is off is
    // not lost.
    _setReticuleMode(mode);
    if (!mbEnabled)
        return;
    _show(maReticules[meMode].Get(), shown);
    CHudSprite* background = maBackgrounds[meMode].Get();
    switch (meMode)
    {
        case RETICULE_NORMAL:
        {
            // Zero is a valid fraction and shows an empty meter; a negative one means there is
            // nothing to measure. With health 0.0 and brain -1.0 the health meter shows and the
            // brain meter hides.
            const bool health = shown && healthFraction >= 0.0f;
            const bool brain = shown && brainFraction >= 0.0f;
            if (CHudTargetMeter* meter = mHealthMeter.Get())
            {
                // The value is set before the meter is made visible, so it does not appear with
                // the previous target's reading.
                if (health)
                    meter->SetMeterPercent(healthFraction);
                meter->SetVisible(health);
            }
            if (CHudTargetMeter* meter = mBrainMeter.Get())
            {
                if (brain)
                    meter->SetMeterPercent(brainFraction);
                meter->SetVisible(brain);
            }
            // In this mode the background belongs to the meters: it shows if at least one of them
            // does, and turns just while it shows, whereas the other modes' backgrounds follow the
            // shown flag.
            _show(background, health || brain);
            if (background && (health || brain))
                _updateBackgroundRotation(dt);
            break;
        }
        case RETICULE_BRAIN_BATTLE:
            _show(background, shown);
            if (background && shown)
                _updateBackgroundRotation(dt);
            break;
        default:
            _show(background, shown);
            break;
    }
    // The element is placed even when the reticule is not shown, so it reappears at the pointer
    // and not where it was last seen.
    _placeElement();
}

// Moves the whole reticule to the pointer and, in off-screen mode, turns and offsets the arrow
// toward the window's centre.
void CReticuleGroup::_placeElement()
{
    int x = static_cast<int>(mfHomeX);
    int y = static_cast<int>(mfHomeY);
    ProtoControls::GetPointerValue(miPointerPlayer, &x, &y);
    // The last valid pixel is the size less one: with a width of 640 an x of 700 becomes 639 and
    // an x of -5 becomes 0.
    x = x < 0 ? 0 : (x > miWidth - 1 ? miWidth - 1 : x);
    y = y < 0 ? 0 : (y > miHeight - 1 ? miHeight - 1 : y);
    if (CHudElement* element = mElement.Get())
        element->SetPosition(static_cast<float>(x), static_cast<float>(y));
    CHudSprite* arrow = maReticules[RETICULE_OFF_SCREEN].Get();
    if (meMode != RETICULE_OFF_SCREEN || !arrow)
        return;
    const int cx = miWidth / 2;
    const int cy = miHeight / 2;
    // The angle runs from the clamped pointer to the centre. In a 640 by 480 window a pointer at
    // (639, 240) gives atan2(0, -319), so the arrow turns to 180 degrees and is set at (-64, 0),
    // left of the pointer. A pointer exactly on the centre gives angle 0.
    const float angle = std::atan2(static_cast<float>(cy - y), static_cast<float>(cx - x));
    arrow->SetRotationAngle(angle * kGroupsDegreesPerRadian);
    arrow->SetPosition(kOffScreenArrowDistance * std::cos(angle), kOffScreenArrowDistance * std::sin(angle));
}

void CReticuleGroup::_updateBackgroundRotation(float dt)
{
    CHudSprite* background = maBackgrounds[meMode].Get();
    const CQexHudParams* params = CQexHudParams::spInstance;
    if (!background || !params)
        return;
    // Update calls this in the normal and brain battle modes, so the second speed is the brain
    // battle one. The angle is shared by both and carries on across a mode change; without a
    // params object it stands still.
    const float speed =
        meMode == RETICULE_NORMAL ? params->mfTargetRetBackgrndRotSpd : params->mfBrainBattleRetBackgrndRotSpd;
    mfBackgroundRotation += dt * speed;
    background->SetRotationAngle(mfBackgroundRotation * kGroupsDegreesPerRadian);
}

// ---- psychokinesis menu ----

void PKMenuGroup::Init(int player, SLookupCount* count)
{
    // Both tables follow the order of ESide, which indexes the switches and the texts.
    static const char* const kSwitchNames[kNumSides] = {"HudSwch_PKMenu_Left", "HudSwch_PKMenu_Top",
                                                        "HudSwch_PKMenu_Right", "HudSwch_PKMenu_Bottom"};
    static const char* const kTextNames[kNumSides] = {"HudTxt_PKMenu_Left", "HudTxt_PKMenu_Top", "HudTxt_PKMenu_Right",
                                                      "HudTxt_PKMenu_Bottom"};
    mBackground.Set(groupsFind<CHudSprite>(player, "HudSprite_PKMenu_Background", count));
    for (int side = 0; side < kNumSides; ++side)
        maSwitches[side].Set(groupsFind<CHudSwitch>(player, kSwitchNames[side], count));
    for (int side = 0; side < kNumSides; ++side)
        maTexts[side].Set(groupsFind<CHudText>(player, kTextNames[side], count));
    for (const CHudRef<CHudSwitch>& ref : maSwitches)
        if (CHudSwitch* sw = ref.Get())
        {
            // The two flash colours differ just in their last component, 255 against 0.
            sw->SetFlashParams(-1.0f, 0.6f, 0.0f, 0.5f);
            sw->SetFlashColors(Qorv::Color(255, 255, 255, 255), Qorv::Color(255, 255, 255, 0));
        }
    SetVisible(false);
}

void PKMenuGroup::SetVisible(bool visible)
{
    groupsShow(mBackground.Get(), visible);
    for (const CHudRef<CHudSwitch>& ref : maSwitches)
        groupsShow(ref.Get(), visible);
    // Showing the group leaves the texts alone, and hiding it empties them, so a caller has to
    // fill them in again each time the menu opens.
    if (visible)
        return;
    const auto clear = [this](ESide side) {
        if (CHudText* text = maTexts[side].Get())
            text->ClearText();
    };
    const auto stop = [this](ESide side) {
        if (CHudSwitch* sw = maSwitches[side].Get())
            sw->StopFlashing();
    };
    clear(kTop);
    clear(kLeft);
    stop(kLeft);
    clear(kRight);
    stop(kRight);
    clear(kBottom);
}

// ---- weapon meter ----

void WeaponMeterGroup::Init(int player, SLookupCount* count)
{
    mMeter.Set(groupsFind<CHudMeter>(player, "HudMeter_Weapon", count));
    mName.Set(groupsFind<CHudText>(player, "HudTxt_Weapon", count));
    mAmmo.Set(groupsFind<CHudText>(player, "HudTxt_WeaponAmmo", count));
}

void WeaponMeterGroup::_setHudTextVisibility(CHudText* text, bool visible)
{
    if (!text)
        return;
    if (visible)
        text->UserEnable();
    else
        text->UserDisable();
}

// Shows one of three pictures: nothing, the ammo text, or the meter, with the weapon's name beside
// the last two. Without a meter object it returns before recording anything, so neither the texts
// nor the remembered weapon change.
void WeaponMeterGroup::Update(int weapon, float value, int ammo, const char* tagName, CPlayer::EAvatarMode mode,
                              EWeaponMeterType type, bool instant)
{
    CHudMeter* meter = mMeter.Get();
    if (!meter)
        return;
    CHudText* name = mName.Get();
    CHudText* ammoText = mAmmo.Get();
    meType = type;
    // The same weapon number under another avatar mode counts as a change too. The tag name is
    // read here alone, so a new tag for an unchanged weapon and mode is not picked up. Snapping
    // the meter keeps it from gliding up or down from the previous weapon's fill.
    if (weapon != miLastWeapon || mode != meLastMode)
    {
        miLastWeapon = weapon;
        meLastMode = mode;
        if (name)
        {
            if (tagName)
                name->SetTextFromStringTable(tagName);
            else
                name->ClearText();
        }
        meter->SetMeterProgress(value);
    }
    // This comes after the change test so that the negative number is remembered, and the next
    // real weapon is then treated as new and gets its name and fill afresh.
    if (weapon < 0)
    {
        meter->SetVisible(false);
        _setHudTextVisibility(ammoText, false);
        _setHudTextVisibility(name, false);
        return;
    }
    _setHudTextVisibility(name, true);
    if (ammo >= 0)
    {
        char text[16];
        // Two is the least number of digits, not the most: 5 becomes "05", 0 becomes "00" and 123
        // stays "123". The buffer holds the longest int.
        std::snprintf(text, sizeof text, "%02d", ammo);
        if (ammoText)
            ammoText->SetTextNumeric(text);
        meter->SetVisible(false);
        _setHudTextVisibility(ammoText, true);
        return;
    }
    meter->SetVisible(true);
    const CQexHudParams* params = CQexHudParams::spInstance;
    const float glide = instant || !params ? 0.0f : params->mfWeaponMeterTimeToProgress;
    meter->SetMeterProgressInTime(value, glide, nullptr);
    // A charge meter at 0.4 takes the second table entry, image 7; at 1.0 it takes the first,
    // image 2, the same as a normal meter, so the change of image marks a full charge.
    const bool unfilledCharge = type == WEAPON_METER_CHARGE && value < 1.0f;
    meter->SetIndex(suaWeaponMeterTypeSpriteIndices[unfilledCharge ? 1 : 0]);
    _setHudTextVisibility(ammoText, false);
}

} // namespace QEXHudGroups
