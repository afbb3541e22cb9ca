// The AI actor's choice of behaviour, and the focus and scary objects and the
// hostility it is made from.
#include "game/ai/CGameOidAI.h"

#include <cfloat>

#include "framework/hooks/CGameTimer.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/ai/behaviors/B_Base.h"
#include "game/state/CPlayer.h"
#include "platform/Log.h"

namespace {

constexpr int kFactionPlayers = 3;

float distanceSquared(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    const float x = a.x - b.x;
    const float y = a.y - b.y;
    const float z = a.z - b.z;
    return x * x + y * y + z * z;
}

} // namespace

void CGameOidAI::UpdateAIState()
{
    const uint32_t now = CGameTimer::GetMilliseconds();
    if ((muAIFlags & kAIFlagScaryObject) && now - muScaryTime >= muScaryDuration)
        muAIFlags =
            static_cast<uint8_t>(muAIFlags & ~(kAIFlagScaryObject | kAIFlagForcedFlee | kAIFlagFleeWhenForcedDefault));

    B_Base* const flee = mapBehaviors[kBehaviorFlee];
    EAIBehaviors choice = kBehaviorDefault;
    const float threshold = mpAIParams ? mpAIParams->mfFearFleeThreshold : 0.0f;
    if (flee && mfFear >= threshold)
        choice = kBehaviorFlee;
    const uint8_t forced = kAIFlagScaryObject | kAIFlagForcedFlee;
    if (flee && (muAIFlags & forced) == forced)
        choice = kBehaviorFlee;
    else if (mpFocusObject && meFocusType == kInterestHostile)
    {
        // No fall-back between the target kinds: an empty slot keeps the choice.
        EAIBehaviors combat = kBehaviorCombat;
        if (mpFocusObject->GetGameOidType() == kTagGorbo)
            combat = kBehaviorCombatMech;
        else if (mpFocusObject->GetGameOidType() == kTagUfo)
            combat = kBehaviorCombatSaucer;
        if (mapBehaviors[combat])
            choice = combat;
    }
    if (mpFocusObject && choice == kBehaviorDefault && mapBehaviors[kBehaviorInvestigate])
        choice = kBehaviorInvestigate;
    if (mapBehaviors[kBehaviorDefault] && !mapBehaviors[kBehaviorDefault]->CanSwitchFromAsDefault())
        choice = kBehaviorDefault;
    if (B_Base* custom = mapBehaviors[kBehaviorCustom])
    {
        if (choice == kBehaviorDefault)
            choice = kBehaviorCustom;
        else if (choice == kBehaviorInvestigate && !custom->CanSwitchFromForInvestigate())
            choice = kBehaviorCustom;
        else if (!custom->CanSwitchFrom())
            choice = kBehaviorCustom;
        else if (custom->FinishedUponSwitchingFrom())
            _releaseSlot(kBehaviorCustom);
    }
    if (mapBehaviors[kBehaviorHypnotized])
        choice = kBehaviorHypnotized;
    if (sbForceDefaultBehavior)
        choice = flee && (muAIFlags & kAIFlagFleeWhenForcedDefault) ? kBehaviorFlee : kBehaviorDefault;
    if (flee && IsShrunk())
        choice = kBehaviorFlee;
    _setBehavior(choice);
}

// ---- focus ----

void CGameOidAI::_setFocusObject(CGameOid* object, float distSquared, EInterestingObjectType type,
                                 EFocusObjectPriority priority)
{
    if (object && miCurrentBehavior == kBehaviorHypnotized)
        return;
    if (object == mpFocusObject && priority < meFocusPriority)
    {
        priority = meFocusPriority;
        type = meFocusType;
    }
    if (priority != kFocusNone && priority != kFocusForced && object != mpFocusObject)
    {
        if (priority < meFocusPriority)
            return;
        if (priority == meFocusPriority && distSquared > CalculateMostInterestingObjectDistSquared())
            return;
    }
    const bool changed = object && (object != mpFocusObject || type != meFocusType || priority != meFocusPriority);
    if (object != mpFocusObject)
    {
        if (mpFocusObject)
            mpFocusObject->RemoveListener(this);
        mpFocusObject = object;
        if (object && !object->AddListener(this))
        {
            // Unheard, it could die unnoticed: no focus rather than a stale one.
            Qorv::Log::Warning("AI", "%s cannot watch %s: no listener room", _getAIName(), object->GetName());
            mpFocusObject = nullptr;
            object = nullptr;
            priority = kFocusNone;
            type = kInterestNone;
        }
    }
    meFocusPriority = priority;
    meFocusType = type;
    muFocusTime = CGameTimer::GetMilliseconds();
    if (!object)
        return;
    if (changed)
        Qorv::Log::Debug("AI", "%s attends to %s: type %d, priority %d, at %u ms", _getAIName(), object->GetName(),
                         static_cast<int>(type), static_cast<int>(priority), muFocusTime);
    const uint32_t tag = object->GetGameOidType();
    if (tag == kTagUfo)
        miAttackedAvatarMode = CPlayer::kAvatarModeUfo;
    else if (tag == kTagGorbo || tag == kTagBuilding)
        miAttackedAvatarMode = CPlayer::kAvatarModeGorbo;
    else
        miAttackedAvatarMode = CPlayer::kAvatarModeZeth;
    _onAttackingAvatarSet();
}

void CGameOidAI::ForgetAboutFocusObject()
{
    _setFocusObject(nullptr, 0.0f, kInterestNone, kFocusNone);
}

void CGameOidAI::OnGameObjectDestroyed(CGameObject* object)
{
    if (object != static_cast<CGameObject*>(mpFocusObject))
        return;
    // The destroyed object's listener list goes with it.
    mpFocusObject = nullptr;
    meFocusType = kInterestNone;
    meFocusPriority = kFocusNone;
}

float CGameOidAI::CalculateMostInterestingObjectDistSquared() const
{
    if (!mpFocusObject)
        return FLT_MAX;
    Qorv::Vector3 at;
    mpFocusObject->GetProvidedPos(at);
    return distanceSquared(mPosition, at);
}

bool CGameOidAI::GetScaryObjectPosition(Qorv::Vector3& out) const
{
    if (mpFocusObject && (meFocusType == kInterestHostile || meFocusType == kInterestDeadBody))
    {
        mpFocusObject->GetProvidedPos(out);
        return true;
    }
    if (muAIFlags & kAIFlagScaryObject)
    {
        out = mScaryPosition;
        return true;
    }
    return false;
}

bool CGameOidAI::IsHostile(const CGameOid* object) const
{
    if (!object)
        return false;
    if (object == mpFocusObject && meFocusType == kInterestHostile && !IsZombie() && object->GetHealth() > 0.0f)
        return true;
    const int theirs = object->GetFaction();
    return theirs != miFaction &&
           (theirs == kFactionPlayers || miFaction == kFactionPlayers || (theirs != 0 && miFaction != 0));
}

// ---- fear ----

void CGameOidAI::_setScaryObject(const Qorv::Vector3& position, float amount, bool additive, bool forceFlee,
                                 bool fleeWhenForcedDefault)
{
    const bool scarySet = (muAIFlags & kAIFlagScaryObject) != 0;
    bool becomes = false;
    if (additive)
    {
        mfFear += amount;
        becomes = !scarySet;
    }
    else if (!scarySet)
    {
        mfFear += amount;
        becomes = true;
    }
    else if (amount > mfScaryAmount)
    {
        mfFear += amount - mfScaryAmount;
        becomes = true;
    }
    if (!becomes && !forceFlee)
        return;
    mScaryPosition = position;
    _setAIFlag(kAIFlagScaryObject, true);
    _setAIFlag(kAIFlagForcedFlee, forceFlee);
    muScaryTime = CGameTimer::GetMilliseconds();
    mfScaryAmount = amount;
    _setAIFlag(kAIFlagFleeWhenForcedDefault, fleeWhenForcedDefault);
}
