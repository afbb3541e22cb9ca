// The body snatch: the alien wears a human's body once the contest's
// transition ends. The alien's own figure and jetpack hide, the player steers
// the human's figure with the human's health and faction, and the alien's own
// health waits. The worn body's health runs down each tick; at 0 the body dies
// and the alien leaves it, as it does on the leave button, in water, when the
// human is destroyed or when a script or the player's avatar switch asks. The
// alien listens for the human's destruction exactly while it wears it.
#include "game/player/zeth/CGameOidZeth.h"

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "framework/anim/CAnimObject.h"
#include "framework/event/CGameEvent.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/media/CCutscene.h"
#include "framework/motion/CMotionGroundState.h"
#include "framework/motion/MotionManager.h"
#include "framework/visual/CVisual.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CInventoryManager.h"
#include "game/state/QexScriptContext.h"
#include "game/state/ProtoControls.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/state/CParamBlockWorld.h"

namespace {

constexpr float kSnatchExitLift = 0.1f;
constexpr float kSnatchExitForwardSpeed = 10.0f;
constexpr float kSnatchExitRiseShare = 0.7f; // of "Jump Speed"
constexpr float kSnatchExitBlend = 0.2f;

CAnimObject* zethSnatchOwnFigure(CVisual* visual)
{
    return visual ? static_cast<CAnimObject*>(visual->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
}

} // namespace

// ---- taking the body ----

void CGameOidZeth::_bodySnatchTarget(CGameOidAIHuman* human)
{
    if (!human || mFlagsB.mbInBodySnatch)
        return;
    mpSnatchedHuman = human;
    mBodySnatchTimer.Start();
    mfHealthBeforeSnatch = mfHealth;

    if (mpVisual)
    {
        mpVisual->SetAlpha(255);
        mpVisual->Disable();
    }
    _enableJetpackPresentation(false);
    EnableWeapons(false);
    EnableJetpack(false);

    mfMaxHealth = human->GetMaxHealth();
    mfHealth = human->GetHealth();
    if (mpParams)
        _updateHealthLevels();

    mpAnimOb = human->GetAnimOb();
    human->GetProvidedPos(mPosition);
    Qorv::Quat rot;
    human->GetProvidedRot(rot);
    mfYaw = Qorv::muGetYawFromQuat(rot);

    mFlagsB.mbInBodySnatch = true;
    miFaction = human->GetFaction();
    human->BodySnatch(this);
    if (mpAnimOb)
        mpAnimOb->mpListener = this;

    mFlagsB.mbBodySnatchTransition = false;
    mIdleTimer.SetDurationSeconds(human->CalcIdleAmbientAnimDelay());
    mIdleTimer.Start();
    _sendBodySnatchEvent(sEnterBodySnatch, human);
    human->AddListener(this);
}

void CGameOidZeth::_sendBodySnatchEvent(const EventDefinition& event, CGameOidAIHuman* human)
{
    const uint64_t id = MakeEventID(event);
    CGameEvent sent(static_cast<CGameObject*>(this), id);
    const char* callback = nullptr;
    Qorv::SendEvent(id, sent, &callback);
    if (!callback)
        return;
    LuaLibQex::SetContextualZeth(this);
    const SScriptArg args[] = {SScriptArg::Object(static_cast<CGameObject*>(human))};
    CScriptCallSeam::Call(callback, args, 1);
    LuaLibQex::SetContextualZeth(nullptr);
}

// ---- wearing it ----

void CGameOidZeth::_manageBodySnatch(float dt)
{
    if (!mFlagsB.mbInBodySnatch || CCutscene::GetActiveCutscene())
        return;
    _bodySnatchDecay(dt);
    if (!mFlagsB.mbInBodySnatch)
        return;
    // The leave button, outside psychokinesis and its freeze.
    const bool frozen = mFlagsA.mbPKFreeze && mPKFreezeTimer.IsRunning();
    if (!mFlagsB.mbPKMode && !frozen && _checkAction(ProtoControls::ACTION_BODY_SNATCH))
        ReleaseBodySnatch();
}

void CGameOidZeth::_bodySnatchDecay(float dt)
{
    if (mpParams && mpSnatchedHuman)
    {
        float ratio = mpParams->mfPKBaseHealthDecayRatio;
        switch (CInventoryManager::Instance()->GetUpgradeLevel(CInventoryManager::kUpgradeablePKBodySnatch, 0))
        {
            case 0:
                break;
            case 1:
                ratio = mpParams->mfPKLevel1HealthDecayRatio;
                break;
            default:
                ratio = mpParams->mfPKLevel2HealthDecayRatio;
                break;
        }
        const float decay = ratio * dt * mpSnatchedHuman->GetBodySnatchHealthDecayRate();
        TakeDamage(decay, kDamageActionPlain, kDamageStandard, mPosition, static_cast<EInflictorType>(GetPlayerId()));
    }
    const float maximum = mfMaxHealth;
    if (mpParams && !mFlagsB.mbBodySnatchLowHealthWarned && maximum > 0.0f &&
        mfHealth / maximum < mpParams->mfBodySnatchHealthWarningLevel)
    {
        mFlagsB.mbBodySnatchLowHealthWarned = true;
        LuaLibQex::SetContextualZeth(this);
        const SScriptArg args[] = {SScriptArg::Object(static_cast<CGameObject*>(this))};
        CScriptCallSeam::Call("GBL_OnBodySnatchLowHealthWarning", args, 1);
        LuaLibQex::SetContextualZeth(nullptr);
    }
    if (mfHealth <= 0.0f)
    {
        CInventoryManager::Instance()->IncrementItemCount(
            CInventoryManager::InventoryItemSpec(CInventoryManager::kItemBodySnatchDeaths));
        ReleaseBodySnatch();
    }
}

// ---- leaving it ----

void CGameOidZeth::OnGameObjectDestroyed(CGameObject* object)
{
    // Nothing is left to hand back; the alien still comes out whole.
    if (!object || object != static_cast<CGameObject*>(mpSnatchedHuman))
        return;
    mpSnatchedHuman = nullptr;
    ReleaseBodySnatch();
}

void CGameOidZeth::ReleaseBodySnatch()
{
    if (!mFlagsB.mbInBodySnatch)
        return;
    Qorv::CallTrace::Record("CGameOidZeth::ReleaseBodySnatch");
    mFlagsB.mbInBodySnatch = false;
    mFlagsB.mbBodySnatchLowHealthWarned = false;
    miFaction = kFactionAvatar;
    // Whole seconds only: 2.9 s adds 2.
    CInventoryManager::Instance()->AddToItemCount(
        CInventoryManager::InventoryItemSpec(CInventoryManager::kItemBodySnatchSeconds),
        mBodySnatchTimer.GetElapsedMs() / 1000u);
    mFlagsB.mbJetpackDisabled = false;
    EnableWeapons(true);
    MotionManager::DestroyMotionController(this, true, true);

    if (CGameOidAIHuman* human = mpSnatchedHuman)
    {
        if (mpAnimOb)
        {
            if (mpAnimOb->mpListener == static_cast<CAnimEventListener*>(this))
                mpAnimOb->mpListener = nullptr;
            mpAnimOb->SetAlpha(255);
        }
        human->BodySnatchRelease(mfHealth, mPosition, mfYaw, mePendingDeathInflictor);
        // The human's death may have reached a script that destroyed it.
        if (mpSnatchedHuman == human)
        {
            _sendBodySnatchEvent(sLeaveBodySnatch, human);
            if (mpSnatchedHuman == human)
                human->RemoveListener(this);
        }
        mpSnatchedHuman = nullptr;
    }
    _restoreFromBodySnatch();
}

void CGameOidZeth::_restoreFromBodySnatch()
{
    mePendingDeathInflictor = kInflictorNone;
    mpAnimOb = zethSnatchOwnFigure(mpVisual);
    if (IsEnabled())
    {
        if (mpAnimOb)
        {
            mpAnimOb->RequestSubAnimBlend("pk_carry_partial", 0.0f, kSnatchExitBlend);
            mpAnimOb->RequestSubAnimBlend("pk_target_partial", 0.0f, kSnatchExitBlend);
        }
        if (mpVisual)
            mpVisual->Enable();
        _enableJetpackPresentation(true);
    }
    if (mpParams)
    {
        mfMaxHealth = _maxHealthForShield(*mpParams);
        mfHealth = mfHealthBeforeSnatch;
        _updateHealthLevels();
    }
    _changeWeapon(meWeaponBeforeSnatch);

    // The hop out: forward along the yaw, rising at a share of the jump speed
    // of the block in use now (the vertical speed is positive downward).
    if (mpAnimOb)
        mpAnimOb->RequestAnim("jump", 0.0f);
    mGroundState.muFlags |= CMotionGroundState::kFlagAirborne;
    mPosition.y += kSnatchExitLift;
    Qorv::Vector3 heading;
    Qorv::muGetHeadingVecFromYaw(heading, mfYaw);
    const float rise = mpParams ? kSnatchExitRiseShare * mpParams->mfJumpSpeed : 0.0f;
    SetMotionVelocity(Qorv::Vector3(heading.x * kSnatchExitForwardSpeed, -rise, heading.z * kSnatchExitForwardSpeed));

    meWeaponBeforeSnatch = kWeaponNone;
    mfHealthBeforeSnatch = 0.0f;
    mActionLockoutTimer.Start();
    if (mpParams)
        mIdleTimer.SetDurationSeconds(mpParams->mfIdleAnimationDelay);
    mIdleTimer.Start();
    ClearPKMode(true);
    const CParamBlockWorld* world = CParamBlockWorld::spInstance;
    CGameOidAIHuman::InstantaneousScaryObject(mPosition, world ? world->mfExitBodysnatch : 0.0f, false, nullptr, 1.0f,
                                              false);
}
