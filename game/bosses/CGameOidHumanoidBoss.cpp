/*
 * Swaps the human's melee for the boss's own and leaves the other states to the human's handlers,
 * through three tables indexed by miState. Entering the melee stops the boss and plays a sound,
 * its tick just watches the clock, and the blow comes separately from an animation event that
 * places a stun zone. The boss block supplies that zone and two sound loops; it must be set before
 * _onInit, which creates the loops. Enabling and crossing the water's edge choose which loop
 * plays, and PreCollideUpdate moves both along with the boss.
 */
#include "game/bosses/CGameOidHumanoidBoss.h"

#include "engine/collision/maths/MathUtil.h"
#include "engine/gfx/anim/AnimEventTrack.h"
#include "framework/anim/CAnimObject.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/sound/CSound.h"
#include "framework/sound/SoundManager.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/navigation/CPathfinder.h"
#include "game/ai/navigation/CWaypoint.h"
#include "game/bosses/CParamBlockHumanoidBoss.h"
#include "game/props/StunZoneManager.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidHumanoidBoss)
QORV_DEFINE_GETAS(CGameOidHumanoidBoss, CGameOidAIHuman)

char* CGameOidHumanoidBoss::smaeId_MELEE = nullptr;

using B = CGameOidHumanoidBoss;

// The human's tables but for the melee (15), whose leave stays the human's.
const B::BossTick B::sHumanoidBossStateHandlers[kHumanStateCount] = {
    &B::OnIdle,
    &B::OnThrown,
    &B::OnThrownRemote,
    &B::OnPKHover,
    &B::OnPKHoverRemote,
    &B::OnCarried,
    &B::OnDead,
    &B::OnFadeOut,
    &B::OnMoving,
    &B::OnDying,
    &B::OnZapped,
    &B::OnNothing,
    &B::OnStunned,
    &B::OnAim,
    &B::OnFire,
    &B::OnMelee, // the boss's own
    &B::OnDodge,
    &B::OnReload,
    &B::OnSimpleTimed,
    &B::OnDistraction,
    &B::OnCower,
    &B::OnPlantBomb,
    &B::OnThrownRagDoll,
    &B::OnHoverRagDoll,
    &B::OnNothing,
    &B::OnTransitionFromInteract,
    &B::OnZombieTransition,
};
// The position in the list is the state number, and the three tables must agree on it. State 11,
// for one, ticks with OnNothing but enters and leaves through the body snatch handlers. A state
// added without an entry here would leave a null member pointer at the end, which the dispatchers
// do not test for.
const B::BossTransition B::sHumanoidBossEnteringStateHandlers[kHumanStateCount] = {
    &B::OnIdleEnter,
    &B::OnThrownEnter,
    &B::OnThrownRemoteEnter,
    &B::OnPKHoverEnter,
    &B::OnPKHoverEnter,
    &B::OnCarriedEnter,
    &B::OnDeadEnter,
    &B::OnFadeOutEnter,
    &B::OnMovingEnter,
    &B::OnDyingEnter,
    &B::OnZappedEnter,
    &B::OnBodySnatchTransInEnter,
    &B::OnStunnedEnter,
    &B::OnAimEnter,
    &B::OnFireEnter,
    &B::OnMeleeEnter, // the boss's own
    &B::OnDodgeEnter,
    &B::OnReloadEnter,
    &B::OnSimpleTimedEnter,
    &B::OnDistractionEnter,
    &B::OnCowerEnter,
    &B::OnPlantBombEnter,
    &B::OnThrownRagDollEnter,
    &B::OnHoverRagDollEnter,
    &B::OnNothingEnter,
    &B::OnTransitionFromInteractEnter,
    &B::OnZombieTransitionEnter,
};
// Three states to a row, so the melee (15) is the first entry of the sixth row.
const B::BossTransition B::sHumanoidBossLeavingStateHandlers[kHumanStateCount] = {
    &B::OnIdleLeave,    &B::OnThrownLeave,        &B::OnThrownRemoteLeave,
    &B::OnPKHoverLeave, &B::OnPKHoverRemoteLeave, &B::OnCarriedLeave,
    &B::OnDeadLeave,    &B::OnFadeOutLeave,       &B::OnMovingLeave,
    &B::OnNothingLeave, &B::OnZappedLeave,        &B::OnBodySnatchTransInLeave,
    &B::OnStunnedLeave, &B::OnNothingLeave,       &B::OnFireLeave,
    &B::OnNothingLeave, &B::OnDodgeLeave,         &B::OnNothingLeave,
    &B::OnNothingLeave, &B::OnNothingLeave,       &B::OnCowerLeave,
    &B::OnNothingLeave, &B::OnThrownRagDollLeave, &B::OnHoverRagDollLeave,
    &B::OnNothingLeave, &B::OnNothingLeave,       &B::OnZombieTransitionLeave,
};

namespace {

// The stun zone's kinds for a boss's melee blow.
constexpr int kBossMeleeZoneFlags = 30;

} // namespace

CGameOidHumanoidBoss::CGameOidHumanoidBoss()
{
    _setAIFlag(kAIFlagBoss, true);
}

CGameOidHumanoidBoss::~CGameOidHumanoidBoss()
{
    _destroySounds();
}

void CGameOidHumanoidBoss::_destroySounds()
{
    // The boss owns both sounds. Clearing the pointers afterwards lets _onInit and the destructor
    // both come through here without destroying a sound twice.
    SoundManager::DestroySound(mpAmbientSound);
    SoundManager::DestroySound(mpWaterSound);
    mpAmbientSound = nullptr;
    mpWaterSound = nullptr;
}

void CGameOidHumanoidBoss::SetAIParameterBlock(const CParamBlockAI_Base* block)
{
    // The human takes the block whatever its kind; the class test below decides just the boss's
    // share.
    CGameOidAIHuman::SetAIParameterBlock(block);
    mpBossParams = block ? static_cast<const CParamBlockHumanoidBoss*>(
                               const_cast<CParamBlockAI_Base*>(block)->GetAs(&CParamBlockHumanoidBoss::s_ClassInfo))
                         : nullptr;
    if (block && !mpBossParams)
        Qorv::Log::Warning("Bosses", "%s: its AI block is no boss block; it has no melee zone or sounds", GetName());
    // With null or another kind of block the taunt delays keep their earlier values, 0 at the
    // start. A boss block set later overwrites delays given by a script.
    if (mpBossParams)
    {
        mfMinTauntDelay = mpBossParams->mfMinTauntDelay;
        mfMaxTauntDelay = mpBossParams->mfMaxTauntDelay;
    }
}

void CGameOidHumanoidBoss::EnterBossFreeZone(const Qorv::Vector3& point)
{
    mFreeZonePoint = point;
    muBossFlags |= kBossFlagInFreeZone;
}

void CGameOidHumanoidBoss::LeaveBossFreeZone()
{
    // The point stays behind, so GetFreeZonePoint means something only while IsInBossFreeZone is
    // true.
    muBossFlags = static_cast<uint8_t>(muBossFlags & ~kBossFlagInFreeZone);
}

void CGameOidHumanoidBoss::SetTauntDelays(float minimum, float maximum)
{
    Qorv::Log::Debug("Bosses", "%s: taunt delays %g to %g s", GetName(), static_cast<double>(minimum),
                     static_cast<double>(maximum));
    mfMinTauntDelay = minimum;
    mfMaxTauntDelay = maximum;
}

// ---- life cycle ----

uint32_t CGameOidHumanoidBoss::_onInit()
{
    // A result other than 0 is passed straight up, before any sound is created.
    const uint32_t result = CGameOidAIHuman::_onInit();
    if (result != 0)
        return result;
    // Initialisation can run again on the same boss; the loops of the last run go first, or their
    // pointers would be overwritten and the sounds lost.
    _destroySounds();
    if (mpBossParams)
    {
        if (CSoundArchetype* ambient = mpBossParams->GetAmbientSound())
            mpAmbientSound = SoundManager::CreatePersistent(ambient);
        if (CSoundArchetype* water = mpBossParams->GetWaterSound())
            mpWaterSound = SoundManager::CreatePersistent(water);
    }
    const Qorv::CAnimEventIdStore* names = Qorv::CAnimEventIdStore::Instance();
    // Shared by all humanoid bosses. It is null when there is no id store, and the handler turns
    // null events away before comparing, so a null id never counts as a hit.
    smaeId_MELEE = names ? names->Find("MELEEHIT") : nullptr;
    // The human already listens to its figure's events; the boss's override takes them.
    if (CAnimObject* figure = GetAnimOb())
        figure->mpListener = this;
    return 0;
}

void CGameOidHumanoidBoss::_onEnable()
{
    CGameOidAIHuman::_onEnable();
    // The loop is picked by where the boss stands now. If the fitting one is missing nothing
    // plays; the other does not stand in for it.
    if (CSound* loop = IsInWater() ? mpWaterSound : mpAmbientSound)
        loop->Play();
}

void CGameOidHumanoidBoss::_onDisable()
{
    CGameOidAIHuman::_onDisable();
    // Either loop may be the one playing, so both are stopped.
    if (mpAmbientSound)
        mpAmbientSound->Stop();
    if (mpWaterSound)
        mpWaterSound->Stop();
}

// A disabled boss starts no loop: its enable picks the one that fits.
void CGameOidHumanoidBoss::_onEnterWater()
{
    CGameOidAIHuman::_onEnterWater();
    // Stops even when there is no water sound, so such a boss wades without a loop.
    if (mpAmbientSound)
        mpAmbientSound->Stop();
    if (mpWaterSound && IsEnabled())
        mpWaterSound->Play();
}

void CGameOidHumanoidBoss::_onLeaveWater()
{
    CGameOidAIHuman::_onLeaveWater();
    if (mpWaterSound)
        mpWaterSound->Stop();
    if (mpAmbientSound && IsEnabled())
        mpAmbientSound->Play();
}

void CGameOidHumanoidBoss::PreCollideUpdate(float dt)
{
    CGameOidAIHuman::PreCollideUpdate(dt);
    // The silent loop is moved too, so it is already in place when the water swaps the two.
    if (mpAmbientSound)
        mpAmbientSound->MoveToPos(mPosition, dt);
    if (mpWaterSound)
        mpWaterSound->MoveToPos(mPosition, dt);
}

// ---- states ----

void CGameOidHumanoidBoss::_onLeaveState()
{
    // The table is read with the current miState, so this has to run while the old state is still
    // set, and _onEnterState once the new one is. A number outside the table runs no handler.
    if (miState < 0 || miState >= kHumanStateCount)
        return;
    (this->*sHumanoidBossLeavingStateHandlers[miState])();
}

void CGameOidHumanoidBoss::_onEnterState()
{
    if (miState < 0 || miState >= kHumanStateCount)
        return;
    (this->*sHumanoidBossEnteringStateHandlers[miState])();
}

void CGameOidHumanoidBoss::_manageState(float dt)
{
    if (miState < 0 || miState >= kHumanStateCount)
        return;
    (this->*sHumanoidBossStateHandlers[miState])(dt);
}

void CGameOidHumanoidBoss::OnMeleeEnter()
{
    CGameOidAIHuman::OnMeleeEnter();
    // Comes after the human's enter so that a target speed set there does not last.
    mfTargetSpeed = 0.0f;
    if (CSoundArchetype* sound = mpBossParams ? mpBossParams->GetMeleeSound() : nullptr)
        SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
}

void CGameOidHumanoidBoss::OnMelee(float)
{
    _playHumanSound(CParamBlockHumanSounds::kMelee);
    // With a start of 5000 and a time of 800, the boss goes idle on the first tick at 5800 ms or
    // later, whether or not the blow has landed.
    if (CGameTimer::GetMilliseconds() - muMeleeStart >= muMeleeTime)
        ChangeState(kStateIdle);
}

void CGameOidHumanoidBoss::HandleAnimNotificationEvent(char* eventId)
{
    // Compares addresses, not text: the ids are interned, so the event must carry the very pointer
    // found at initialisation. A separate copy of the same letters would go to the human.
    if (!eventId || eventId != smaeId_MELEE)
    {
        CGameOidAIHuman::HandleAnimNotificationEvent(eventId);
        return;
    }
    // Without a boss block the event ends here; it is not handed to the human either.
    if (!mpBossParams)
        return;
    Qorv::Vector3 heading;
    Qorv::muGetHeadingVecFromYaw(heading, mfFacingYaw);
    // Uses the facing at the moment of the event, not at the start of the melee. From (10, 0, 0),
    // with a heading of (0, 0, 1) and an offset of 2, the centre is (10, 0, 2).
    const Qorv::Vector3 centre = mPosition + heading * mpBossParams->mfMeleeZoneOffset;
    // The same centre is given for both points, so the zone does not stretch between two places.
    StunZoneManager::AddStunZone(centre, centre, kBossMeleeZoneFlags, this, true, mpBossParams->GetMeleeStunAndDamage(),
                                 kInflictorNone, nullptr);
}

bool CGameOidHumanoidBoss::GetJumpLanding(const CPathfinder& path, bool specialAction, Qorv::Vector3& landing)
{
    // One jump waypoint is not enough: the follower must have just reported an action, and the
    // waypoint it now heads for must ask for one as well.
    if (!specialAction)
        return false;
    const CWaypoint* next = path.GetCurrentWaypoint();
    if (!next || !next->GetPerformSpecialAction())
        return false;
    // Written on success alone; when the answer is false the caller's vector is untouched.
    landing = next->GetPosition();
    return true;
}
