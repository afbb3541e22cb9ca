/*
 * Builds an AI human from its parameter blocks, runs its share of each tick and takes it apart
 * again. The blocks are set first, since initialisation reads them to make the gun, the bomb and
 * the brain drain rate. Each tick the pre-collide update handles water, a requested zombie turn,
 * brain and ragdoll, and the post-collide update puts the ragdoll's result on the human. Requests
 * such as the zombie turn or a ragdoll on enable wait in flag bits until a fixed point acts on
 * them. The zombie set-up and the pulsing colour are static, shared by all humans and fed from the
 * world block.
 */
#include "game/ai/human/CGameOidAIHuman.h"

#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/system/CallTrace.h"
#include "framework/anim/CAnimObject.h"
#include "framework/anim/CAnimObjectSubHelper.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/effect/CSkeletonPool.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/object/PlaceableClass.h"
#include "framework/visual/CVisual.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/ai/heat/CHeatManager.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/behaviors/B_Flee.h"
#include "game/ai/behaviors/B_Investigate.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CMissionManager.h"
#include "game/props/CGameOidBomb.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CPropArchetype.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/weapons/CWeaponGenericGun.h"
#include "game/ai/CCorpseManager.h"
#include "game/state/CParamBlockWorld.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAIHuman)
EventDefinition CGameOidAIHuman::sHypnotizedEvent("Hypnotized", CGameOidAIHuman::s_ClassInfo);
EventDefinition CGameOidAIHuman::sBodySnatchedEvent("BodySnatched", CGameOidAIHuman::s_ClassInfo);

// These shared pointers stay null until a world block is applied and humanTakeWorldParams fills
// them. In the two-entry arrays index 0 is male and 1 female.
CParamBlockBehavior* CGameOidAIHuman::spZombieAttackBehavior = nullptr;
const CParamBlockProp* CGameOidAIHuman::spZombiePropParams = nullptr;
const CParamBlockAI_Base* CGameOidAIHuman::spZombieAIParams[2] = {};
const CParamBlockHumanSounds* CGameOidAIHuman::spZombieSounds[2] = {};
const CAnimObjectArchetype* CGameOidAIHuman::spZombieAnimObjects[2] = {};
const CParamBlockStunAndDamage* CGameOidAIHuman::spZombieExplode = nullptr;
const CMeshArchetype* CGameOidAIHuman::spBodysnatchAlertMesh = nullptr;
CGameOidAIHuman::EnemyFiredHook CGameOidAIHuman::spEnemyFiredHook = nullptr;
CGameOidAIHuman::BeaconRemovalHook CGameOidAIHuman::spBeaconRemovalHook = nullptr;

float CGameOidAIHuman::sfRadioactiveZombieTimeParameter = 0.0f;
uint8_t CGameOidAIHuman::sauRadioactiveZombieColor[4] = {0, 0, 0, 255};
uint32_t CGameOidAIHuman::suGameOidHumanAICount = 0;
const int CGameOidAIHuman::kPKHoverEffectBoneNums[4] = {210, 211, 220, 221};

namespace {

constexpr unsigned int kUnlockableZombies = 18;

} // namespace

CGameOidAIHuman::CGameOidAIHuman()
{
    SetGameOidType(kTagAIHuman);
    _addKind(kKindAIHuman);
    // The subtraction may wrap, which is intended: at clock 1000 the stamp becomes 2147484648, and
    // at clock 1500 the unsigned difference is still 2^31 + 500, so each timer reads as long run
    // out.
    const uint32_t longAgo = CGameTimer::GetMilliseconds() - kLongAgoMs;
    muMeleeStart = muReloadStart = muAimStart = muShotStart = muDodgeStart = longAgo;
    muDamageImmunityStart = muLastVoiceTime = muTimedStart = muLastContagionTime = muCrawlStart = longAgo;
    ++suGameOidHumanAICount;
}

CGameOidAIHuman::~CGameOidAIHuman()
{
    // The manager may be gone already at shutdown, hence the test. The human must leave its list
    // before the memory goes.
    if (CCorpseManager* corpses = CCorpseManager::Instance())
        corpses->Remove(this);
    if (mpDisintegrationSkeleton)
    {
        // The skeleton is on loan from the pool, so it is switched off and handed back, not
        // deleted.
        mpDisintegrationSkeleton->Disable();
        CSkeletonPool::ReleaseSkeleton(mpDisintegrationSkeleton);
        mpDisintegrationSkeleton = nullptr;
    }
    // This call is virtual, but from a destructor it runs this class's version. A subclass that
    // holds more must free it in its own destructor.
    _cleanupPKCarryEffect();
    _stopRagDoll();
    delete mpSubAnim;
    mpSubAnim = nullptr;
    _releaseDeepProbe();
    _shutdownPowers();
    --suGameOidHumanAICount;
}

// ---- blocks ----

void CGameOidAIHuman::SetAIParameterBlock(const CParamBlockAI_Base* block)
{
    CGameOidAI::SetAIParameterBlock(block);
    // GetAs is not const, so the cast strips const for the query alone. A block of another type
    // gives null, and the code that reads human values tests mpHumanParams for that.
    mpHumanParams = block ? static_cast<const CParamBlockAIHuman*>(
                                const_cast<CParamBlockAI_Base*>(block)->GetAs(&CParamBlockAIHuman::s_ClassInfo))
                          : nullptr;
    const CParamBlockAIHuman* h = mpHumanParams;
    // Without a human block the timings and brain values keep what they had before.
    if (!h)
        return;
    // The block gives seconds while the stamps are in milliseconds, so a delay of 0.5 becomes 500
    // here, once, and not at each comparison.
    muShotLength = CGameTimer::SecondsToMilliseconds(h->mfFiringFrameDelay);
    muReloadLength = CGameTimer::SecondsToMilliseconds(h->mfReloadTime);
    muMeleeTime = CGameTimer::SecondsToMilliseconds(h->mfMeleeTime);
    muCrawlTime = CGameTimer::SecondsToMilliseconds(h->mfCrawlTime);
    muContagionInterval = kContagionIntervalMs;
    mfMaxBrainHealth = h->mfBrainHealth;
    // Setting a block also refills the brain, so a block swapped in later undoes any drain so far.
    mfBrainHealth = mfMaxBrainHealth;
    mpOverrideHypnosisBehavior = static_cast<CParamBlockBehavior*>(h->mpOverrideHypnosisBehavior);
}

// Keeps the block only if it is a human voice block; another type or null clears the pointer.
void CGameOidAIHuman::SetAISoundsParamBlock(const CParamBlockAISounds* block)
{
    mpHumanSounds = block ? static_cast<const CParamBlockHumanSounds*>(
                                const_cast<CParamBlockAISounds*>(block)->GetAs(&CParamBlockHumanSounds::s_ClassInfo))
                          : nullptr;
}

// ---- life cycle ----

uint32_t CGameOidAIHuman::_onInit()
{
    // A human never explodes as a prop does.
    if (mpParamBlock)
        const_cast<CParamBlockProp*>(mpParamBlock)->muFlagsA &= ~CParamBlockProp::kExplodesOnDeath;
    // A result other than 0 is a failure and goes straight back to the caller, before any gun,
    // bomb or helper of the human's own is made.
    const uint32_t result = CGameOidAI::_onInit();
    if (result != 0)
        return result;
    if (mpMesh)
    {
        _initAnims(mpMesh);
        // The old helper is freed first, so a second initialisation does not leak it. The new one
        // works on the current figure.
        delete mpSubAnim;
        mpSubAnim = new CAnimObjectSubHelper(mpMesh);
        // The first argument is an index from 0, one less than the number in the flag's name:
        // kFlag4 bits live in mauFlags[3].
        _setFlag(3, kFlag4CanSwim, mpMesh->HasAnimOfName("swim"));
    }
    const CParamBlockAIHuman* h = mpHumanParams;
    if (h && h->mpWeaponParams)
        _initWeapon();
    if (h && h->mpBombArchetype)
        _initBomb();
    muDamageImmunityWindow = kDamageImmunityMs;
    if (h)
    {
        // Spreads the whole brain over the run time: 100 health over 4 seconds drains 25 per
        // second. A run time of 0 gives rate 0 instead of a division by zero.
        mfProbeDrainRate = h->mfMindBulletDeathRunTime > 0.0f ? h->mfBrainHealth / h->mfMindBulletDeathRunTime : 0.0f;
        mbFemale = h->mbFemale;
        // The sex is held twice, as a bool and as a flag bit, so a change must set both.
        _setFlag(2, kFlag3Female, h->mbFemale);
    }
    // From here the figure's animation events reach HandleAnimNotificationEvent, which plays
    // footsteps and landings.
    if (mpMesh)
        mpMesh->mpListener = this;
    // This only files a request. The human starts as a human and turns in its first enabled
    // pre-collide update, if it is still alive then.
    if (CInventoryManager::Instance()->IsUnlockableSelected(kUnlockableZombies) && CanZombify() &&
        !CMissionManager::IsInAMission())
        TransformToZombie(false);
    _createBodysnatchAlert();
    return 0;
}

// Makes the gun, hands it to the base class and hangs it on the hand bone. On a failure the human
// stays unarmed and a warning is logged; initialisation itself goes on.
void CGameOidAIHuman::_initWeapon()
{
    const CParamBlockAIHuman* h = mpHumanParams;
    // Weapon blocks are game objects but not named objects: the reference is checked as a game object.
    const CParamBlockWeapon* params = ObjectReferenceAs<CParamBlockWeapon>(h->mpWeaponParams);
    if (!params)
    {
        Qorv::Log::Warning("AIHuman", "%s: \"Weapon Params\" names no weapon block", GetName());
        return;
    }
    auto* gun = new CWeaponGenericGun();
    // The gun is initialised before SetWeapon, so one that fails can be deleted with nothing
    // pointing to it.
    if (!gun->Initialize(this, params, false))
    {
        delete gun;
        Qorv::Log::Warning("AIHuman", "%s: its weapon did not initialise", GetName());
        return;
    }
    SetWeapon(gun);
    // The block holds degrees and the attachment takes radians: 90 becomes about 1.571.
    const float toRadians = Qorv::kPi / 180.0f;
    const Qorv::Vector3& deg = h->mWeaponAttachmentRotation;
    const Qorv::Vector3 rotation(deg.x * toRadians, deg.y * toRadians, deg.z * toRadians);
    // With no figure, or when the bone attachment fails, the gun gets the offset alone and the
    // rotation is not applied.
    if (!mpMesh || !gun->AttachToBone(mpMesh, kWeaponBone, h->mWeaponAttachmentOffset, rotation))
        gun->SetOffset(h->mWeaponAttachmentOffset);
}

// Needs mpHumanParams and its bomb archetype set, as _onInit checks before the call.
void CGameOidAIHuman::_initBomb()
{
    auto* archetype = static_cast<CObjectArchetype*>(
        static_cast<CNamedObject*>(mpHumanParams->mpBombArchetype)->GetAs(&CObjectArchetype::s_ClassInfo));
    CGameObject* made = archetype ? archetype->MakeObject() : nullptr;
    auto* bomb = made ? static_cast<CGameOidBomb*>(made->GetAs(&CGameOidBomb::s_ClassInfo)) : nullptr;
    if (!bomb)
    {
        // The archetype made an object of another type. Nobody else holds it yet, so it is
        // destroyed here.
        if (made)
            CGameObject::DestroyObject(made);
        Qorv::Log::Warning("AIHuman", "%s: \"Bomb Archetype\" makes no bomb", GetName());
        return;
    }
    mpBomb = bomb;
    // A carrier made asleep (disabled until woken) carries a sleeping bomb.
    if (IsEnabled())
        bomb->Enable();
    if (mpMesh)
        bomb->AttachToBone(mpMesh, kWeaponBone);
    // The script receives carrier, bomb and type in this order, and the count passed below must
    // match the array.
    const CScriptCallSeam::SArg args[] = {
        CScriptCallSeam::SArg::Object(static_cast<CGameObject*>(this)),
        CScriptCallSeam::SArg::Object(static_cast<CGameObject*>(bomb)),
        CScriptCallSeam::SArg::String(GetType()),
    };
    CScriptCallSeam::Call("GBL_OnPropCarrierSpawned", args, 3);
}

void CGameOidAIHuman::_onEnable()
{
    CGameOidAI::_onEnable();
    if (mpBomb)
        mpBomb->Enable();
    // Gun and bomb hang on the same hand bone, so the gun is put away while a bomb is carried.
    if (mpBomb && GetWeapon())
        GetWeapon()->SwitchFrom(true);
    if (mpDisintegrationSkeleton)
        mpDisintegrationSkeleton->Enable();
    // Asked by a release whose enable was deferred to the end of the frame.
    if ((mauFlags[2] & kFlag3RagDollOnEnable) && _ragDollIsAllowed())
    {
        // A stale throw velocity would fling the body, so the ragdoll starts from rest and just
        // drops.
        mThrowVelocity = Qorv::Vector3(0.0f, 0.0f, 0.0f);
        ChangeState(kStateThrownRagDoll);
    }
    // Cleared even when no ragdoll was allowed; otherwise some later, unrelated enable would knock
    // the human over.
    _setFlag(2, kFlag3RagDollOnEnable, false);
}

void CGameOidAIHuman::_onDisable()
{
    _bodysnatchAlert(false);
    // Keeps the ragdoll from reporting collisions to a human that is disabled.
    if (mpRagDoll)
        mpRagDoll->SetCollisionListener(nullptr);
    if (mpDisintegrationSkeleton)
        mpDisintegrationSkeleton->Disable();
    if (mpBomb)
        mpBomb->Disable();
    CGameOidAI::_onDisable();
}

void CGameOidAIHuman::_despawn()
{
    // The alien wearing this human must be let go before the body disappears, or it would keep
    // wearing a despawned one.
    if (mpSnatcher)
    {
        mpSnatcher->ReleaseBodySnatch();
        mpSnatcher = nullptr;
    }
    // A human that gets away while running in fear raises the heat.
    if (miMovingSubState == kMovingRunFear && mpHumanParams)
        if (CHeatManager* heat = CHeatManager::Instance())
            heat->AddHeat(mpHumanParams->mfHeatAddDespawnWhileFleeing);
    if (IsDead() && mpHumanParams)
        if (const auto* archetype = ObjectReferenceAs<CEffectArchetype>(mpHumanParams->mpDeathEffectArchetype))
            if (CVisual* effect = archetype->MakeVisual())
            {
                // The body goes now; its effect plays out on its own.
                effect->SetControlPos(mPosition);
                effect->DoFireAndForget();
            }
    if (mpBomb)
    {
        // The carried bomb goes with its carrier; the pointer is cleared so nothing updates it
        // afterwards.
        mpBomb->Despawn(true);
        mpBomb = nullptr;
    }
    _releaseDeepProbe();
}

// ---- updates ----

void CGameOidAIHuman::PreCollideUpdate(float dt)
{
    CGameOidAI::PreCollideUpdate(dt);
    // Tested after the base update, so a human disabled during it does no further work this tick.
    if (!IsEnabled())
        return;
    _updateZapEffect(dt);
    if (mpBomb && mpBomb->IsEnabled())
        mpBomb->UpdatePosition(dt);
    _updateWater();
    if (mauFlags[2] & kFlag3ZombieRequested)
    {
        if (!IsDead() && miState != kStateFadeOut && mpMesh)
        {
            // The state changes before the script is called, so the script already finds the human
            // in its transition.
            ChangeState(kStateZombieTransition);
            const CScriptCallSeam::SArg args[] = {CScriptCallSeam::SArg::Object(static_cast<CGameObject*>(this))};
            CScriptCallSeam::Call((mauFlags[2] & kFlag3ZombieByGun) ? "GBL_OnZombieProjectileTransform"
                                                                    : "GBL_OnZombieMeleeTransform",
                                  args, 1);
        }
        // Cleared whether or not the turn began: a request on a dead or fading human is dropped,
        // not tried again.
        _setFlag(2, kFlag3ZombieRequested, false);
    }
    UpdateBrainDrain(dt);
    _updateBrainHealth(dt);
    _updateRagDoll(dt);
    _updateBodysnatchAlert(dt);
}

void CGameOidAIHuman::_updateWater()
{
    // The surface must lie above the human's position: at height 10, water at 12 counts and water
    // at 10 does not.
    const bool inWater = mGroundState.IsUnderWater() && mGroundState.mfWaterHeight > mPosition.y;
    if (inWater == IsInWater())
        return;
    // The flag is set before the handlers run, so IsInWater already gives the new answer inside
    // them. They run once per crossing, not each tick.
    _setFlag(1, kFlag2InWater, inWater);
    if (inWater)
        _onEnterWater();
    else
        _onLeaveWater();
}

void CGameOidAIHuman::PostCollideUpdate(float dt)
{
    // The body's place comes first, so that the base update works from where the ragdoll has ended
    // up.
    _updateTransformFromRagDoll();
    CGameOidAI::PostCollideUpdate(dt);
}

void CGameOidAIHuman::UpdateAIState()
{
    // Read before the base update, which may switch behaviour; the pair of values shows whether a
    // flight has just ended.
    const int previous = GetCurrentBehavior();
    CGameOidAI::UpdateAIState();
    const int now = GetCurrentBehavior();
    if (mpBodysnatchAlert)
    {
        // Shown to a human that fights or flees the alien while it is ready to snatch.
        CGameOid* focus = GetMostInterestingObject();
        const CGameOidLocalAvatar* zeth =
            focus && focus->GetGameOidType() == kTagZeth ? CGameOidLocalAvatar::AsAlien(focus) : nullptr;
        _bodysnatchAlert((now == kBehaviorCombat || now == kBehaviorFlee) && zeth && zeth->IsInBodysnatchMode());
    }
    // After a flight the human cowers and looks around, unless a custom or hypnotised behaviour
    // has taken over and should not be disturbed. The current state may still refuse the request.
    if (previous == kBehaviorFlee && now != kBehaviorFlee && now != kBehaviorCustom && now != kBehaviorHypnotized)
        AIDesireCowerLookaround();
}

void CGameOidAIHuman::SeeObject(CGameOid* object, EInterestingObjectType type, float distSquared,
                                EFocusObjectPriority priority)
{
    CGameOidAI::SeeObject(object, type, distSquared, priority);
    const CParamBlockWorld* world = CParamBlockWorld::spInstance;
    if (!object || !world)
        return;
    Qorv::Vector3 at;
    object->GetProvidedPos(at);
    if (type == kInterestDeadBody)
        SeeObjectInstantaneous(at, world->mfDeadBodyFear, false, nullptr, 1.0f, false);
    else if (type == kInterestFrightenedActor)
        SeeObjectInstantaneous(at, world->mfFleeingNPCFear, false, nullptr, 1.0f, false);
    else if (type == kInterestWalkingActor && distSquared < world->mfHumanInteractDistance)
    {
        // Walking actors that are not humans give null and are passed over. False marks this as a
        // fresh offer, not the answer to one.
        if (auto* other = static_cast<CGameOidAIHuman*>(object->GetAs(&CGameOidAIHuman::s_ClassInfo)))
            HumanInteract(other, false);
    }
}

void CGameOidAIHuman::WonBrainBattle()
{
    Qorv::CallTrace::Record("CGameOidAIHuman::WonBrainBattle");
    _playHumanSound(CParamBlockHumanSounds::kBrainBattleZethLost);
}

B_Base* CGameOidAIHuman::_createInvestigateBehavior()
{
    return new B_Investigate();
}

B_Base* CGameOidAIHuman::_createFleeBehavior()
{
    return new B_Flee();
}

void* CGameOidAIHuman::GetAs(const void* classInfo)
{
    // The pointer leaves as void*, so a caller must cast it back to exactly the class it asked
    // for; with several base classes another cast could give a wrong address.
    if (classInfo == &s_ClassInfo)
        return this;
    return CGameOidAI::GetAs(classInfo);
}

// ---- all humans ----

void CGameOidAIHuman::SetZombieAIParams(const CParamBlockAI_Base* maleAI, const CParamBlockAI_Base* femaleAI,
                                        const CParamBlockHumanSounds* maleSounds,
                                        const CParamBlockHumanSounds* femaleSounds)
{
    spZombieAIParams[0] = maleAI;
    spZombieAIParams[1] = femaleAI;
    spZombieSounds[0] = maleSounds;
    spZombieSounds[1] = femaleSounds;
}

void CGameOidAIHuman::SetZombieAnimObjects(const CAnimObjectArchetype* male, const CAnimObjectArchetype* female)
{
    spZombieAnimObjects[0] = male;
    // Only the figures fall back to the male entry. A null female AI or sound block stays null.
    spZombieAnimObjects[1] = female ? female : male;
}

namespace {

// The zombie set-up and the bodysnatch alert come with the level's world block.
void humanTakeWorldParams(const CParamBlockWorld::SApplied& applied)
{
    CGameOidAIHuman::SetZombieAttackBehavior(applied.mpZombieCombatBehavior);
    CGameOidAIHuman::SetZombiePropParams(applied.mpZombieProps);
    CGameOidAIHuman::SetZombieAIParams(applied.mapZombieAI[0], applied.mapZombieAI[1], applied.mapZombieSounds[0],
                                       applied.mapZombieSounds[1]);
    CGameOidAIHuman::SetZombieAnimObjects(applied.mapZombieAnimObjects[0], applied.mapZombieAnimObjects[1]);
    CGameOidAIHuman::SetZombieExplodeStunAndDamage(applied.mpZombieExplode);
    CGameOidAIHuman::SetBodysnatchAlertMeshArchetype(applied.mpBodysnatchAlertMesh);
}
// The bool exists to run the registration during static initialisation, before any level applies
// its world block.
[[maybe_unused]] const bool sbHumanWorldParamsHook = CParamBlockWorld::AddAppliedHook(&humanTakeWorldParams);

} // namespace

void CGameOidAIHuman::GlobalUpdate(float dt)
{
    // Traced: the main game mode's phase order is checked by its calls.
    Qorv::CallTrace::Record("CGameOidAIHuman::GlobalUpdate");
    const CParamBlockWorld* world = CParamBlockWorld::spInstance;
    if (!world)
        return;
    const float cycle = world->mfRadioactiveCycleTime;
    // The overshoot is kept, so the pulse does not jump: with a cycle of 2 seconds, 1.9 plus 0.2
    // becomes 0.1.
    float t = sfRadioactiveZombieTimeParameter + dt;
    if (t > cycle)
        t -= cycle;
    sfRadioactiveZombieTimeParameter = t;
    // A cycle of 0 would divide by zero: the colour then stays at its base.
    const float a = cycle > 0.0f ? 0.5f + 0.5f * std::sin(2.0f * Qorv::kPi * t / cycle) : 0.0f;
    // The mix swings between the two colours. With a cycle of 2 seconds it is 0.5 at time 0, 1 at
    // 0.5 (all control) and 0 at 1.5 (all base). A channel going from 100 to 200 thus starts at
    // 150; fractions are cut off, and as the mix stays within 0 to 1 the result fits a byte.
    const Qorv::Color& base = world->mBaseRadioactiveZombieColor;
    const Qorv::Color& control = world->mZombieColorControl;
    const uint8_t from[4] = {base.r, base.g, base.b, base.a};
    const uint8_t to[4] = {control.r, control.g, control.b, control.a};
    for (int i = 0; i < 4; ++i)
        sauRadioactiveZombieColor[i] = static_cast<uint8_t>((1.0f - a) * from[i] + a * to[i]);
}
