/*
 * Carries the shared life cycle, behaviour slots, damage, fear, weapon and forced targets of an AI
 * actor. Setters fill a slot and reset the current one to none; the next _setBehavior then calls
 * the slot's script callback and hands the slot's behaviour to the agent. References must balance
 * on this path, because slot and agent each hold their own. Damage turns into fear and a focus
 * candidate before the prop handles it, and the pre-collide update later sends the pending arrival
 * event and decays the fear. The callback table and the forced default are shared by all actors
 * until FlushLevel clears them.
 */
#include "game/ai/CGameOidAI.h"

#include <cstring>

#include "engine/core/system/CallTrace.h"
#include "framework/event/CGameEvent.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/ai/AIManager.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/CParamBlockAI_Base.h"
#include "game/ai/GameAIAgent.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/P_Default.h"
#include "game/ai/P_FocusObject.h"
#include "game/ai/behaviors/B_Base.h"
#include "game/ai/behaviors/B_Debug.h"
#include "game/ai/behaviors/B_Default.h"
#include "game/ai/behaviors/B_Travel.h"
#include "game/ai/behaviors/blocks/CParamBlockBehavior.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/weapons/CWeapon.h"
#include "game/state/CParamBlockWorld.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAI)

EventDefinition CGameOidAI::sReachedDestinationEvent("ReachedDestination", CGameOidAI::s_ClassInfo);
EventDefinition CGameOidAI::sSpecialAnimEvent("SpecialAnimDone", CGameOidAI::s_ClassInfo);

bool CGameOidAI::sbForceDefaultBehavior = false;
// One row per slot, with a byte beyond the 63 characters for the terminator. An empty first
// character means that no callback is set.
char CGameOidAI::sacBehaviorCallbacks[kBehaviorCount][kCallbackNameLength + 1] = {};

CGameOidAI::CGameOidAI() : mpAgent(new GameAIAgent(this))
{
    _addKind(kKindAI);
    // Zero stamps would make a new actor look recently hurt early in a game: at timer 500, 500 - 0
    // is below the 1000 ms window. The subtraction may wrap below zero, which the unsigned
    // differences undo.
    const uint32_t longAgo = CGameTimer::GetMilliseconds() - kLongAgoMs;
    muLastDamageTime = longAgo;
    muFocusTime = longAgo;
    muScaryTime = longAgo;
    // The mech's zones test AI actors by their own rules.
    muStatusB = static_cast<uint8_t>(muStatusB & ~kStatusBHitByMechZones);
    if (!mpAgent)
    {
        Qorv::Log::Error("AI", "no memory for an AI actor's agent: the actor will not think");
        return;
    }
    mpAgent->SetBehavior(GameAIProcess::Behavior::Default());
    mpAgent->SetPerceive(GameAIProcess::Perceive::Default());
}

CGameOidAI::~CGameOidAI()
{
    // Virtual calls made in a destructor do not reach a subclass's override, so a subclass with
    // more weapons must free them in its own destructor.
    _deleteWeapons();
    delete mpAgent; // off the schedule before its processes go
    mpAgent = nullptr;
    // A behaviour shared by several slots is released once for each of them, matching the
    // references taken in SetCombatBehaviors.
    for (int slot = 0; slot < kBehaviorCount; ++slot)
        _releaseSlot(static_cast<EAIBehaviors>(slot));
    delete mpFocusProcess;
    mpFocusProcess = nullptr;
    // The focus object would otherwise notify a destroyed actor when it goes away itself.
    if (mpFocusObject)
        mpFocusObject->RemoveListener(this);
    mpFocusObject = nullptr;
    Qorv::UnregisterAllReceiversForEvent(MakeEventID(sReachedDestinationEvent));
    Qorv::UnregisterAllReceiversForEvent(MakeEventID(sSpecialAnimEvent));
}

void* CGameOidAI::GetAs(const void* classInfo)
{
    // The result is an untyped pointer, so it must point at exactly the class asked for: with
    // several bases, a base's address can differ from the actor's.
    if (classInfo == &s_ClassInfo)
        return this;
    return CGameOidProp::GetAs(classInfo);
}

// ---- life cycle ----

uint32_t CGameOidAI::_onInit()
{
    const uint32_t result = CGameOidProp::_onInit();
    if (result != 0)
        return result;
    // The factories are virtual, and a constructor could not reach a subclass's override, so these
    // slots are filled here. Each slot takes over the reference that its factory returns; a null
    // result leaves it empty.
    _storeSlot(kBehaviorInvestigate, _createInvestigateBehavior());
    _storeSlot(kBehaviorFlee, _createFleeBehavior());
    return 0;
}

void CGameOidAI::_onEnable()
{
    CGameOidProp::_onEnable();
    _enableAgent();
    // An actor disabled in another slot comes back in its default one. If the default is still
    // current, this returns at once and the script callback is not called again.
    _setBehavior(kBehaviorDefault);
    if (mpWeapon)
        mpWeapon->SwitchTo(false);
}

void CGameOidAI::_onDisable()
{
    CGameOidProp::_onDisable();
    _disableAgent();
    if (mpWeapon)
        mpWeapon->SwitchFrom(true);
}

void CGameOidAI::_enableAgent()
{
    Qorv::AgentManager* manager = AIManager::spInstance;
    if (mpAgent && manager && !mpAgent->Enable(manager))
        Qorv::Log::Warning("AI", "%s is not on the AI schedule: it is full", _getAIName());
}

void CGameOidAI::_disableAgent()
{
    if (mpAgent)
        mpAgent->Disable();
}

// ---- slots ----

B_Base* CGameOidAI::GetBehaviorSlot(EAIBehaviors slot) const
{
    return slot >= 0 && slot < kBehaviorCount ? mapBehaviors[slot] : nullptr;
}

void CGameOidAI::_releaseSlot(EAIBehaviors slot)
{
    B_Base* behavior = mapBehaviors[slot];
    // Emptied before the release, so code that runs while the behaviour is being destroyed finds
    // no stale pointer in the slot.
    mapBehaviors[slot] = nullptr;
    if (behavior)
        behavior->Release();
}

void CGameOidAI::_storeSlot(EAIBehaviors slot, B_Base* behavior)
{
    // The old reference goes first. To store the behaviour the slot already holds, the caller must
    // bring a further reference, or the object could die here.
    _releaseSlot(slot);
    mapBehaviors[slot] = behavior;
}

void CGameOidAI::SetDefaultBehavior(CParamBlockBehavior* block)
{
    _storeSlot(kBehaviorDefault, block ? block->MakeBehavior() : nullptr);
    // _setBehavior ignores a slot that is already current, so without this reset the agent would
    // go on running the old default.
    miCurrentBehavior = kBehaviorNone;
}

void CGameOidAI::SetCombatBehaviors(CParamBlockBehavior* combat, CParamBlockBehavior* mechCombat,
                                    CParamBlockBehavior* saucerCombat)
{
    // All three slots are emptied first, because a null block skips its assignment below and must
    // not leave an old behaviour behind.
    _releaseSlot(kBehaviorCombat);
    _releaseSlot(kBehaviorCombatMech);
    _releaseSlot(kBehaviorCombatSaucer);
    // A block named twice makes one behaviour, held once per slot.
    auto share = [](B_Base* behavior) {
        if (behavior)
            behavior->AddReference();
        return behavior;
    };
    if (combat)
        mapBehaviors[kBehaviorCombat] = combat->MakeBehavior();
    // The combat slot must be filled before this comparison uses it. With blocks A, A, A one
    // object ends up with three references; with A, B, B there are two objects, and B's has two
    // references.
    if (mechCombat)
        mapBehaviors[kBehaviorCombatMech] =
            mechCombat == combat ? share(mapBehaviors[kBehaviorCombat]) : mechCombat->MakeBehavior();
    if (saucerCombat)
    {
        if (saucerCombat == combat)
            mapBehaviors[kBehaviorCombatSaucer] = share(mapBehaviors[kBehaviorCombat]);
        else if (saucerCombat == mechCombat)
            mapBehaviors[kBehaviorCombatSaucer] = share(mapBehaviors[kBehaviorCombatMech]);
        else
            mapBehaviors[kBehaviorCombatSaucer] = saucerCombat->MakeBehavior();
    }
    miCurrentBehavior = kBehaviorNone;
}

void CGameOidAI::_gotoSlotBehavior(EAIBehaviors slot, B_Base* behavior)
{
    // Taken before the old one is released, so that passing the behaviour already in the slot is
    // harmless: a count of 1 goes to 2 and back to 1 instead of reaching 0.
    if (behavior)
        behavior->AddReference();
    _storeSlot(slot, behavior);
    miCurrentBehavior = kBehaviorNone;
}

void CGameOidAI::GotoCustomBehavior(B_Base* behavior)
{
    _gotoSlotBehavior(kBehaviorCustom, behavior);
}

void CGameOidAI::GotoCustomBehaviorParams(CParamBlockBehavior* block)
{
    // The new behaviour starts with the creator's reference, the slot adds a second, and the
    // release below leaves only the slot's. A null block empties the slot.
    B_Base* behavior = block ? block->MakeBehavior() : nullptr;
    GotoCustomBehavior(behavior);
    if (behavior)
        behavior->Release(); // the creator's
}

void CGameOidAI::GotoHypnotizedBehavior(B_Base* behavior)
{
    _gotoSlotBehavior(kBehaviorHypnotized, behavior);
}

void CGameOidAI::GotoHypnotizedBehaviorParams(CParamBlockBehavior* block)
{
    B_Base* behavior = block ? block->MakeBehavior() : nullptr;
    GotoHypnotizedBehavior(behavior);
    if (behavior)
        behavior->Release();
}

void CGameOidAI::BehaviorDone(B_Base*)
{
    // Guards the array index, since none is -1. It also makes a second call before the next
    // selection do nothing, so no other slot is emptied by mistake.
    if (miCurrentBehavior == kBehaviorNone)
        return;
    // The agent's reference keeps the finished behaviour alive until the next selection replaces it.
    _releaseSlot(static_cast<EAIBehaviors>(miCurrentBehavior));
    miCurrentBehavior = kBehaviorNone;
}

void CGameOidAI::SetTraveling(const CWaypoint* destination, bool interruptible, bool run,
                              const CNavigationMesh* mesh)
{
    const CNavigationMesh* used = mesh ? mesh : mpWanderMesh;
    if (!used)
        return;
    B_Base* travel = new B_Travel(used, destination, run, interruptible);
    if (!travel)
        return;
    GotoCustomBehavior(travel);
    travel->Release(); // the creator's
}

void CGameOidAI::SetDebugBehavior()
{
    Qorv::CallTrace::Record("CGameOidAI::SetDebugBehavior");
    B_Debug* debug = B_Debug::Instance();
    if (!debug)
    {
        Qorv::Log::Warning("AI", "%s: no debug control outside the game", _getAIName());
        return;
    }
    // The instance is shared and no creator's reference was received, so unlike in SetTraveling
    // nothing is released afterwards.
    GotoCustomBehavior(debug);
    LogDebugControl(*this, true);
}

const char* CGameOidAI::SetBehaviorChangeScriptCallback(EAIBehaviors slot, const char* name)
{
    if (slot < 0 || slot >= kBehaviorCount)
        return "";
    char* stored = sacBehaviorCallbacks[slot];
    // strncpy writes no terminator when the name has 63 characters or more, hence the explicit one
    // in the last byte. A name of 70 characters keeps its first 63.
    std::strncpy(stored, name ? name : "", kCallbackNameLength);
    stored[kCallbackNameLength] = '\0';
    return stored;
}

const char* CGameOidAI::GetBehaviorChangeScriptCallback(EAIBehaviors slot)
{
    return slot >= 0 && slot < kBehaviorCount ? sacBehaviorCallbacks[slot] : "";
}

void CGameOidAI::FlushLevel()
{
    for (char* name : sacBehaviorCallbacks)
        name[0] = '\0';
    sbForceDefaultBehavior = false;
}

void CGameOidAI::_setBehavior(EAIBehaviors slot)
{
    // The slot must lie in 0 to 7: it indexes both arrays below unchecked, so none may not be
    // passed.
    if (slot == miCurrentBehavior)
        return;
    // Called while the old slot is still current. The slot's behaviour is read only afterwards, so
    // a replacement stored during the call is the one that runs.
    if (sacBehaviorCallbacks[slot][0] != '\0')
        _callScript(sacBehaviorCallbacks[slot]);
    miCurrentBehavior = slot;
    if (!mpAgent)
        return;
    B_Base* behavior = mapBehaviors[slot];
    if (!behavior)
    {
        // Only the default slot can be chosen empty: the shared default (which does nothing) runs instead.
        if (!mbEmptyDefaultReported)
        {
            mbEmptyDefaultReported = true;
            Qorv::Log::Debug("AI", "%s has no default behaviour: it stands still", _getAIName());
        }
        mpAgent->SetBehavior(GameAIProcess::Behavior::Default());
        return;
    }
    if (!mpAgent->SetBehavior(*behavior) && mpAgent->IsEnabled())
        Qorv::Log::Warning("AI", "the new behaviour of %s is not on the AI schedule", _getAIName());
}

void CGameOidAI::_callScript(const char* function)
{
    const CScriptCallSeam::SArg args[] = {CScriptCallSeam::SArg::Object(static_cast<CGameObject*>(this))};
    CScriptCallSeam::Call(function, args, 1);
}

// ---- parameters and accessors ----

void CGameOidAI::SetAIParameterBlock(const CParamBlockAI_Base* block)
{
    // The block is kept by pointer and read on later ticks, so it must outlive its use by the
    // actor.
    mpAIParams = block;
    if (block)
        miFaction = block->miFaction;
}

bool CGameOidAI::IsAnimal() const
{
    if (!mpAIParams)
        return false;
    // GetAs gives null for a block that is not a human's, and the cast keeps it null, so other
    // actors are never animals.
    const auto* human = static_cast<const CParamBlockAIHuman*>(
        const_cast<CParamBlockAI_Base*>(mpAIParams)->GetAs(&CParamBlockAIHuman::s_ClassInfo));
    return human && human->mbAnimal;
}

int CGameOidAI::GetAIClass() const
{
    return mpAIParams && mpAIParams->muCountAsEnemy ? 1 : 0;
}

void CGameOidAI::SetWeapon(CWeapon* weapon)
{
    // Without this test, setting the same weapon again would delete it and then store the dangling
    // pointer.
    if (weapon == mpWeapon)
        return;
    _deleteWeapons();
    mpWeapon = weapon;
}

void CGameOidAI::_deleteWeapons()
{
    delete mpWeapon;
    mpWeapon = nullptr;
}

void CGameOidAI::_onAttackingAvatarSet()
{
    if (mpWeapon)
        mpWeapon->SetAttackingAvatar(static_cast<CPlayer::EAvatarMode>(miAttackedAvatarMode));
}

bool CGameOidAI::GetRecentlyDamaged() const
{
    // Hurt at 5000, the actor counts as recently damaged at 5999 but not at 6000. Unsigned
    // subtraction keeps this right across the timer's wrap: from 4294967000 to 200 is 496 ms.
    return CGameTimer::GetMilliseconds() - muLastDamageTime < muRecentlyDamagedTime;
}

void CGameOidAI::Shrink(int shrinker)
{
    CGameOidProp::Shrink(shrinker);
    if (mpWeapon)
        mpWeapon->SwitchFrom(false);
}

// ---- damage ----

void CGameOidAI::_takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                             EInflictorType inflictor)
{
    // Stamped before the amount is tested, so a hit of zero damage also counts as recent damage.
    muLastDamageTime = CGameTimer::GetMilliseconds();
    if (amount > 0.0f)
    {
        const CParamBlockWorld* world = CParamBlockWorld::spInstance;
        // The fear adds to what is there, with the actor's own position as its source. At a factor
        // of 0.5, 20 damage adds 10; without world parameters it adds none.
        _setScaryObject(mPosition, amount * (world ? world->mfPerDamageTakenFear : 0.0f), true, false, false);
        // Inflictors name players; one outside the player list is nobody's.
        const int player = static_cast<int>(inflictor);
        CPlayer* by = player >= 0 && player < CPlayerManager::smiNumPlayers && player < CPlayerManager::kMaxPlayers
                          ? CPlayerManager::smapPlayerList[player]
                          : nullptr;
        CGameOid* avatar = by ? by->GetCurrentAvatar() : nullptr;
        // A player who is not hostile still causes the fear above but does not become a focus
        // candidate.
        if (avatar && IsHostile(avatar))
        {
            Qorv::Vector3 at;
            avatar->GetProvidedPos(at);
            const Qorv::Vector3 d(at.x - mPosition.x, at.y - mPosition.y, at.z - mPosition.z);
            // The distance is passed squared, as SeeObject expects: an offset of (3, 0, 4) gives
            // 25.
            SeeObject(avatar, kInterestHostile, d.x * d.x + d.y * d.y + d.z * d.z, kFocusHostile);
        }
    }
    Qorv::Log::Debug("AI", "%s hurt at %u ms: %g damage by inflictor %d, fear %g", _getAIName(), muLastDamageTime,
                     static_cast<double>(amount), static_cast<int>(inflictor), static_cast<double>(mfFear));
    CGameOidProp::_takeDamage(amount, action, type, hitPos, inflictor);
}

// ---- per tick ----

void CGameOidAI::PreCollideUpdate(float dt)
{
    if (mpWeapon)
        mpWeapon->Update(dt, mpFocusObject);
    CGameOidProp::PreCollideUpdate(dt);
    // Tested after the prop's update, so an arrival flagged during that update is announced in the
    // same tick.
    if (muAIFlags & kAIFlagReachedDestination)
        _sendReachedDestination();
    _updateFear(dt);
}

void CGameOidAI::PostCollideUpdate(float dt)
{
    CGameOidProp::PostCollideUpdate(dt);
    if (mpWeapon)
        mpWeapon->UpdatePosition();
}

void CGameOidAI::_sendReachedDestination()
{
    // Cleared before sending, so an arrival flagged while the event is being handled is kept for
    // the next update.
    _setAIFlag(kAIFlagReachedDestination, false);
    CGameEvent event(this, MakeEventID(sReachedDestinationEvent));
    SendEventToScript(sReachedDestinationEvent, event);
}

void CGameOidAI::_updateFear(float dt)
{
    const float decay = mpAIParams ? mpAIParams->mfFearDecayRate : 0.0f;
    const float max = mpAIParams ? mpAIParams->mfMaxFear : 0.0f;
    // Fear holds while a scary object is flagged and decays otherwise: 10 at a rate of 2 per
    // second becomes 9 after half a second. Without a parameter block the maximum is 0, so the
    // fear is cleared on each update.
    if (!(muAIFlags & kAIFlagScaryObject))
        mfFear -= decay * dt;
    if (mfFear > max)
        mfFear = max;
    if (mfFear < 0.0f)
        mfFear = 0.0f;
}

// ---- states ----

CGameOidProp::EMotionScheme CGameOidAI::_getMotionSchemeForState(int state) const
{
    // Indexed by the prop's state numbers, so the entries must follow their order and be extended
    // with them; a missing entry would silently become zero.
    static const EMotionScheme kPropStates[kStateCount] = {
        kMotionSelfMovingSphere, kMotionSimulated,  kMotionPosedFromOutside, kMotionSimulated,
        kMotionPosedFromOutside, kMotionControlled, kMotionControlled,       kMotionControlled,
    };
    if (state < 0)
        return kMotionNone;
    // kStateMoving equals kStateCount, so it and any higher subclass state fall past the table and
    // move as a sphere.
    return state < kStateCount ? kPropStates[state] : kMotionSelfMovingSphere;
}

void CGameOidAI::_onLeaveState()
{
    // Relies on miState still naming the state being left, while _onEnterState relies on it
    // already naming the new one.
    if (miState == kStateMoving)
        OnMovingLeave();
    else
        CGameOidProp::_onLeaveState();
}

void CGameOidAI::_onEnterState()
{
    if (miState == kStateMoving)
        OnMovingEnter();
    else
        CGameOidProp::_onEnterState();
}

void CGameOidAI::_manageState(float dt)
{
    if (miState == kStateMoving)
        OnMoving(dt);
    else
        CGameOidProp::_manageState(dt);
}

// ---- perception ----

void CGameOidAI::SetOverrideHostile(CGameOid* object, bool fleeFromGorbo)
{
    // Kept alive until the agent has switched, because the agent may still be running it.
    P_FocusObject* previous = mpFocusProcess;
    mpFocusProcess = nullptr;
    // Stays the choice when the object is null or the allocation fails, so the agent is never
    // given a null perception.
    Qorv::AgentPerceive* next = &GameAIProcess::Perceive::Default();
    if (object)
    {
        mpFocusProcess = new P_FocusObject;
        if (!mpFocusProcess)
            Qorv::Log::Error("AI", "no memory for the forced target of %s", _getAIName());
        else
        {
            mpFocusProcess->SetFocusObject(object);
            mpFocusProcess->SetFleeFromGorbo(fleeFromGorbo);
            next = mpFocusProcess;
        }
    }
    if (!mpAgent)
    {
        delete previous;
        return;
    }
    if (!mpAgent->SetPerceive(*next))
        Qorv::Log::Warning("AI", "the new perception of %s is not on the AI schedule", _getAIName());
    // The agent's own pointer decides, not the result above. If the old process is still in place,
    // the new one is dropped and the old target stays in force.
    if (previous && mpAgent->GetPerceive() == previous)
    {
        // Its removal could not be queued, so the schedule still runs it: keep it.
        delete mpFocusProcess;
        mpFocusProcess = previous;
        return;
    }
    // The agent no longer uses it. It may be the process that made this call, which must then
    // return without touching its own members.
    delete previous;
}
