/*
 * Answers, whenever a saucer hint is polled, whether it should appear or whether its goal is met.
 * Goals that measure change take a baseline in OnHintStarted and compare the live saucer with it
 * in OnHintUpdate, while self-showing hints answer through TriggerHint. The saucer is looked up
 * again on each call instead of being kept, so a missing saucer is an ordinary case that reads as
 * "not yet". Tunable figures enter through the property lists at the bottom.
 */
#include "game/menus/CPopupHintUfo.h"

#include <cmath>
#include <cstddef>

#include "engine/core/math/Vector3.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/actors/CGameOid.h"
#include "game/menus/PopupHintAvatars.h"
#include "game/props/CGameOidProp.h"
#include "game/state/CMissionManager.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/ufo/CWeaponAbductionRay.h"
#include "game/vehicles/ufo/CWeaponUfo.h"
#include "platform/Log.h"

// A class that defines InitPropertyList needs a property-list row here besides its placeable row.
QORV_REGISTER_PLACEABLE(CPopupHint_SaucerDisguise, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_SaucerAbductActivate, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_SaucerElevation, CPopupHint)
QORV_REGISTER_PROPERTY_LIST(CPopupHint_SaucerElevation)
QORV_REGISTER_PLACEABLE(CPopupHint_SaucerDeathRay, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_SaucerAbductTooHigh, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_SaucerAbductObject, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_SaucerHarvestHuman, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_SaucerDrain, CPopupHint)
QORV_REGISTER_PROPERTY_LIST(CPopupHint_SaucerDrain)
QORV_REGISTER_PLACEABLE(CPopupHint_LandingPadHint, CPopupHint)
QORV_REGISTER_PROPERTY_LIST(CPopupHint_LandingPadHint)

using PopupHintAvatars::AbductionRay;
using PopupHintAvatars::IsInAbductionMode;
using PopupHintAvatars::Ufo;

namespace {

float ufoHintHeight(const CGameOidUfo& ufo)
{
    // Only y is used, so level flight adds nothing to the climb.
    Qorv::Vector3 position;
    ufo.GetProvidedPos(position);
    return position.y;
}

// The saucer's abduction ray while the saucer is in abduction mode, else null.
CWeaponAbductionRay* ufoHintRayInMode()
{
    const CGameOidUfo* ufo = Ufo();
    // The null test has to come first, because both helpers take the saucer by reference.
    return ufo && IsInAbductionMode(*ufo) ? AbductionRay(*ufo) : nullptr;
}

// Accepts null, so a ray lookup can be passed straight in.
bool ufoHintCarrying(const CWeaponAbductionRay* ray)
{
    return ray && ray->GetMode() == CWeaponAbductionRay::kModeCarrying;
}

// The offset must belong to a float member of the owner, since the row is added with the float
// type id. A failed add is only logged; the caller gets no result.
void ufoHintAddFloat(Qorv::PropertyList& list, const char* label, std::size_t offset, const char* owner)
{
    list.AddNewProperty(Qorv::FloatProperty::kTypeId, label, static_cast<unsigned int>(offset));
    if (!list.AllAdded())
        Qorv::Log::Warning(owner, "a property type is not registered or a name repeats; not all properties are read");
}

} // namespace

// ---- goals ----

bool CPopupHint_SaucerDisguise::OnHintUpdate(float)
{
    const CGameOidUfo* ufo = Ufo();
    return ufo && ufo->IsCloaked();
}

bool CPopupHint_SaucerAbductActivate::OnHintUpdate(float)
{
    const CGameOidUfo* ufo = Ufo();
    return ufo && IsInAbductionMode(*ufo);
}

void CPopupHint_SaucerElevation::OnHintStarted()
{
    // The hint object can be started again, so the total from an earlier showing is cleared.
    mfClimb = 0.0f;
    if (const CGameOidUfo* ufo = Ufo())
        mfLastHeight = ufoHintHeight(*ufo);
}

bool CPopupHint_SaucerElevation::OnHintUpdate(float)
{
    const CGameOidUfo* ufo = Ufo();
    if (!ufo)
        return false;
    const float height = ufoHintHeight(*ufo);
    // Adds the size of each change, so up and down do not cancel: rising 5 and then sinking 3
    // gives 8, not 2.
    mfClimb += std::fabs(height - mfLastHeight);
    // Moves the baseline on each update; otherwise the same climb would be added again on the next
    // one.
    mfLastHeight = height;
    return mfClimb >= mfDistanceToMove;
}

void CPopupHint_SaucerDeathRay::OnHintStarted()
{
    const CGameOidUfo* ufo = Ufo();
    CWeapon* ray = ufo ? ufo->GetWeaponUfoByType(CGameOidUfo::kWeaponDeathRay) : nullptr;
    // With no saucer or no death ray the baseline is 0, and then only a charge below 0 could count
    // as a drop.
    mfStartCharge = ray ? ray->GetChargePercentage() : 0.0f;
}

bool CPopupHint_SaucerDeathRay::OnHintUpdate(float)
{
    const CGameOidUfo* ufo = Ufo();
    CWeapon* ray = ufo ? ufo->GetWeaponUfoByType(CGameOidUfo::kWeaponDeathRay) : nullptr;
    // The comparison is strict, so an unchanged charge does not meet the goal: from a start of
    // 0.8, a reading of 0.8 fails and 0.7 passes.
    return ray && ray->GetChargePercentage() < mfStartCharge;
}

// ---- triggers ----

bool CPopupHint_SaucerAbductTooHigh::TriggerHint(float)
{
    CWeaponAbductionRay* ray = ufoHintRayInMode();
    return ray && ray->HasAbductionTargetOutOfRange();
}

bool CPopupHint_SaucerAbductObject::TriggerHint(float)
{
    // Trigger and goal both go through ufoHintRayInMode, so leaving abduction mode makes both
    // false even if the ray still has a target.
    const CWeaponAbductionRay* ray = ufoHintRayInMode();
    return ray && ray->HasAbductionTargetInRange();
}

bool CPopupHint_SaucerAbductObject::OnHintUpdate(float)
{
    return ufoHintCarrying(ufoHintRayInMode());
}

bool CPopupHint_SaucerHarvestHuman::TriggerHint(float)
{
    const CWeaponAbductionRay* ray = ufoHintRayInMode();
    // Null when the ray is missing, out of mode or empty-handed; the type test below runs only on
    // a real object.
    const CGameOidProp* carried = ray ? ray->GetCarriedObject() : nullptr;
    return carried && carried->GetGameOidType() == CGameOid::kTagAIHuman;
}

uint32_t CPopupHint_SaucerDrain::_onPostStuff()
{
    const uint32_t result = CPopupHint::_onPostStuff();
    if (result != 0)
        return result;
    // Turns percent into the fraction that TriggerHint computes, 25 becoming 0.25. It must run
    // once per loaded value, as a second pass would give 0.0025.
    mfHealthThreshold *= 0.01f;
    return 0;
}

bool CPopupHint_SaucerDrain::TriggerHint(float)
{
    const CGameOidUfo* ufo = PopupHintAvatars::ActiveUfo();
    if (!ufo)
        return false;
    const float maxHealth = ufo->GetMaxHealth();
    // A maximum of zero or less counts as no health, which avoids dividing by zero.
    const float fraction = maxHealth > 0.0f ? ufo->GetHealth() / maxHealth : 0.0f;
    // True only on the poll where health passes downward through the threshold. With 0.25, going
    // from 0.30 to 0.20 fires; staying at 0.20 does not, and health must return to 0.25 or more
    // before it can fire again. Since mfPrevious starts at 1, a first reading already below the
    // threshold fires too.
    const bool crossed = mfPrevious >= mfHealthThreshold && fraction < mfHealthThreshold;
    mfPrevious = fraction;
    return crossed;
}

// ---- idle saucer ----

bool CPopupHint_LandingPadHint::TriggerHint(float dt)
{
    // During a mission, or without an active saucer, the idle time is frozen, not cleared.
    if (CMissionManager::IsInAMission())
        return false;
    const CGameOidUfo* ufo = PopupHintAvatars::ActiveUfo();
    if (!ufo)
        return false;
    // Time is added before the activity checks, so a reset below leaves exactly 0 for this poll.
    mfIdleTime += dt;
    if (IsInAbductionMode(*ufo))
    {
        // In abduction mode only carrying counts as activity; the weapon is not read and its kept
        // reading stays as it was.
        if (ufoHintCarrying(AbductionRay(*ufo)))
            mfIdleTime = 0.0f;
    }
    else
        _readWeapon();
    const bool cloaked = ufo->IsCloaked();
    // Only the change to cloaked restarts the wait. A saucer that simply stays cloaked goes on
    // gathering idle time.
    if (!mbWasCloaked && cloaked)
    {
        mbWasCloaked = true;
        mfIdleTime = 0.0f;
    }
    else if (mbWasCloaked && !cloaked)
        mbWasCloaked = false;
    return mfIdleTime >= mfTimeBeforeDisplay;
}

void CPopupHint_LandingPadHint::_readWeapon()
{
    const CGameOidUfo* ufo = Ufo();
    CWeaponUfo* weapon = ufo ? ufo->GetCurrentWeapon() : nullptr;
    if (!weapon)
        return;
    // A reading is compared only with one of its own kind: a count is never read as a charge.
    if (weapon->IsAmmoUsingWeapon())
    {
        const uint32_t count = weapon->GetAmmoCount();
        // Only a fall counts as a shot: 10 to 9 restarts the wait, while 9 to 12 is just stored.
        if (meKept == kKeptAmmo && muKeptAmmo > count)
            mfIdleTime = 0.0f;
        muKeptAmmo = count;
        meKept = kKeptAmmo;
        return;
    }
    const float charge = weapon->GetChargePercentage();
    if (meKept == kKeptCharge && mfKeptCharge > charge)
        mfIdleTime = 0.0f;
    mfKeptCharge = charge;
    // The kind is stored with the value, so the first reading after a change between ammo and
    // charge only sets a new baseline.
    meKept = kKeptCharge;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CPopupHint_SaucerElevation::InitPropertyList()
{
    ufoHintAddFloat(sPropertyList, "Completion: Distance To Move",
                    offsetof(CPopupHint_SaucerElevation, mfDistanceToMove), "CPopupHint_SaucerElevation");
}

void CPopupHint_SaucerDrain::InitPropertyList()
{
    ufoHintAddFloat(sPropertyList, "Trigger: Health Percent Threshold",
                    offsetof(CPopupHint_SaucerDrain, mfHealthThreshold), "CPopupHint_SaucerDrain");
}

void CPopupHint_LandingPadHint::InitPropertyList()
{
    ufoHintAddFloat(sPropertyList, "Trigger: Time Before Display",
                    offsetof(CPopupHint_LandingPadHint, mfTimeBeforeDisplay), "CPopupHint_LandingPadHint");
}
#pragma GCC diagnostic pop
