// How an AI human takes damage by the kind of hit, dies, lies dead and goes:
// the Dying state with its death animations, the deep probe's run and the
// disintegration down to a burning skeleton; Dead with the corpse manager and
// FadeOut; and the death's report to the statistics.
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectSubHelper.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CSkeletonPool.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/render/CEffectShaders.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/hud/CMinimap.h"
#include "game/hud/CQEXHud.h"
#include "game/state/CInventoryManager.h"
#include "game/props/CGameOidBomb.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/StunZoneManager.h"
#include "game/weapons/CParamBlockWeaponZombieGun.h"
#include "game/weapons/projectiles/CProjectileDeepProbe.h"
#include "game/ai/CCorpseManager.h"

namespace {

// Cross-fade used for the falls and the probe run that begin a death; the beam and abduction
// branches of OnDyingEnter start no animation and do not use it.
constexpr float kDyingBlend = 0.2f;
constexpr float kFlinchBlend = 0.01f;
constexpr int kFlameBone = 201;
constexpr int kZombieBurstFlags = 10;
constexpr unsigned int kUnlockableZombieBite = 17;
// Stands in when the parameter block is missing or its run rate is zero, because OnDyingEnter
// divides a stride by this rate.
constexpr float kDefaultProbeRunRate = 3.0f;

// Damage actions the human tells apart beyond those the props name.
constexpr int32_t kActionMindBullet = 3;
constexpr int32_t kActionDeepProbe = 4;
constexpr int32_t kActionBrainPopKill = 10;
constexpr int32_t kActionZombieGun = 12;
constexpr int32_t kActionKnockBackA = 14;
constexpr int32_t kActionKnockBackB = 15;
constexpr int32_t kActionAbduction = 16;

using Inventory = CInventoryManager;

void count(Inventory::EInventoryItemGeneral item)
{
    Inventory::Instance()->IncrementItemCount(Inventory::InventoryItemSpec(item));
}

// Counts are kept per pair of designer type and event, so the same event raised by two designer
// types lands in two separate tallies.
void countAIEvent(int32_t designerType, unsigned int event)
{
    Inventory::Instance()->IncrementItemCount(
        Inventory::InventoryItemSpec(static_cast<Inventory::EDesignerType>(designerType),
                                     static_cast<Inventory::EAIEventType>(event)));
}

// General item and AI event (-1 none) of a death by damage type.
struct SDeathCount
{
    EDamageType type;
    int item;
    int event;
};

// _reportDeathToStatboard searches this table from the top and stops at the first match, so a
// second row for the same damage type would have no effect. A kDamageZapper death adds item 9 and
// event 1; a kDamageIonDet death adds item 13 and no event. Types without a row still get the kill
// event.
const SDeathCount kDeathCounts[] = {
    {kDamageZapper, 9, 1},           {kDamageDisintegrator, 12, -1},     {kDamageProbe, 11, 2},
    {kDamageIonDet, 13, -1},         {kDamageBallLightning, 14, 1},      {kDamageBallLightningZap, 14, 1},
    {kDamageGorboBelch, 28, -1},     {kDamageGorboHeatBeamEyes, 26, -1}, {kDamageGorboWindbreaker, 27, -1},
    {kDamageUfoBeam, 18, -1},        {kDamageUfoElectroCone, 21, -1},    {kDamageUfoPhaseSplitter, 20, -1},
    {kDamageUfoSonicBoom, 19, -1},
};

// The designer types whose kills count as general item 0.
bool countsAsKill(int32_t designerType)
{
    // Narrower than _isCountedDesignerType: types 2 and 8, for instance, pass that test and record
    // a kill event, yet add nothing to general item 0.
    switch (designerType)
    {
        case 1:
        case 3:
        case 5:
        case 6:
        case 7:
        case 10:
        case 11:
            return true;
        default:
            return false;
    }
}

// Carries the disintegration colour from its interpolator to the shaders.
Qorv::Color& disintegrationColour()
{
    // A single static object serves all humans. Its address is handed to SetEffectShader, so it
    // has to outlive the call to _onDisintegrate that fills it in.
    static Qorv::Color colour(255, 255, 255, 255);
    return colour;
}

} // namespace

void CGameOidAIHuman::StartDamageImmunity()
{
    // Only the start time is stored; _takeDamage compares the time elapsed since then with
    // muDamageImmunityWindow. A second call therefore restarts the full window.
    muDamageImmunityStart = CGameTimer::GetMilliseconds();
}

bool CGameOidAIHuman::_isCountedDesignerType() const
{
    // The gate for the death statistics: _drown and _reportDeathToStatboard record nothing for
    // types 0, 4 and 9.
    return miDesignerType != 0 && miDesignerType != 4 && miDesignerType != 9;
}

// ---- damage ----

void CGameOidAIHuman::_takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                                  EInflictorType inflictor)
{
    // Lost, not delayed: just out of a drop-off's car, or while the alien climbs in.
    if (CGameTimer::GetMilliseconds() - muDamageImmunityStart < muDamageImmunityWindow)
        return;
    if (miState == kStateBodySnatchTransIn)
        return;
    const CParamBlockAIHuman* h = mpHumanParams;
    const CParamBlockAI_Base* ai = GetAIParameterBlock();
    // These three are sampled before the hit is applied. Branches that need to know whether the
    // hit killed call IsDead again after the base class has run.
    const bool alive = !IsDead();
    const bool vulnerable = !IsInvulnerable();
    const bool drained = (mauFlags[0] & kFlag1SnatchDrained) != 0;
    // A changeable copy of the action, so that a beam hit on a human without a skeleton can be
    // turned into a plain one before it reaches the base class.
    int32_t kind = static_cast<int32_t>(action);
    switch (kind)
    {
        case kDamageActionZap:
            if (!alive || !vulnerable || drained)
                return;
            // This immunity skips only the Zapped state and its refresh flag; the damage below is
            // still passed on.
            if (!(h && h->mbImmuneToZapEffects))
            {
                _setFlag(0, kFlag1ZapRefreshed, true);
                ChangeState(kStateZapped);
            }
            CGameOidAI::_takeDamage(amount, action, type, hitPos, inflictor);
            return;
        case kActionMindBullet:
            // Recorded before the immunity test, so even a mind bullet without effect becomes the
            // last damage seen.
            meLastDamageAction = action;
            meLastDamageType = type;
            if ((h && h->mbImmuneToBrainDamage) || HasBrainBeenExtracted())
                return;
            // Mind bullets wear down brain health alone and do not go through the base damage.
            // There is no alive test, so a corpse can be worked on as well. The result is held at
            // zero: 10 left and a hit of 15 gives 0, not -5.
            mfBrainHealth -= amount;
            if (mfBrainHealth < 0.0f)
                mfBrainHealth = 0.0f;
            return;
        case kActionDeepProbe:
            if (!alive || !vulnerable)
                return;
            meLastDamageAction = action;
            meLastDamageType = type;
            // Immunity here covers the health damage only; the probe can still start the run
            // below. The damage that does go through is passed as a plain action with the probe
            // type.
            if (!(ai && ai->mbImmuneToProbeHealthDamage))
                CGameOidAI::_takeDamage(amount, kDamageActionPlain, kDamageProbe, hitPos, inflictor);
            // The run is reached through Die even if health is left, because it is a branch of the
            // Dying state. OnDyingEnter picks it by the last damage action.
            if (CanStartProbeRun())
            {
                // Must come before Die, since _playHumanSound refuses to speak for a dead human.
                _playHumanSound(CParamBlockHumanSounds::kDeepProbed);
                Die(inflictor);
            }
            return;
        case kDamageActionBeam:
        case kDamageActionMelee:
        case kDamageActionZombieMelee:
            if (kind == kDamageActionBeam && !(h && h->mbHasSkeleton))
                kind = kDamageActionPlain; // no skeleton to burn down to: an ordinary hit with the flinch
            if (!alive || !vulnerable)
                return;
            // Only a bite that would kill can infect: with 20 health left, an amount of 20
            // qualifies, while 19 is dealt as ordinary damage. A human already in transition or
            // immune to the transformation also takes the ordinary path.
            if (kind == kDamageActionZombieMelee && amount >= GetHealth() && CanZombify() &&
                miState != kStateZombieTransition && !(h && h->mbImmuneToZombieTransformation))
            {
                const CParamBlockWeaponZombieGun* gun = CParamBlockWeaponZombieGun::Instance();
                // The selected unlockable makes infection certain when the roll fails. Without the
                // zombie gun's parameter block it is the only way to infect.
                const bool infects = (gun && Qorv::frand1() < gun->GetZombieChanceToInfect()) ||
                                     CInventoryManager::Instance()->IsUnlockableSelected(kUnlockableZombieBite);
                if (infects)
                {
                    // Bitten: the health stays and the next pre-collide update transforms it.
                    _setFlag(2, kFlag3ZombieByGun, false);
                    _setFlag(2, kFlag3ZombieRequested, true);
                    return;
                }
            }
            // A drained human loses no health here but can still flinch below.
            if (!drained)
                CGameOidAI::_takeDamage(amount, static_cast<EDamageAction>(kind), type, hitPos, inflictor);
            // Only survivors flinch; a human killed by this hit is left to the animations of its
            // death. The flinch is a sub-animation that nothing here has to stop.
            if (!IsDead() && mpSubAnim)
                mpSubAnim->SubAnimationFireAndForget("DisintegratorReaction", kFlinchBlend);
            return;
        case kActionBrainPopKill:
            if (!alive || !vulnerable)
                return;
            CGameOidAI::_takeDamage(amount, action, type, hitPos, inflictor);
            // The base call may have killed the human, so death is asked for afresh; the brain
            // comes out only if this hit was fatal.
            if (IsDead())
                ExtractBrain(nullptr);
            return;
        case kActionZombieGun:
            // Immunity drops the hit completely. Otherwise it goes on as a plain action that keeps
            // the zombie gun's damage type, which the death statistics look up.
            if (!(ai && ai->mbImmuneToZombieHealthDamage))
                CGameOidAI::_takeDamage(amount, kDamageActionPlain, kDamageZombieGun, hitPos, inflictor);
            return;
        default:
            if (alive && vulnerable && !drained)
                CGameOidAI::_takeDamage(amount, static_cast<EDamageAction>(kind), type, hitPos, inflictor);
            return;
    }
}

// ---- death ----

void CGameOidAIHuman::Die(EInflictorType inflictor)
{
    // Read before the base call, which may itself change the state. The base still runs on a
    // repeated death, but the beacon hook and the zombie's burst below are limited to the first
    // one.
    const bool already = IsDead() || miState == kStateFadeOut;
    CGameOidProp::Die(inflictor);
    if (already)
        return;
    if (spBeaconRemovalHook)
        spBeaconRemovalHook(this);
    // A dying zombie bursts.
    if (IsZombie() && spZombieExplode)
        StunZoneManager::AddStunZone(mPosition, mPosition, kZombieBurstFlags, nullptr, true, spZombieExplode, inflictor,
                                     nullptr);
}

void CGameOidAIHuman::_handleDyingLogic()
{
    // A carried bomb does not outlive its carrier: it goes off or despawns as the parameters say.
    // Clearing the pointer keeps a later pass from touching it again.
    if (mpBomb)
    {
        if (mpHumanParams && mpHumanParams->mbDetonateCarriedBombOnDeath)
            mpBomb->GoBoom();
        else
            mpBomb->Despawn(true);
        mpBomb = nullptr;
    }
    if (miDesignerType != 2)
        if (CQEXHud* hud = CQEXHud::Instance())
            hud->RemoveBlip(CMapBlip::ENEMY, this);
    // The report has to precede the change to Dying: it looks up meLastDamageType, which
    // OnDyingEnter may overwrite with kDamageStandard.
    _reportDeathToStatboard();
    // A thrown ragdoll keeps flying and lies dead where it settles.
    if (miState != kStateThrownRagDoll)
        ChangeState(kStateDying);
}

void CGameOidAIHuman::_drown()
{
    CGameOidProp::_drown();
    if (!_isCountedDesignerType())
        return;
    // These two counts come on top of whatever the base class does for drowning, and only for the
    // designer types that are counted.
    count(static_cast<Inventory::EInventoryItemGeneral>(31));
    countAIEvent(miDesignerType, 3);
}

void CGameOidAIHuman::_reportDeathToStatboard()
{
    if (!_isCountedDesignerType())
        return;
    for (const SDeathCount& row : kDeathCounts)
    {
        if (row.type != meLastDamageType)
            continue;
        count(static_cast<Inventory::EInventoryItemGeneral>(row.item));
        // A row with -1 adds its general item but no AI event.
        if (row.event >= 0)
            countAIEvent(miDesignerType, static_cast<unsigned int>(row.event));
        break;
    }
    // Added whatever the damage type was. A designer type 3 killed by kDamageProbe thus makes four
    // counts: item 11, event 2, the kill event and item 0. A type 8 killed by kDamageIonDet makes
    // two: item 13 and the kill event.
    countAIEvent(miDesignerType, Inventory::kAIEventKill);
    if (countsAsKill(miDesignerType))
        count(static_cast<Inventory::EInventoryItemGeneral>(0));
}

float CGameOidAIHuman::_deathUntilFade(int action) const
{
    // The result is compared with mfTimeInState in OnDying, so it is the length of the stay in
    // Dying. Without parameters it is 0, and the human goes on to Dead as soon as time has passed
    // in the state.
    const CParamBlockAIHuman* h = mpHumanParams;
    if (!h)
        return 0.0f;
    switch (action)
    {
        case kDamageActionZap:
            return h->mfDeathTilFadeZap;
        case kDamageActionBeam:
            return h->mfDeathTilFadeDisintegrator;
        case kActionMindBullet:
            return h->mfDeathTilFadeMindBullets;
        case kActionDeepProbe:
            return h->mfMindBulletDeathFade;
        default:
            return h->mfDeathTilFadeStandard;
    }
}

// ---- Dying (9) ----

void CGameOidAIHuman::OnDyingEnter()
{
    mfSpeed = 0.0f;
    mfTargetSpeed = 0.0f;
    int32_t a = static_cast<int32_t>(meLastDamageAction);
    // Actions with no death of their own, and values outside 0 to 16, are rewritten as a plain
    // standard death. The members are changed too, not just the local copy, because OnDying reads
    // meLastDamageAction again on its updates.
    if (a == kActionMindBullet || a == kDamageActionShrink || a > kActionAbduction || a < 0)
    {
        meLastDamageAction = kDamageActionPlain;
        meLastDamageType = kDamageStandard;
        a = kDamageActionPlain;
    }
    switch (a)
    {
        case kDamageActionBeam:
            // No death animation is started: the setup pauses the current one, so the body burns
            // in the pose it had when hit.
            _disintegrateSetup();
            _setMotionScheme(kMotionBodiless);
            return;
        case kActionDeepProbe:
        {
            // The probed human runs off in a random direction until its brain is drained.
            _setFlag(1, kFlag2DeepProbed, true);
            const float yaw = Qorv::frand(2.0f * Qorv::kPi);
            SetTargetYaw(yaw);
            // Writing the facing yaw directly turns the body at once instead of gradually through
            // _adjustAngle.
            mfFacingYaw = yaw;
            const float rate = mpHumanParams && mpHumanParams->mfRunRate != 0.0f ? mpHumanParams->mfRunRate
                                                                                 : kDefaultProbeRunRate;
            mfTargetSpeed = rate;
            const CParamBlockAI_Base* ai = GetAIParameterBlock();
            const float stride = ai ? ai->mfDeepprobeRunStride : 0.0f;
            // Stride length over speed gives the time one stride should take, which keeps the feet
            // in step with the ground: a stride of 1.5 at a rate of 3 gives 0.5.
            SetAnimationScaled("DeepProbeRun", stride / rate, true, kDyingBlend);
            _setMotionScheme(kMotionSelfMovingSphere);
            return;
        }
        case kDamageActionCollision:
        case kActionKnockBackA:
        case kActionKnockBackB:
            SetAnimation("knockbackfall", false, kDyingBlend);
            _setMotionScheme(kMotionBodiless);
            return;
        case kActionAbduction:
            // No fall is played. OnDying sees IsAbducted and goes to Dead without waiting, and
            // OnDead passes straight on to FadeOut.
            _setFlag(1, kFlag2Abducted, true);
            _setMotionScheme(kMotionBodiless);
            return;
        default:
            SetAnimation(_randomlyPickAnimation("Death", "Death2", nullptr), false, kDyingBlend);
            _setMotionScheme(kMotionBodiless);
            return;
    }
}

void CGameOidAIHuman::OnDying(float dt)
{
    const int32_t a = static_cast<int32_t>(meLastDamageAction);
    // Beam deaths are left out because _onDisintegrate decides when they end. A probed human stays
    // until its brain is drained; an abducted one skips the wait.
    if (a != kDamageActionBeam && (IsAbducted() || mfTimeInState > _deathUntilFade(a)) && !IsDeepProbed())
    {
        ChangeState(kStateDead);
        return;
    }
    if (mauFlags[0] & kFlag1BrainPopPending)
    {
        // Cleared before the extraction so that one request takes the brain only once.
        _setFlag(0, kFlag1BrainPopPending, false);
        ExtractBrain(nullptr);
    }
    if (a == kDamageActionBeam)
    {
        _onDisintegrate(dt);
        return;
    }
    if (a != kActionDeepProbe || !IsDeepProbed())
        return;
    // Drains by time: with 10 brain health, a drain rate of 2 and a multiplier of 1 the run lasts
    // about 5 seconds. If the probe is gone, the brain health drops to zero and the run ends in
    // this same update.
    if (const CProjectileDeepProbe* probe = GetDeepProbe())
        mfBrainHealth -= dt * mfProbeDrainRate * probe->GetDrainMultiplier();
    else
        mfBrainHealth = 0.0f;
    if (mfBrainHealth > 0.0f)
        return;
    ExtractBrain(nullptr);
    // Ends the exemption in the test at the top of OnDying, so a later update can move on to Dead.
    // The human stops and falls in the meantime.
    _setFlag(1, kFlag2DeepProbed, false);
    mfTargetSpeed = 0.0f;
    SetAnimation(_randomlyPickAnimation("Death", "Death2", nullptr), false, kDyingBlend);
}

// ---- disintegration ----

void CGameOidAIHuman::_disintegrateSetup()
{
    if (!mpMesh)
        return;
    const int current = mpMesh->GetCurAnim();
    // A negative index means no animation is current. Pausing comes before the skeleton is
    // fetched, so the body holds one pose from then on.
    if (current >= 0)
        mpMesh->SetAnimPause(current, 1);
    // Borrowed from the pool and given back at the end of _onDisintegrate. The result may be null;
    // the later steps test for that and then run without a skeleton.
    mpDisintegrationSkeleton = CSkeletonPool::GetSkeleton(mpMesh);
    mbDisintegrating = true;
    _setFlag(1, kFlag2Disintegrating, true);
    // Phase 0 runs from black to red. Later phases reuse this same interpolator, each with its own
    // timer from the skeleton pool.
    mDisintegrationColor.Start(Qorv::Color(0, 0, 0, 255), Qorv::Color(255, 0, 0, 255),
                               CSkeletonPool::GetDisintegrateTimer(0));
    miDisintegrationPhase = 0;
    if (const auto* archetype = ObjectReferenceAs<CVisualArchetype>(CVisualArchetype::GetArchetype("NPC_DeathFlame")))
    {
        if (CVisual* flame = archetype->MakeVisual())
        {
            flame->SetControlPos(mPosition);
            MoveVisualToBone(flame, mpMesh, kFlameBone, Qorv::Matrix4::IDENTITY);
            flame->Enable();
            // No pointer to the flame is kept, so it must end by itself. An effect has its own
            // switch for this; other visuals use the general call.
            if (CEffect* effect = static_cast<CEffect*>(flame->GetAs(&CEffect::s_ClassInfo)))
                effect->SetFireAndForget(true);
            else
                flame->DoFireAndForget();
        }
    }
    if (mpHumanParams)
        if (CSoundArchetype* sound = ObjectReferenceAs<CSoundArchetype>(mpHumanParams->mpDisintegrationSoundArch))
            SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
}

// A small state machine driven by one interpolator: while it runs, the current phase draws; once
// it has stopped, the next phase is set up and started. Phase 0 colours the body red, 1 fades it
// out over the skeleton, 2 waits with the bare skeleton, and 3 dissolves that and finishes the
// death.
void CGameOidAIHuman::_onDisintegrate(float dt)
{
    if (!mpMesh)
        return;
    Qorv::Quat rot;
    GetProvidedRot(rot);
    if (mpDisintegrationSkeleton)
        mpDisintegrationSkeleton->SetPosRot(mPosition, rot);
    Qorv::Color& colour = disintegrationColour();
    Qorv::GfxObject* gfx = mpMesh->GetGfxObject();
    // Sampled before Update, so the update in which the interpolator reaches its end still draws
    // the final colour. The phase changes on the following update.
    const bool running = mDisintegrationColor.IsActive();
    if (running)
    {
        mDisintegrationColor.Update(dt);
        mDisintegrationColor.GetCurrentAsInt(colour);
    }
    switch (miDisintegrationPhase)
    {
        case 0:
            if (running)
            {
                if (gfx)
                    gfx->SetEffectShader(&CConstantColorShader::GetInstance(), &colour);
                return;
            }
            miDisintegrationPhase = 1;
            // Shown just as the body starts to fade, so the bones appear through it.
            if (mpDisintegrationSkeleton)
                mpDisintegrationSkeleton->Enable();
            mDisintegrationColor.Start(Qorv::Color(255, 0, 0, 255), Qorv::Color(255, 0, 0, 0),
                                       CSkeletonPool::GetDisintegrateTimer(1));
            return;
        case 1:
            if (running)
            {
                if (gfx)
                    gfx->SetEffectShader(&CConstantColorShader::GetInstance(), &colour);
                // The fade needs the mesh's own alpha as well as the alpha in the shader colour.
                mpMesh->SetAlpha(colour.a);
                return;
            }
            miDisintegrationPhase = 2;
            // The shader is taken off before the mesh is hidden, as the mesh is enabled again when
            // the last phase ends.
            if (gfx)
                gfx->ClearEffectShader();
            mpMesh->Disable();
            // Phase 2 does not use the colour; the interpolator serves purely as a timer here.
            mDisintegrationColor.Start(Qorv::Color(0, 0, 0, 255), Qorv::Color(0, 0, 0, 0),
                                       CSkeletonPool::GetDisintegrateTimer(2));
            return;
        case 2:
            if (running)
                return;
            miDisintegrationPhase = 3;
            // Only the alpha matters now: it climbs from 1 to 255 and is passed to the pool as the
            // skeleton's disintegration value.
            mDisintegrationColor.Start(Qorv::Color(0, 0, 0, 1), Qorv::Color(0, 0, 0, 255),
                                       CSkeletonPool::GetDisintegrateTimer(3));
            return;
        default:
            if (running)
            {
                if (mpDisintegrationSkeleton)
                    CSkeletonPool::SetDisintegrationValue(mpDisintegrationSkeleton, colour.a);
                return;
            }
            if (mpDisintegrationSkeleton)
            {
                mpDisintegrationSkeleton->Disable();
                CSkeletonPool::ReleaseSkeleton(mpDisintegrationSkeleton);
                // The pool owns the skeleton again, so the pointer must not be used after this.
                mpDisintegrationSkeleton = nullptr;
            }
            mpMesh->Enable();
            // The way out for beam deaths, which the time test in OnDying passes over.
            _die();
            return;
    }
}

// ---- Dead (6) and FadeOut (7) ----

void CGameOidAIHuman::OnDeadEnter()
{
    CGameOidProp::OnDeadEnter();
    // Brain health is set afresh on entry: a dead human that is not being probed gets the separate
    // maximum for the dead, others the normal value.
    if (mpHumanParams)
        mfBrainHealth = IsDead() && !IsDeepProbed() ? mpHumanParams->mfMaxDeadBrainHealth : mpHumanParams->mfBrainHealth;
    if (CCorpseManager* corpses = CCorpseManager::Instance())
        corpses->Add(this);
    // A body still driven by its ragdoll keeps its motion scheme; switching it to bodiless would
    // take the movement away from the ragdoll.
    if (!(mauFlags[2] & kFlag3RagDollDrives))
        _setMotionScheme(kMotionBodiless);
}

void CGameOidAIHuman::OnDead(float)
{
    // Tested before the brain, so an abducted human fades even if its brain could still be taken.
    if (IsAbducted())
    {
        ChangeState(kStateFadeOut);
        return;
    }
    // Its brain may still be taken: it lies until then.
    if (IsBrainExtractable())
        return;
    const float untilFade = mpParamBlock ? mpParamBlock->mfDeathTimeUntilFade : 0.0f;
    // The time keeps running while the brain holds the corpse here. If the brain is taken after
    // the delay has already passed, the fade starts on the next update.
    if (mfTimeInState > untilFade)
        ChangeState(kStateFadeOut);
}

void CGameOidAIHuman::OnDeadLeave()
{
    CGameOidProp::OnDeadLeave();
    // Pairs with the Add in OnDeadEnter, so the manager does not hold a human that has left Dead.
    if (CCorpseManager* corpses = CCorpseManager::Instance())
        corpses->Remove(this);
}

void CGameOidAIHuman::OnFadeOutEnter()
{
    CGameOidProp::OnFadeOutEnter();
    if (!mpPhysicsBody)
        return;
    Qorv::Quat rot;
    // Built from the yaw alone, which removes tilt the body may have picked up while falling.
    Qorv::muBuildQuatFromYaw(rot, mfFacingYaw);
    mpPhysicsBody->SetRot(rot);
}
