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

constexpr float kGroupsDegreesPerRadian = 57.29578f;
constexpr float kMeterGlideSeconds = 0.25f;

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
    mpIndicator = groupsFind<CHudMultiSwitch>(player, indicatorName, count);
    mpBackground = groupsFind<CHudSprite>(player, backgroundName, count);
}

void IndicatorGroup::SetVisible(bool visible)
{
    groupsShow(mpBackground, visible);
    groupsShow(mpIndicator, visible);
}

void IndicatorGroup::Enable(bool on)
{
    groupsEnable(mpBackground, on);
    groupsEnable(mpIndicator, on);
}

void IndicatorGroup::Update(int state)
{
    if (mpIndicator)
        mpIndicator->SetState(static_cast<unsigned>(state));
}

// ---- meter ----

void MeterGroup::Init(int player, const char* meterName, const char* backgroundName, const char* secondName,
                      const char* iconName, SLookupCount* count)
{
    mpMeter = groupsFind<CHudMeter>(player, meterName, count);
    mpBackground = groupsFind<CHudSprite>(player, backgroundName, count);
    mpSecond = groupsFind<CHudSprite>(player, secondName, count);
    mpIcon = groupsFind<CHudMultiSwitch>(player, iconName, count);
}

void MeterGroup::SetVisible(bool visible)
{
    groupsShow(mpBackground, visible);
    groupsShow(mpSecond, visible);
    groupsShow(mpMeter, visible);
    groupsShow(mpIcon, visible);
}

void MeterGroup::Enable(bool on)
{
    groupsEnable(mpBackground, on);
    groupsEnable(mpSecond, on);
    groupsEnable(mpMeter, on);
    groupsEnable(mpIcon, on);
}

void MeterGroup::Update(float fraction)
{
    if (mpMeter)
        mpMeter->SetMeterProgressInTime(fraction, kMeterGlideSeconds, nullptr);
}

void MeterGroup::SetProgress(float fraction)
{
    if (mpMeter)
        mpMeter->SetMeterProgress(fraction);
}

void MeterGroup::SetBottomOffsetFraction(float fraction)
{
    if (mpMeter)
        mpMeter->SetBottomOffsetFraction(fraction);
}

void MeterGroup::SetFlashingFraction(float fraction)
{
    if (mpMeter)
        mpMeter->SetFlashingFraction(fraction);
}

// ---- mission texts ----

void MissionTextGroup::Init(SLookupCount* count)
{
    mpText = groupsFind<CHudText>(0, "HudTxt_MissionText", count);
    mpCounter = groupsFind<CHudText>(0, "HudTxt_MissionCounter", count);
}

void MissionTextGroup::SetCounter(const char* text)
{
    if (mpCounter)
        mpCounter->SetTextNumeric(text);
}

void MissionTextGroup::ClearCounter()
{
    if (mpCounter)
        mpCounter->ClearText();
}

// ---- reticule ----

void CReticuleGroup::Init(int player, int pointerPlayer, SLookupCount* count)
{
    static const char* const kReticuleNames[kNumModes] = {"HudSprite_TargetingRet", "HudSprite_BrainRet",
                                                          "HudSprite_OffScreenRet"};
    static const char* const kBackgroundNames[kNumModes] = {"HudSprite_TargetingRetBack", "HudSprite_BrainRetBack",
                                                            "HudSprite_OffScreenRetBack"};
    mpElement = groupsFind<CHudElement>(player, "HudEle_Ret", count);
    for (int mode = 0; mode < kNumModes; ++mode)
        mapReticules[mode] = groupsFind<CHudSprite>(player, kReticuleNames[mode], count);
    for (int mode = 0; mode < kNumModes; ++mode)
        mapBackgrounds[mode] = groupsFind<CHudSprite>(player, kBackgroundNames[mode], count);
    mpHealthMeter = groupsFind<CHudTargetMeter>(player, "HudTargMet_Health", count);
    mpBrainMeter = groupsFind<CHudTargetMeter>(player, "HudTargMet_BrainHealth", count);
    miPointerPlayer = pointerPlayer;
    mfHomeX = mpElement ? mpElement->GetX() : 0.0f;
    mfHomeY = mpElement ? mpElement->GetY() : 0.0f;
}

void CReticuleGroup::_show(CHudSprite* sprite, bool visible)
{
    groupsShow(sprite, visible);
}

void CReticuleGroup::Enable(bool on)
{
    if (on == mbEnabled)
        return;
    if (on)
    {
        _show(mapReticules[meMode], true);
        _show(mapBackgrounds[meMode], true);
    }
    else
    {
        for (int mode = 0; mode < kNumModes; ++mode)
            _show(mapReticules[mode], false);
        for (int mode = 0; mode < kNumModes; ++mode)
            _show(mapBackgrounds[mode], false);
        _show(mpHealthMeter, false);
        _show(mpBrainMeter, false);
    }
    mbEnabled = on;
}

void CReticuleGroup::_setReticuleMode(EReticuleMode mode)
{
    if (mode == meMode || mode < 0 || mode >= kNumModes)
        return;
    if (mbEnabled)
    {
        _show(mapReticules[meMode], false);
        _show(mapBackgrounds[meMode], false);
        if (meMode == RETICULE_NORMAL)
        {
            _show(mpHealthMeter, false);
            _show(mpBrainMeter, false);
        }
    }
    meMode = mode;
    if (mbEnabled)
        _show(mapReticules[meMode], true);
}

void CReticuleGroup::Update(float dt, bool shown, EReticuleMode mode, float healthFraction, float brainFraction)
{
    _setReticuleMode(mode);
    if (!mbEnabled)
        return;
    _show(mapReticules[meMode], shown);
    CHudSprite* background = mapBackgrounds[meMode];
    switch (meMode)
    {
        case RETICULE_NORMAL:
        {
            const bool health = shown && healthFraction >= 0.0f;
            const bool brain = shown && brainFraction >= 0.0f;
            if (mpHealthMeter)
            {
                if (health)
                    mpHealthMeter->SetMeterPercent(healthFraction);
                mpHealthMeter->SetVisible(health);
            }
            if (mpBrainMeter)
            {
                if (brain)
                    mpBrainMeter->SetMeterPercent(brainFraction);
                mpBrainMeter->SetVisible(brain);
            }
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
    _placeElement();
}

void CReticuleGroup::_placeElement()
{
    int x = static_cast<int>(mfHomeX);
    int y = static_cast<int>(mfHomeY);
    ProtoControls::GetPointerValue(miPointerPlayer, &x, &y);
    x = x < 0 ? 0 : (x > miWidth - 1 ? miWidth - 1 : x);
    y = y < 0 ? 0 : (y > miHeight - 1 ? miHeight - 1 : y);
    if (mpElement)
        mpElement->SetPosition(static_cast<float>(x), static_cast<float>(y));
    CHudSprite* arrow = mapReticules[RETICULE_OFF_SCREEN];
    if (meMode != RETICULE_OFF_SCREEN || !arrow)
        return;
    const int cx = miWidth / 2;
    const int cy = miHeight / 2;
    const float angle = std::atan2(static_cast<float>(cy - y), static_cast<float>(cx - x));
    arrow->SetRotationAngle(angle * kGroupsDegreesPerRadian);
    arrow->SetPosition(kOffScreenArrowDistance * std::cos(angle), kOffScreenArrowDistance * std::sin(angle));
}

void CReticuleGroup::_updateBackgroundRotation(float dt)
{
    CHudSprite* background = mapBackgrounds[meMode];
    const CQexHudParams* params = CQexHudParams::spInstance;
    if (!background || !params)
        return;
    const float speed =
        meMode == RETICULE_NORMAL ? params->mfTargetRetBackgrndRotSpd : params->mfBrainBattleRetBackgrndRotSpd;
    mfBackgroundRotation += dt * speed;
    background->SetRotationAngle(mfBackgroundRotation * kGroupsDegreesPerRadian);
}

// ---- psychokinesis menu ----

void PKMenuGroup::Init(int player, SLookupCount* count)
{
    static const char* const kSwitchNames[kNumSides] = {"HudSwch_PKMenu_Left", "HudSwch_PKMenu_Top",
                                                        "HudSwch_PKMenu_Right", "HudSwch_PKMenu_Bottom"};
    static const char* const kTextNames[kNumSides] = {"HudTxt_PKMenu_Left", "HudTxt_PKMenu_Top",
                                                      "HudTxt_PKMenu_Right", "HudTxt_PKMenu_Bottom"};
    mpBackground = groupsFind<CHudSprite>(player, "HudSprite_PKMenu_Background", count);
    for (int side = 0; side < kNumSides; ++side)
        mapSwitches[side] = groupsFind<CHudSwitch>(player, kSwitchNames[side], count);
    for (int side = 0; side < kNumSides; ++side)
        mapTexts[side] = groupsFind<CHudText>(player, kTextNames[side], count);
    for (CHudSwitch* sw : mapSwitches)
        if (sw)
        {
            sw->SetFlashParams(-1.0f, 0.6f, 0.0f, 0.5f);
            sw->SetFlashColors(Qorv::Color(255, 255, 255, 255), Qorv::Color(255, 255, 255, 0));
        }
    SetVisible(false);
}

void PKMenuGroup::SetVisible(bool visible)
{
    groupsShow(mpBackground, visible);
    for (CHudSwitch* sw : mapSwitches)
        groupsShow(sw, visible);
    if (visible)
        return;
    const auto clear = [this](ESide side) {
        if (mapTexts[side])
            mapTexts[side]->ClearText();
    };
    const auto stop = [this](ESide side) {
        if (mapSwitches[side])
            mapSwitches[side]->StopFlashing();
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
    mpMeter = groupsFind<CHudMeter>(player, "HudMeter_Weapon", count);
    mpName = groupsFind<CHudText>(player, "HudTxt_Weapon", count);
    mpAmmo = groupsFind<CHudText>(player, "HudTxt_WeaponAmmo", count);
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

void WeaponMeterGroup::Update(int weapon, float value, int ammo, const char* tagName, CPlayer::EAvatarMode mode,
                              EWeaponMeterType type, bool instant)
{
    if (!mpMeter)
        return;
    meType = type;
    if (weapon != miLastWeapon || mode != meLastMode)
    {
        miLastWeapon = weapon;
        meLastMode = mode;
        if (mpName)
        {
            if (tagName)
                mpName->SetTextFromStringTable(tagName);
            else
                mpName->ClearText();
        }
        mpMeter->SetMeterProgress(value);
    }
    if (weapon < 0)
    {
        mpMeter->SetVisible(false);
        _setHudTextVisibility(mpAmmo, false);
        _setHudTextVisibility(mpName, false);
        return;
    }
    _setHudTextVisibility(mpName, true);
    if (ammo >= 0)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%02d", ammo);
        if (mpAmmo)
            mpAmmo->SetTextNumeric(text);
        mpMeter->SetVisible(false);
        _setHudTextVisibility(mpAmmo, true);
        return;
    }
    mpMeter->SetVisible(true);
    const CQexHudParams* params = CQexHudParams::spInstance;
    const float glide = instant || !params ? 0.0f : params->mfWeaponMeterTimeToProgress;
    mpMeter->SetMeterProgressInTime(value, glide, nullptr);
    const bool unfilledCharge = type == WEAPON_METER_CHARGE && value < 1.0f;
    mpMeter->SetIndex(suaWeaponMeterTypeSpriteIndices[unfilledCharge ? 1 : 0]);
    _setHudTextVisibility(mpAmmo, false);
}

} // namespace QEXHudGroups
