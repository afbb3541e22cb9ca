/*
 * Decides what the boss mech does in battle: which attack to start, how to keep its distance, and
 * when to change area, stomp a landing pad or taunt. Step looks at the mech's physical state and
 * any script request, moves the state machine to match, and lets that state's handler make
 * requests of the mech. Begin must first give the mech its distance windows. Trigger zone and
 * player events come in between steps and change the current area, which the episodes share. The
 * mech and area are kept as handles and looked up again at each use.
 */
#include "game/bosses/behaviors/B_MechAttack.h"

#include "engine/core/math/Random.h"
#include "framework/event/CGameEvent.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/state/GameRandom.h"
#include "framework/state/GameState.h"
#include "game/ai/AIAiming.h"
#include "game/ai/CGameOidAI.h"
#include "game/ai/GameAIProcess.h"
#include "game/ai/navigation/CNavigationMesh.h"
#include "game/ai/navigation/CPathfinder.h"
#include "game/bosses/CGameOidHumanoidBoss.h"
#include "game/bosses/CMechBattleArea.h"
#include "game/bosses/behaviors/CParamBlockBehavior_MechAttack.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/world/CLandingPad.h"
#include "platform/Log.h"

// Shared by all instances. The first suDeferredReleases entries each carry one extra reference,
// taken in _emptyCustomSlotDeferred and given up in ReleaseDeferred.
B_Base* B_MechAttack::sapDeferredReleases[kDeferredReleases] = {};
unsigned int B_MechAttack::suDeferredReleases = 0;

namespace B_MechAttackDetail {

constexpr uint32_t kHalfTimerRange = 0x80000000u;

B_MechAttack* self(void* data)
{
    return static_cast<B_MechAttack*>(data);
}

// A null object gives the origin, so callers that need a real position must check the pointer
// first.
Qorv::Vector3 positionOf(const CLocatable* object)
{
    Qorv::Vector3 at(0.0f, 0.0f, 0.0f);
    if (object)
        object->GetProvidedPos(at);
    return at;
}

// The caller owns the new action. The default branch covers the eye beam, so a newly added attack
// needs its own case or it becomes a second eye beam.
CMechAction* makeAction(EMechAction action, const SBossActionParams* params)
{
    switch (action)
    {
        case kMechActionRamAttack:
            return new CMechActionRamAttack(params);
        case kMechActionRockThrow:
            return new CMechActionRockThrow(params);
        case kMechActionEMPSlam:
            return new CMechActionEMPSlam(params);
        case kMechActionMeleeStandard:
            return new CMechActionMeleeStandard(params);
        case kMechActionMeleeKick:
            return new CMechActionMeleeKick(params);
        case kMechActionMeleeStomp:
            return new CMechActionMeleeStomp(params);
        case kMechActionHeal:
            return new CMechActionHeal(params);
        case kMechActionTaunt:
            return new CMechActionTaunt(params);
        default:
            return new CMechActionEyeBeam(params);
    }
}

// The handlers are registered before the zone is enabled, so an event raised by enabling it
// already finds them. The behaviour is passed as the receiver, which is what the destructor later
// unregisters.
void registerZone(CTriggerZone* zone, B_MechAttack* behavior, Qorv::EventHandler enter, Qorv::EventHandler leave)
{
    if (!zone)
        return;
    Qorv::RegisterForEvent(zone->GetEnterEventID(), enter, behavior);
    Qorv::RegisterForEvent(zone->GetLeaveEventID(), leave, behavior);
    zone->Enable();
}

} // namespace B_MechAttackDetail

B_MechAttack::B_MechAttack(const CParamBlockBehavior_MechAttack* block)
    : B_Base(GameAIProcess::DefaultAIProcessParameters()), mpBlock(block), mpPathfinder(new CPathfinder()),
      muBattlingEntered(CGameTimer::GetMilliseconds() + B_MechAttackDetail::kHalfTimerRange)
{
    // The handler table is the class's: every battle writes it again.
    Machine::SetStateHandlers(kStateBattling, &B_MechAttack::_onBattling, &B_MechAttack::_onBattlingEnter, nullptr);
    Machine::SetStateHandlers(kStateRamAttack, &B_MechAttack::_onRamAttack, nullptr, nullptr);
    Machine::SetStateHandlers(kStateMelee, &B_MechAttack::_onMelee, nullptr, nullptr);
    // Knocked down, EMP slam, rock throw, rock summon and heal get no handlers here. In those
    // states the behaviour makes no request and waits for Step to see the mech's physical state
    // change.
    Machine::SetStateHandlers(kStateAreaTransition, &B_MechAttack::_onAreaTransition,
                              &B_MechAttack::_onAreaTransitionEnter, nullptr);
    Machine::SetStateHandlers(kStateLandingZoneMDK, &B_MechAttack::_onLandingZoneMDK,
                              &B_MechAttack::_onLandingZoneMDKEnter, nullptr);
    Machine::SetStateHandlers(kStateTaunt, &B_MechAttack::_onTaunt, &B_MechAttack::_onTauntEnter, nullptr);
    // The enum value is the index both here and in the block's maActions, so the two must keep the
    // same order. That order also settles ties between equal scores in _battle.
    for (int i = 0; i < kMechActionCount; ++i)
        mapActions[i] =
            B_MechAttackDetail::makeAction(static_cast<EMechAction>(i), mpBlock ? &mpBlock->maActions[i] : nullptr);
    if (mpPathfinder)
        mpPathfinder->SetNavigationMesh(mpBlock ? mpBlock->mpNavigationMesh : nullptr);
    CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    if (CGameOidZeth* zeth = player ? player->GetZeth() : nullptr)
    {
        muZethHandle = zeth->GetHandle();
        Qorv::RegisterForEvent(zeth->MakeEventID(CGameOidZeth::sRespawnEvent), &OnZethRespawn, this);
        Qorv::RegisterForEvent(zeth->GetDestroyedEventID(), &OnZethDeath, this);
    }
    if (!mpBlock)
        return;
    for (CMechBattleArea* area : mpBlock->mapBattleAreas)
    {
        if (!area)
            continue;
        B_MechAttackDetail::registerZone(area->GetOuterLeashZone(), this, &OnOuterEnterBattleArea,
                                         &OnOuterLeaveBattleArea);
        B_MechAttackDetail::registerZone(area->GetInnerLeashZone(), this, &OnInnerEnterBattleArea,
                                         &OnInnerLeaveBattleArea);
    }
}

B_MechAttack::~B_MechAttack()
{
    for (CMechAction*& action : mapActions)
    {
        delete action;
        action = nullptr;
    }
    delete mpPathfinder;
    // This object is the data pointer of its event handlers. If it stayed registered, a later zone
    // or player event would call into freed memory.
    Qorv::UnregisterAllEventsForReceiver(this);
}

uint32_t B_MechAttack::Execute(Qorv::ProcessParameters& entry, float)
{
    return Step(ActorOf(entry));
}

void B_MechAttack::Start(Qorv::ProcessParameters& entry)
{
    if (CGameOidAI* actor = ActorOf(entry))
        Begin(actor);
}

void B_MechAttack::_takeMech(CGameOidAI* actor)
{
    // The handle is kept only if the actor is both a mech fighter and a humanoid boss. Anything
    // else stores 0, which makes _fighter and _body return null and Step give up early.
    muMechHandle =
        actor && CMechFighter::Of(actor) && actor->GetAs(&CGameOidHumanoidBoss::s_ClassInfo) ? actor->GetHandle() : 0;
    // The path follows the mech wherever it is; set again at each run, as the mech is.
    if (actor && mpPathfinder)
        mpPathfinder->SetClientPos(actor->GetPositionReference());
}

CMechFighter* B_MechAttack::_fighter() const
{
    return muMechHandle ? CMechFighter::Of(CGameObject::FromHandle(muMechHandle)) : nullptr;
}

CGameOidHumanoidBoss* B_MechAttack::_body() const
{
    return ObjectHandleAs<CGameOidHumanoidBoss>(muMechHandle);
}

CMechBattleArea* B_MechAttack::GetCurrentArea() const
{
    return ObjectHandleAs<CMechBattleArea>(muCurrentAreaHandle);
}

void B_MechAttack::_setCurrentArea(const CMechBattleArea* area)
{
    muCurrentAreaHandle = area ? area->GetHandle() : 0;
}

// Returns 0 when the mech or target is missing. That is also a valid heading, so callers check
// both before using it.
float B_MechAttack::_yawTo(const CGameOid* target) const
{
    CGameOidHumanoidBoss* body = _body();
    return body && target ? GetYawToTarget(B_MechAttackDetail::positionOf(target), body) : 0.0f;
}

// Copies the block's distance window for each target kind to the mech, where _battle reads it
// back. The loop index is cast straight to the target kind, so maMovement must follow that enum's
// order.
void B_MechAttack::Begin(CGameOidAI* actor)
{
    _takeMech(actor);
    CMechFighter* fighter = _fighter();
    if (!fighter || !mpBlock)
        return;
    for (unsigned int kind = 0; kind < CParamBlockBehavior_MechAttack::kMovementKinds; ++kind)
        fighter->SetTargetMovementParams(static_cast<CMechFighter::EMechTarget>(kind), mpBlock->maMovement[kind]);
}

// Returns 0 while the mech has a target, and 1 when it has none or the actor is not a usable mech.
// An episode that goes on without a target also returns 1.
uint32_t B_MechAttack::Step(CGameOidAI* actor)
{
    _takeMech(actor);
    CMechFighter* fighter = _fighter();
    CGameOidHumanoidBoss* body = _body();
    if (!fighter || !body)
        return 1;
    const float dt = GameState::GetLastFrameTime();
    // With a target, the state is chosen first and updated in the same step, so a new state's
    // handler runs without a step's delay. The numeric test needs the episode states to stay at or
    // after kStateAreaTransition in the enum; one placed before it would be overridden by the
    // mech's physical state.
    if (fighter->GetTarget())
    {
        // An episode runs to its end; otherwise the machine follows the mech.
        if (mMachine.GetCurrentState() < kStateAreaTransition)
        {
            switch (body->GetPhysicalState())
            {
                case kPhysicalMelee:
                case kPhysicalStomp:
                case kPhysicalKick:
                    mMachine.ChangeState(kStateMelee);
                    break;
                case kPhysicalRam:
                    mMachine.ChangeState(kStateRamAttack);
                    break;
                case kPhysicalKnockedDown:
                    mMachine.ChangeState(kStateKnockedDown);
                    break;
                case kPhysicalEMPSlam:
                    mMachine.ChangeState(kStateEMPSlam);
                    break;
                case kPhysicalRockThrow:
                    mMachine.ChangeState(kStateRockThrow);
                    break;
                case kPhysicalRockSummon:
                    mMachine.ChangeState(kStateRockSummon);
                    break;
                case kPhysicalHeal:
                    mMachine.ChangeState(kStateHeal);
                    break;
                default:
                    // A script request is looked at only when no listed attack or knockdown is
                    // under way, so one made during a ram waits until the ram is over. Clearing it
                    // on the change makes it run once; left set, it would start again as soon as
                    // the episode ended.
                    switch (fighter->GetDesignerBehavior())
                    {
                        case kMechDesignerChangeArea:
                            mMachine.ChangeState(kStateAreaTransition);
                            fighter->SetDesignerBehavior(kMechDesignerNone);
                            break;
                        case kMechDesignerKillLandingZone:
                            mMachine.ChangeState(kStateLandingZoneMDK);
                            fighter->SetDesignerBehavior(kMechDesignerNone);
                            break;
                        case kMechDesignerTaunt:
                            mMachine.ChangeState(kStateTaunt);
                            fighter->SetDesignerBehavior(kMechDesignerNone);
                            break;
                        default:
                            mMachine.ChangeState(kStateBattling);
                            break;
                    }
                    break;
            }
        }
        mMachine.UpdateState(dt);
        return 0;
    }
    // Losing the target does not cut an episode short. Otherwise the mech taunts whenever that
    // action has cooled down and idles in between, and the machine keeps its state.
    if (mMachine.GetCurrentState() >= kStateAreaTransition)
        mMachine.UpdateState(dt);
    else if (mapActions[kMechActionTaunt] && mapActions[kMechActionTaunt]->HasCooledDown())
        body->AIDesireTaunt(body->GetFacingYaw());
    else
        body->AIDesireIdle();
    return 1;
}

// ---- Battling ----

void B_MechAttack::_onBattlingEnter()
{
    // Restarts the attack delay, so coming back from a ram or an episode leaves a pause of
    // kBattleDelayMs in which the mech only moves.
    muBattlingEntered = CGameTimer::GetMilliseconds();
}

void B_MechAttack::_onBattling(float)
{
    CMechFighter* fighter = _fighter();
    CGameOidHumanoidBoss* body = _body();
    CGameOid* target = fighter ? fighter->GetTarget() : nullptr;
    if (!target || !body)
        return;
    CMechAction::SActionContext context;
    context.mpMech = fighter;
    context.mpMechBody = body;
    context.mpTarget = target;
    // The distance stays squared to match the windows: a target 30 units along x and 40 along z
    // gives 2500, not 50.
    const Qorv::Vector3 apart = B_MechAttackDetail::positionOf(target) - B_MechAttackDetail::positionOf(body);
    context.mfDistanceSquared = Qorv::Dot(apart, apart);
    context.mpBehavior = this;
    // By the target's kind: the player's mech, the alien on foot, anything else.
    CMechFighter::EMechTarget kind = CParamBlockAIMech::kMechTargetOther;
    // kind selects the movement window and muTargetKind is the same choice in the form the attack
    // parameters use. Set both together, or the mech would keep its distance from one kind of
    // target while scoring attacks for another.
    context.muTargetKind = SBossActionParams::kTargetOther;
    if (target->GetGameOidType() == CGameOid::kTagGorbo)
    {
        kind = CParamBlockAIMech::kMechTargetBigGorbo;
        context.muTargetKind = SBossActionParams::kTargetBigGorbo;
    }
    else if (target->GetGameOidType() == CGameOid::kTagZeth)
    {
        kind = CParamBlockAIMech::kMechTargetZeth;
        context.muTargetKind = SBossActionParams::kTargetZeth;
    }
    _battle(context, kind);
}

// Asks for an attack if one scores above zero, otherwise for movement, never both in one step.
// With scores 0, 0.4, 0.7, 0.7 for the first four actions and less for the rest, the EMP slam at
// index 2 wins over the standard melee at index 3.
void B_MechAttack::_battle(const CMechAction::SActionContext& context, CMechFighter::EMechTarget kind)
{
    CMechAction* chosen = nullptr;
    if (CGameTimer::GetMilliseconds() - muBattlingEntered >= kBattleDelayMs &&
        context.mpMechBody->CanDesireChangeState())
    {
        // Strictly greater: of equal scores the earlier attack wins, and a score of 0 never does.
        float best = 0.0f;
        for (CMechAction* action : mapActions)
        {
            const float score = action ? action->GetActionHeuristic(context) : 0.0f;
            if (score > best)
            {
                best = score;
                chosen = action;
            }
        }
    }
    if (chosen)
    {
        chosen->DesireAction(context);
        return;
    }
    if (const SMechMovementParams* window = context.mpMech->GetTargetMovementParams(kind))
        _battleMovement(context, *window);
}

void B_MechAttack::_battleMovement(const CMechAction::SActionContext& context, const SMechMovementParams& window)
{
    // Standing still comes before any distance test, though the mech still turns to the target.
    // With a near limit of 50 units, stored as 2500, a squared distance of 1600 makes it back up,
    // while 2500 or more uses the mech's own battle movement. The far limit is not read here.
    const Qorv::Vector3 at = B_MechAttackDetail::positionOf(context.mpTarget);
    if (context.mpMech->GetMovementBehavior() == kMechMovementStandStill)
        context.mpMechBody->AIDesireIdle(GetYawToTarget(at, context.mpMechBody));
    else if (context.mfDistanceSquared < window.mfMinDistance)
        mMover.Execute(context.mpMechBody, CGameOidAI::kMovingBackup, at);
    else
        mMover.Execute(context.mpMechBody, context.mpMech->GetMovementStateBattling(), at);
}

// ---- the attacks the machine follows ----

void B_MechAttack::_onRamAttack(float)
{
    CMechFighter* fighter = _fighter();
    CGameOidHumanoidBoss* body = _body();
    CGameOid* target = fighter ? fighter->GetTarget() : nullptr;
    if (!target || !body)
        return;
    // The sign of the dot product tells whether the mech is still closing in. A target 10 units
    // ahead with a velocity of -5 along the same axis gives -50 and aborts; a mech not yet moving
    // gives 0 and keeps ramming. The heading is worked out anew each step, so the charge follows
    // the target.
    const Qorv::Vector3 toTarget = B_MechAttackDetail::positionOf(target) - B_MechAttackDetail::positionOf(body);
    Qorv::Vector3 velocity;
    body->GetVelocity(velocity);
    // A target behind the charge, or a free zone entered: the ram stops.
    if (Qorv::Dot(toTarget, velocity) < 0.0f || body->IsInBossFreeZone())
        fighter->AIDesireAbortRam();
    else
        fighter->AIDesireRam(_yawTo(target));
}

void B_MechAttack::_onMelee(float)
{
    CMechFighter* fighter = _fighter();
    CGameOidHumanoidBoss* body = _body();
    CGameOid* target = fighter ? fighter->GetTarget() : nullptr;
    if (!target || !body)
        return;
    // A stomp also brings the machine into this state but gets no request here. Melee and kick are
    // asked for again each step with the present heading, so the mech keeps facing a moving
    // target.
    const int physical = body->GetPhysicalState();
    if (physical == kPhysicalMelee)
        body->AIDesireMeleeAttack(_yawTo(target));
    else if (physical == kPhysicalKick)
        fighter->AIDesireKick(_yawTo(target));
}

// ---- episodes ----

void B_MechAttack::_onAreaTransitionEnter()
{
    const CMechBattleArea* from = GetCurrentArea();
    if (!from && mpBlock)
        from = mpBlock->mapBattleAreas[0];
    // A draw from the local generator, as every machine makes the same one.
    const CMechBattleArea* to = nullptr;
    // A draw of 0 or 1 takes connection 1, and a higher one takes connection 0.
    if (from)
        to = from->GetConnection(gLclRandom.urand(4) < 2 ? 1 : 0);
    if (!to || !mpPathfinder)
    {
        // Nowhere to go (no first area): back to the battle at once.
        if (from)
            _setCurrentArea(from);
        Qorv::Log::Warning("AI", "B_MechAttack: an area change with no area to go to");
        mMachine.ChangeState(kStateBattling);
        return;
    }
    mpPathfinder->TravelTo(to->GetEnteringWaypoint());
    // The destination becomes the current area on departure, not on arrival. Outer zones entered
    // along the way cannot change it, because OnOuterEnterBattleArea ignores entries while an area
    // is set.
    _setCurrentArea(to);
}

void B_MechAttack::_onAreaTransition(float)
{
    // The pathfinder running out of waypoints is the sign of arrival. The mech is told before the
    // machine goes back to battling.
    if (!mpPathfinder || !mpPathfinder->GetCurrentWaypoint())
    {
        if (CGameOidHumanoidBoss* body = _body())
            body->NotifyReachedDestination();
        mMachine.ChangeState(kStateBattling);
        return;
    }
    _updatePathing();
}

void B_MechAttack::_onLandingZoneMDKEnter()
{
    const CMechBattleArea* area = GetCurrentArea();
    CLandingPad* pad = area ? area->GetLandingPad() : nullptr;
    // The episode needs an enabled pad in the current area, a pathfinder and a mesh; if one is
    // missing, the battle resumes at once.
    if (!pad || !pad->IsEnabled() || !mpPathfinder || !mpBlock || !mpBlock->mpNavigationMesh)
    {
        mMachine.ChangeState(kStateBattling);
        return;
    }
    mpPathfinder->TravelTo(mpBlock->mpNavigationMesh->GetWaypointClosestTo(B_MechAttackDetail::positionOf(pad)));
    // Clears what an earlier episode left behind. With the flag still set, the mech would reach
    // the pad, appear to have finished its attack and go back to battling without one.
    muEpisodeFlags = static_cast<uint8_t>(muEpisodeFlags & ~kFlagLandingPadAttackStarted);
}

// Works in three phases: walk until no waypoint is left, ask for the attack until the mech's
// physical state shows it, then wait for that state to end. The flag separates an attack that has
// not begun from one that is over, since the physical state looks the same in both.
void B_MechAttack::_onLandingZoneMDK(float)
{
    if (mpPathfinder && mpPathfinder->GetCurrentWaypoint())
    {
        _updatePathing();
        return;
    }
    CMechFighter* fighter = _fighter();
    CGameOidHumanoidBoss* body = _body();
    if (!fighter || !body)
        return;
    if (muEpisodeFlags & kFlagLandingPadAttackStarted)
    {
        if (body->GetPhysicalState() != kPhysicalAttackLandingPad)
            mMachine.ChangeState(kStateBattling);
        return;
    }
    const CMechBattleArea* area = GetCurrentArea();
    CLandingPad* pad = area ? area->GetLandingPad() : nullptr;
    if (!pad)
    {
        // The pad went while the mech walked there: nothing left to stomp.
        mMachine.ChangeState(kStateBattling);
        return;
    }
    fighter->AIDesireAttackLandingPad(pad);
    if (body->GetPhysicalState() == kPhysicalAttackLandingPad)
        muEpisodeFlags |= kFlagLandingPadAttackStarted;
}

void B_MechAttack::_onTauntEnter()
{
    muEpisodeFlags = static_cast<uint8_t>(muEpisodeFlags & ~kFlagSpecialTauntStarted);
}

void B_MechAttack::_onTaunt(float)
{
    CMechFighter* fighter = _fighter();
    CGameOidHumanoidBoss* body = _body();
    if (!fighter || !body)
        return;
    // Uses the same handshake as the landing pad attack. A target is needed only until the taunt
    // begins; after that, losing it does not end the taunt.
    if (muEpisodeFlags & kFlagSpecialTauntStarted)
    {
        if (body->GetPhysicalState() != kPhysicalTaunt)
            mMachine.ChangeState(kStateBattling);
        return;
    }
    CGameOid* target = fighter->GetTarget();
    if (!target)
    {
        mMachine.ChangeState(kStateBattling);
        return;
    }
    if (!body->CanDesireChangeState())
        return;
    fighter->AIDesireSpecialTaunt(_yawTo(target));
    if (body->GetPhysicalState() == kPhysicalTaunt)
        muEpisodeFlags |= kFlagSpecialTauntStarted;
}

void B_MechAttack::_updatePathing()
{
    CMechFighter* fighter = _fighter();
    CGameOidHumanoidBoss* body = _body();
    if (!fighter || !body || !mpPathfinder)
        return;
    float yaw = 0.0f;
    bool special = false;
    // False means there is no heading to follow, so nothing is asked for in this step. The arrival
    // radius is passed squared.
    if (!mpPathfinder->UpdateAndGetAngle(yaw, kArrivalRadiusSquared, &special))
        return;
    Qorv::Vector3 landing;
    // A jump replaces walking for the step when the path calls for one; otherwise the mech walks
    // along the yaw in its pathing movement state.
    if (CGameOidHumanoidBoss::GetJumpLanding(*mpPathfinder, special, landing))
        fighter->AIDesireJump(landing);
    else
        mMover.Execute(body, fighter->GetMovementStatePathing(), yaw);
}

// ---- events ----

void B_MechAttack::OnOuterEnterBattleArea(Qorv::Event& event, void* data)
{
    B_MechAttack* behavior = B_MechAttackDetail::self(data);
    // The type is checked before the cast below, as the handler receives a plain event. An area is
    // adopted only while none is current; later changes come from area transitions and the alien's
    // respawn.
    if (event.muType != CTriggerEvent::TriggerEventType() || !behavior->mpBlock || behavior->GetCurrentArea())
        return;
    const auto& trigger = static_cast<const CTriggerEvent&>(event);
    if (!CMechFighter::Of(CGameOid::FromBodyOwner(trigger.mpBodyOwner)))
        return;
    for (const CMechBattleArea* area : behavior->mpBlock->mapBattleAreas)
        if (area && area->GetOuterLeashZone() == trigger.mpZone)
        {
            behavior->_setCurrentArea(area);
            return;
        }
}

// Leaving does not clear the current area, so landing pad attacks and area changes still know
// where to start from when the mech strays outside.
void B_MechAttack::OnOuterLeaveBattleArea(Qorv::Event&, void*)
{}

void B_MechAttack::OnInnerEnterBattleArea(Qorv::Event&, void*)
{}

void B_MechAttack::OnInnerLeaveBattleArea(Qorv::Event&, void*)
{}

void B_MechAttack::OnZethDeath(Qorv::Event&, void* data)
{
    B_MechAttack* behavior = B_MechAttackDetail::self(data);
    const CMechBattleArea* area = behavior->GetCurrentArea();
    CMechFighter* fighter = behavior->_fighter();
    // If the alien dies while the mech is walking to the pad or attacking it, the pad is destroyed
    // at once instead of waiting for the stomp. The machine's state is left alone, so the episode
    // ends through its own handler.
    if (area && fighter && behavior->mMachine.GetCurrentState() == kStateLandingZoneMDK && area->GetLandingPad())
        fighter->DestroyLandingPadImmediate(area->GetLandingPad());
}

void B_MechAttack::OnZethRespawn(Qorv::Event& event, void* data)
{
    B_MechAttack* behavior = B_MechAttackDetail::self(data);
    // The alien that announced it, else the one the behaviour listened to.
    const CGameOid* zeth = nullptr;
    if (event.muType == CGameEvent::GenericGameEventType() && event.mpSender)
        zeth = static_cast<CGameOid*>(static_cast<CGameObject*>(event.mpSender)->GetAs(&CGameOid::s_ClassInfo));
    if (!zeth)
        zeth = ObjectHandleAs<CGameOid>(behavior->muZethHandle);
    if (!zeth || !behavior->mpBlock)
        return;
    // The pad nearest the alien picks the area: the mech is teleported to the one whose landing
    // pad this is. If no area uses it, the mech and its behaviour slot stay as they were.
    const CLandingPad* pad = CLandingPad::FindClosestUFOLandingPad(B_MechAttackDetail::positionOf(zeth));
    if (!pad)
        return;
    for (const CMechBattleArea* area : behavior->mpBlock->mapBattleAreas)
    {
        if (!area || area->GetLandingPad() != pad)
            continue;
        CMechFighter* fighter = behavior->_fighter();
        CGameOidHumanoidBoss* body = behavior->_body();
        if (!fighter || !body)
            return;
        fighter->TeleportOnZethRespawn(area->GetZethDeathTeleportLocator());
        behavior->_setCurrentArea(area);
        // Last: the slot may hold this very behaviour.
        _emptyCustomSlotDeferred(body);
        return;
    }
}

void B_MechAttack::_emptyCustomSlotDeferred(CGameOidHumanoidBoss* body)
{
    B_Base* held = body->GetBehaviorSlot(CGameOidAI::kBehaviorCustom);
    if (held && suDeferredReleases < kDeferredReleases)
    {
        // The extra reference must be taken before the slot is emptied. It keeps the behaviour
        // alive while its own event handler is still on the stack, should the slot hold the last
        // other reference.
        held->AddReference();
        sapDeferredReleases[suDeferredReleases++] = held;
    }
    else if (held)
        Qorv::Log::Warning("AI", "B_MechAttack: %u releases held back already; this one is not", kDeferredReleases);
    body->GotoCustomBehavior(nullptr);
}

// Gives back one reference for each one held. It may delete behaviours, so call it when none of
// their methods is running.
void B_MechAttack::ReleaseDeferred()
{
    // A release may delete a behaviour whose destructor comes back here: take the list first.
    B_Base* releases[kDeferredReleases];
    const unsigned int count = suDeferredReleases;
    for (unsigned int i = 0; i < count; ++i)
    {
        releases[i] = sapDeferredReleases[i];
        sapDeferredReleases[i] = nullptr;
    }
    // The count is reset before the first release, so a deferral made during the loop starts at
    // index 0 of the emptied list and waits for the next call.
    suDeferredReleases = 0;
    for (unsigned int i = 0; i < count; ++i)
        releases[i]->Release();
}
