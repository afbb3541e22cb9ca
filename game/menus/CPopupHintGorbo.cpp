/*
 * Decides when six hints about the mech trigger, from which avatar is in hand and the state of the
 * mech. The recharge, entry and charged hints need the alien in hand; the heat beam and eating
 * hints need the active mech. Two of them watch for the battery crossing a line, so they keep the
 * last reading in mfPrevious and change it each time they take a new one.
 */
#include "game/menus/CPopupHintGorbo.h"

#include <cstddef>

#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/menus/PopupHintAvatars.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CPopupHint_GQRecharge, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_GQEnter, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_GQCharged, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_GQHeatBeamFire, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_GQHeatBeamAim, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_GQEatHumans, CPopupHint)
QORV_REGISTER_PROPERTY_LIST(CPopupHint_GQEatHumans)

using PopupHintAvatars::ActiveGorbo;
using PopupHintAvatars::ActiveZeth;
using PopupHintAvatars::Gorbo;

namespace {

// Battery readings run as fractions with 1.0 as full, so this is a quarter.
constexpr float kGorboHintRechargedBattery = 0.25f;

// The mech while the alien is the avatar in hand, else null.
CGameOidGorbo* gorboHintBesideZeth()
{
    return ActiveZeth() ? Gorbo() : nullptr;
}

// A battery reading that crossed the line from below (upward) or from above (downward).
bool gorboHintCrossed(float& previous, float now, float line, bool upward)
{
    // Upward, a reading on the line counts as crossed; downward, it has to fall below it. From
    // 0.30 to 0.25 with a line of 0.25 is no downward crossing, but the next reading of 0.24 is.
    // Since the reading is then stored, a crossing is reported once.
    const bool crossed = upward ? previous < line && now >= line : previous >= line && now < line;
    previous = now;
    return crossed;
}

} // namespace

bool CPopupHint_GQRecharge::TriggerHint(float)
{
    const CGameOidGorbo* gorbo = gorboHintBesideZeth();
    return gorbo && gorbo->GetBatteryAsPercent() == 0.0f;
}

bool CPopupHint_GQRecharge::OnHintUpdate(float)
{
    const CGameOidGorbo* gorbo = gorboHintBesideZeth();
    // False as well when the alien is no longer in hand, so getting into the mech does not meet
    // the hint.
    return gorbo && gorbo->GetBatteryAsPercent() >= kGorboHintRechargedBattery;
}

bool CPopupHint_GQEnter::TriggerHint(float)
{
    const CGameOidZeth* zeth = ActiveZeth();
    // The mech is looked up only when the alien was found, so a mech here means zeth can be read
    // below.
    const CGameOidGorbo* gorbo = zeth ? Gorbo() : nullptr;
    return gorbo && gorbo->IsEntryAllowed() && zeth->GetFlagsB().mbInMechActionZone;
}

bool CPopupHint_GQCharged::TriggerHint(float)
{
    const CGameOidGorbo* gorbo = gorboHintBesideZeth();
    if (!gorbo)
        return false;
    // The early return leaves mfPrevious alone, so a charge made while the alien was not in hand
    // still counts: 0.6 before and 1.0 afterwards triggers. mfPrevious starts at 1.0, so a battery
    // found full at the first reading does not.
    return gorboHintCrossed(mfPrevious, gorbo->GetBatteryAsPercent(), 1.0f, true);
}

bool CPopupHint_GQHeatBeamFire::TriggerHint(float)
{
    const CGameOidGorbo* gorbo = ActiveGorbo();
    return gorbo && gorbo->GetGorboAttackMode() == CGameOidGorbo::kAttackHeatBeam;
}

bool CPopupHint_GQHeatBeamAim::TriggerHint(float)
{
    const CGameOidGorbo* gorbo = ActiveGorbo();
    if (!gorbo || gorbo->GetGorboAttackMode() != CGameOidGorbo::kAttackHeatBeam)
        return false;
    const CWeaponHeatBeamEyes* beam = gorbo->GetHeatBeam();
    // Asks for the same mode as CPopupHint_GQHeatBeamFire and a held trigger besides, so that
    // hint's condition holds whenever this one's does.
    return beam && beam->IsTriggerHeld();
}

uint32_t CPopupHint_GQEatHumans::_onPostStuff()
{
    const uint32_t result = CPopupHint::_onPostStuff();
    if (result != 0)
        return result;
    // Turns 25 percent into 0.25, the scale of the battery reading. It must run once per load, as
    // a second pass would make it 0.0025.
    mfHealthThreshold *= 0.01f;
    return 0;
}

bool CPopupHint_GQEatHumans::TriggerHint(float)
{
    const CGameOidGorbo* gorbo = ActiveGorbo();
    if (!gorbo)
        return false;
    // With mfPrevious starting at 1.0, a first reading already below the threshold triggers at
    // once, such as 0.2 against 0.25. The default threshold of 0 is not crossed by a battery that
    // stops at 0.
    return gorboHintCrossed(mfPrevious, gorbo->GetBatteryAsPercent(), mfHealthThreshold, false);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CPopupHint_GQEatHumans::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Trigger: Health Percent Threshold",
                                 static_cast<unsigned int>(offsetof(CPopupHint_GQEatHumans, mfHealthThreshold)));
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CPopupHint_GQEatHumans", "a property type is not registered or a name repeats; not all "
                                                     "properties are read");
}
#pragma GCC diagnostic pop
