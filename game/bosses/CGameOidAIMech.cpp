/*
 * Runs the boss mech: a state machine on top of the humanoid boss, with a shield, knock-downs and
 * reports to the level script. Requests, as a rule gated by CanDesireChangeState, change the
 * state, and three tables indexed by state give its enter, tick and leave handlers. Damage has its
 * own path: it may start a knock-down, then goes to the shield while that is up and otherwise to
 * health. Timers keep a start and a length in game milliseconds and compare by unsigned
 * subtraction. What _onInit makes, _destroyOwned frees; what _onEnable registers, _onDisable takes
 * back.
 */
#include "game/bosses/CGameOidAIMech.h"

#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/gfx/anim/AnimEventTrack.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffect.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CLocator.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/render/CEffectShaders.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/ai/CAIArchetype.h"
#include "game/ai/behaviors/B_Debug.h"
#include "game/bosses/CParamBlockAIMech.h"
#include "game/bosses/LuaLibMech.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/props/CParamBlockProp.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidAIMech)
QORV_DEFINE_MECH_FIGHTER_GETAS(CGameOidAIMech, CGameOidHumanoidBoss)

char* CGameOidAIMech::smaeId_LEFT_FOOTSTEP = nullptr;
// These ids are shared by all mechs. They are null until _onInit looks them up by name, and stay
// so if there is no id store by then.
char* CGameOidAIMech::smaeId_RIGHT_FOOTSTEP = nullptr;
char* CGameOidAIMech::smaeId_STOMP = nullptr;
char* CGameOidAIMech::smaeId_STOMPBIG = nullptr;
char* CGameOidAIMech::smaeId_KICK = nullptr;
char* CGameOidAIMech::smaeId_EMP_START = nullptr;
char* CGameOidAIMech::smaeId_EMP_TRIGGER = nullptr;
char* CGameOidAIMech::smaeId_THROW_DIG = nullptr;
char* CGameOidAIMech::smaeId_THROW_RELEASE = nullptr;
char* CGameOidAIMech::smaeId_SUMMON_STOMP = nullptr;
char* CGameOidAIMech::smaeId_JUMP_LAND = nullptr;

using M = CGameOidAIMech;

// The humanoid boss's tables for 0 to 26 but Dying (9) and the melee's leave (15).
const M::MechTick M::sMechStateHandlers[kMechStateCount] = {
    &M::OnIdle,
    &M::OnThrown,
    &M::OnThrownRemote,
    &M::OnPKHover,
    &M::OnPKHoverRemote,
    &M::OnCarried,
    &M::OnDead,
    &M::OnFadeOut,
    &M::OnMoving,
    &M::OnDying, // the mech's own
    &M::OnZapped,
    &M::OnNothing,
    &M::OnStunned,
    &M::OnAim,
    &M::OnFire,
    &M::OnMelee, // the boss's
    &M::OnDodge,
    &M::OnReload,
    &M::OnSimpleTimed,
    &M::OnDistraction,
    &M::OnCower,
    &M::OnPlantBomb,
    &M::OnThrownRagDoll,
    &M::OnHoverRagDoll,
    &M::OnNothing,
    &M::OnTransitionFromInteract,
    &M::OnZombieTransition,
    &M::OnStomp,
    &M::OnKick,
    &M::OnRamCharge,
    &M::OnRam,
    &M::OnRamStop,
    &M::OnRamSmash,
    &M::OnKnockDown,
    &M::OnKnockDownNoVuln,
    &M::OnKnockedDown,
    &M::OnGetUp,
    &M::OnEMPSlam,
    &M::OnRockThrow,
    &M::OnHealRockSummon,
    &M::OnHeal,
    &M::OnJump,
    &M::OnAttackLandingPad,
    &M::OnMechTaunt,
    &M::OnEyeBeam,
};
// All three tables are indexed by the state number, so their order must match entry for entry; a
// missing entry would leave a null handler at the end. The mech's own states begin at 27 with the
// stomp. State 4 shares the enter handler of state 3 but has its own tick and leave.
const M::MechTransition M::sMechEnteringStateHandlers[kMechStateCount] = {
    &M::OnIdleEnter,
    &M::OnThrownEnter,
    &M::OnThrownRemoteEnter,
    &M::OnPKHoverEnter,
    &M::OnPKHoverEnter,
    &M::OnCarriedEnter,
    &M::OnDeadEnter,
    &M::OnFadeOutEnter,
    &M::OnMovingEnter,
    &M::OnDyingEnter, // the mech's own
    &M::OnZappedEnter,
    &M::OnBodySnatchTransInEnter,
    &M::OnStunnedEnter,
    &M::OnAimEnter,
    &M::OnFireEnter,
    &M::OnMeleeEnter, // the boss's
    &M::OnDodgeEnter,
    &M::OnReloadEnter,
    &M::OnSimpleTimedEnter,
    &M::OnDistractionEnter,
    &M::OnCowerEnter,
    &M::OnPlantBombEnter,
    &M::OnThrownRagDollEnter,
    &M::OnHoverRagDollEnter,
    &M::OnNothingEnter,
    &M::OnTransitionFromInteractEnter,
    &M::OnZombieTransitionEnter,
    &M::OnStompEnter,
    &M::OnKickEnter,
    &M::OnRamChargeEnter,
    &M::OnRamEnter,
    &M::OnRamStopEnter,
    &M::OnRamSmashEnter,
    &M::OnKnockDownEnter,
    &M::OnKnockDownNoVulnEnter,
    &M::OnKnockedDownEnter,
    &M::OnGetUpEnter,
    &M::OnEMPSlamEnter,
    &M::OnRockThrowEnter,
    &M::OnHealRockSummonEnter,
    &M::OnHealEnter,
    &M::OnJumpEnter,
    &M::OnAttackLandingPadEnter,
    &M::OnMechTauntEnter,
    &M::OnEyeBeamEnter,
};
// Three states to a row: the entry in row r and column c, both counted from 0, is state 3r + c, so
// OnMeleeLeave in row 5, column 0 is state 15. States from 27 on with nothing to clean up use
// OnMechNothingLeave, the earlier ones OnNothingLeave.
const M::MechTransition M::sMechLeavingStateHandlers[kMechStateCount] = {
    &M::OnIdleLeave,        &M::OnThrownLeave,        &M::OnThrownRemoteLeave,
    &M::OnPKHoverLeave,     &M::OnPKHoverRemoteLeave, &M::OnCarriedLeave,
    &M::OnDeadLeave,        &M::OnFadeOutLeave,       &M::OnMovingLeave,
    &M::OnDyingLeave,       &M::OnZappedLeave,        &M::OnBodySnatchTransInLeave,
    &M::OnStunnedLeave,     &M::OnNothingLeave,       &M::OnFireLeave,
    &M::OnMeleeLeave,       &M::OnDodgeLeave,         &M::OnNothingLeave,
    &M::OnNothingLeave,     &M::OnNothingLeave,       &M::OnCowerLeave,
    &M::OnNothingLeave,     &M::OnThrownRagDollLeave, &M::OnHoverRagDollLeave,
    &M::OnNothingLeave,     &M::OnNothingLeave,       &M::OnZombieTransitionLeave,
    &M::OnStompLeave,       &M::OnKickLeave,          &M::OnMechNothingLeave,
    &M::OnRamLeave,         &M::OnMechNothingLeave,   &M::OnMechNothingLeave,
    &M::OnMechNothingLeave, &M::OnMechNothingLeave,   &M::OnKnockedDownLeave,
    &M::OnGetUpLeave,       &M::OnEMPSlamLeave,       &M::OnRockThrowLeave,
    &M::OnHealRockSummonLeave, &M::OnHealLeave,       &M::OnJumpLeave,
    &M::OnMechNothingLeave, &M::OnMechTauntLeave,     &M::OnEyeBeamLeave,
};

namespace {

// Half the range of the 32-bit clock. A timer started at now - kLongAgo has already run 0x80000000
// ms, about 24 days, and so counts as run out. At now = 1000 the start wraps to 0x800003E8, and
// the subtraction still gives 0x80000000.
constexpr uint32_t kLongAgo = 0x80000000u;
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.5707964f;
// In half turns, so 0.18 degrees.
constexpr float kTurnDeadBand = 0.001f;
// The AI human's flag byte and bit the mech sets; nothing reads it.
constexpr int kMechHumanFlagByte = 3;
constexpr uint8_t kMechHumanFlagBit = 0x20;
// In the order of the bone slots: _onInit turns each tag into the figure's bone index and stores
// it under the same slot in maiBones.
const int kBoneTags[CGameOidAIMech::kBoneCount] = {3, 1, 2, 8, 7, 9};

// _onInit turns looping off for these, so that they come to an end; states such as OnKnockDown and
// OnGetUp wait for GetAnimIsDone to move on. The lying loops are not listed, because OnKnockedDown
// ends by its timer.
const char* const kNonLoopingAnims[] = {
    "stomp",         "prestomp",           "kick",           "ramcharge",       "ramstop",
    "ramsmash",      "knockdown_front",    "knockdown_front_getup", "knockdown_rear", "knockdown_rear_getup",
    "emp_slam_charge", "emp_slam",         "rock_dig",       "rock_throw",      "rock_summon_stomp",
    "jump_begin",    "jump_end",           "landingpad_stomp", "taunt3",        "eyebeam_enter_turret",
    "eyebeam_turret", "eyebeam_charge",    "eyebeam_fire",
};

CGameOidAI* makeMech()
{
    return new CGameOidAIMech();
}

// The debug pad's rows for the boss mech, tested in the order 0, 2, 3, 1, 10, 8, 9.
bool driveMech(CGameOidAI& ai, const SDebugStick& stick)
{
    auto* mech = static_cast<CGameOidAIMech*>(ai.GetAs(&CGameOidAIMech::s_ClassInfo));
    // False tells the caller that this AI is not a mech, so another driver may take it.
    if (!mech)
        return false;
    using P = DebugPad;
    // One request per call: of several held buttons the first in this order wins, and the stick
    // moves the mech only when none of them is held.
    if (P::Held(0))
        mech->AIDesireMove(CGameOidAI::kMovingBackup, stick.yaw);
    else if (P::Held(2))
        mech->AIDesireTaunt(stick.yaw);
    else if (P::Held(3))
        mech->AIDesireStomp();
    else if (P::Held(1))
        mech->AIDesireRam(stick.yaw);
    else if (P::Held(10))
        mech->AIDesireKick(stick.yaw);
    else if (P::Held(8))
        mech->AIDesireRangeAttack(stick.yaw, 0.0f, 0.0f);
    else if (P::Held(9))
        mech->AIDesireMeleeAttack(stick.yaw);
    else if (DebugStickMovingSubState(stick) >= 0)
        mech->AIDesireMove(DebugStickMovingSubState(stick), stick.yaw);
    else
        mech->AIDesireIdle(stick.yaw);
    return true;
}

// The AI room makes and drives the bosses without knowing them.
[[maybe_unused]] const bool sbMechMaker = CAIArchetype::RegisterMaker(CParamBlockAIMech::s_ClassInfo, &makeMech);
// The value itself is not needed: initialising it makes the registration run during static
// initialisation, before any code asks for it.
[[maybe_unused]] const bool sbMechDriver = B_Debug::RegisterDriver(&driveMech);

// Gives the event system the untyped receiver it passes around. Registering and unregistering must
// both name this same function, or the entry is not found again.
void knockedDownThunk(Qorv::Event& event, void* mech)
{
    CGameOidAIMech::OnPlayerKnockedDownCallback(event, static_cast<CGameOidAIMech*>(mech));
}

// A visual of the archetype reference, or null.
CVisual* mechMakeVisual(void* reference)
{
    auto* archetype = ObjectReferenceAs<CVisualArchetype>(reference);
    return archetype ? archetype->MakeVisual() : nullptr;
}

template <class T>
void mechDestroyVisual(T*& visual)
{
    // The pointer is taken by reference and set to null, so destroying twice does no harm. It is a
    // template because the members have different visual types.
    if (visual)
        CVisual::DestroyObject(visual);
    visual = nullptr;
}

void mechDestroySound(CSound*& sound)
{
    SoundManager::DestroySound(sound);
    sound = nullptr;
}

CSound* mechPersistentSound(void* reference)
{
    auto* archetype = ObjectReferenceAs<CSoundArchetype>(reference);
    return archetype ? SoundManager::CreatePersistent(archetype) : nullptr;
}

float wrapPi(float yaw)
{
    if (yaw > kPi)
        yaw -= 2.0f * kPi;
    else if (yaw < -kPi)
        yaw += 2.0f * kPi;
    return yaw;
}

// Turns yaw toward target at rate times five times the error in half turns;
// the ram clamps that factor to one.
void mechTurn(float& yaw, float target, float rate, bool clamp, float dt)
{
    // The error is in half turns, brought into -1 to 1 so that the turn takes the short way. From
    // yaw 3.0 to target -3.0 it is 1.91, which becomes -0.09, so the yaw goes up through pi
    // instead of back through 0.
    float d = (yaw - target) / kPi;
    if (d > 1.0f)
        d -= 2.0f;
    else if (d < -1.0f)
        d += 2.0f;
    // An error of 0.001 half turns or less is no error.
    if (std::fabs(d) > kTurnDeadBand)
    {
        // An error of 0.1 half turns gives a factor of 0.5, so at rate 2 and a dt of 0.05 the yaw
        // moves 0.05 radians. Clamped, any error from 0.2 half turns (36 degrees) up turns at the
        // plain rate; unclamped, the factor can reach 5.
        d *= 5.0f;
        if (clamp)
            d = d > 1.0f ? 1.0f : (d < -1.0f ? -1.0f : d);
        // Subtracted because the error is yaw minus target.
        yaw -= dt * d * rate;
    }
    yaw = wrapPi(yaw);
}

// Only these damage types can knock the mech down. Others still hurt it but do not change its
// state here.
bool knocksDown(EDamageType type)
{
    switch (type)
    {
        case kDamageGorboClub:
        case kDamageGorboClubbed:
        case kDamageGorboHeatBeamEyes:
        case kDamageGorboThrow:
        case kDamageGorboWindbreaker:
            return true;
        default:
            return false;
    }
}

void callScript(const char* name)
{
    CScriptCallSeam::Call(name, nullptr, 0);
}

void callScript(const char* name, const CScriptCallSeam::SArg& arg)
{
    CScriptCallSeam::Call(name, &arg, 1);
}

} // namespace

CGameOidAIMech::CGameOidAIMech()
{
    const uint32_t now = CGameTimer::GetMilliseconds();
    // All timers begin as run out, so nothing is pending and the first suitable blow may knock the
    // mech down.
    muActionTimerStart = now - kLongAgo;
    muLastDamageTime = now - kLongAgo;
    muKnockDownImmunityStart = now - kLongAgo;
    muPendingSuccessStart = now - kLongAgo;
    SetGameOidFlags(GetGameOidFlags() | kOidFlagStopsSimulated);
    // The player's mech's zones collect only props that carry this bit.
    muStatusB = static_cast<uint8_t>(muStatusB & ~kStatusBHitByMechZones);
    _setAIFlag(kAIFlagBoss, true);
    _addKind(kKindBossMech);
    // Hands this mech to the script library; the destructor shuts the library down again.
    LuaLibMech::Init(this);
}

CGameOidAIMech::~CGameOidAIMech()
{
    _destroyRamZones();
    _destroyOwned();
    LuaLibMech::Shutdown();
    // The event system keeps this object as receiver and would otherwise call into a destroyed
    // mech.
    Qorv::UnregisterAllEventsForReceiver(this);
    // Needed only for a mech destroyed while still enabled, since _onDisable clears the flag. The
    // collision world holds pointers to these members, so they must be out of it before the memory
    // goes.
    if (mbSpheresRegistered)
        for (ISect::Sphere& sphere : maSpheres)
            ISect::RemoveWorldSphere(&sphere);
}

// Frees the visuals and sounds the mech owns, those of _onInit as well as those of its states.
// Each pointer becomes null, so it may run more than once, as it does before _onInit makes new
// ones. A new owned visual or sound has to be added here.
void CGameOidAIMech::_destroyOwned()
{
    mechDestroyVisual(mapEMPHandEffects[0]);
    mechDestroyVisual(mapEMPHandEffects[1]);
    mechDestroySound(mpEMPChargeSound);
    mechDestroyVisual(mpSummonEffect);
    mechDestroySound(mpSummonLoopSound);
    mechDestroyVisual(mpHealStreamEffect);
    mechDestroyVisual(mpHeldRock);
    mechDestroyVisual(mpEyeChargeEffect);
    mechDestroySound(mpEyeChargeSound);
    mechDestroySound(mpHealLoopSound);
    mechDestroyVisual(mpGroundDirt);
}

void CGameOidAIMech::SetAIParameterBlock(const CParamBlockAI_Base* block)
{
    CGameOidHumanoidBoss::SetAIParameterBlock(block);
    // A block of another class leaves this null, which is why its readers test it and fall back on
    // plain values.
    mpMechParams = block ? static_cast<const CParamBlockAIMech*>(
                               const_cast<CParamBlockAI_Base*>(block)->GetAs(&CParamBlockAIMech::s_ClassInfo))
                         : nullptr;
    // Comes after the block is set, so that the zones are made from the new one.
    _makeRamZones();
}

// ---- life cycle ----

uint32_t CGameOidAIMech::_onInit()
{
    const uint32_t result = CGameOidHumanoidBoss::_onInit();
    if (result != 0)
        return result;
    // Frees what an earlier initialisation made, which the code below would otherwise overwrite
    // and leak.
    _destroyOwned();
    // The human's initialisation clears it: the boss explodes when it dies.
    if (mpParamBlock)
        const_cast<CParamBlockProp*>(mpParamBlock)->muFlagsA |= CParamBlockProp::kExplodesOnDeath;
    const CParamBlockAIMech* p = mpMechParams;
    CAnimObject* figure = GetAnimOb();
    if (figure)
    {
        const float ramStop = figure->GetAnimDuration("ramstop");
        // A duration of 0 becomes 1, so with a figure the length is not 0.
        mfRamStopLength = ramStop != 0.0f ? ramStop : 1.0f;
        // Done before any state can play them, so that a waiting state gets its end of animation.
        for (const char* name : kNonLoopingAnims)
            figure->SetAnimLooping(name, 0);
        // A loaded block has refused times of 0 or less already.
        if (p && p->mfEMPSlamChargeTime > 0.0f && p->mfEyeBeamFireTime > 0.0f)
        {
            // Duration over wanted time makes the clip last just that long: a 3 second clip with a
            // charge time of 1.5 gets a scale of 2. If either time is 0 or less, none of the four
            // scales is set.
            figure->SetAnimTimeScale("emp_slam_charge",
                                     figure->GetAnimDuration("emp_slam_charge") / p->mfEMPSlamChargeTime);
            figure->SetAnimTimeScale("prestomp", p->mfPrestompAnimScale);
            figure->SetAnimTimeScale("stomp", p->mfStompAnimScale);
            figure->SetAnimTimeScale("eyebeam_fire", figure->GetAnimDuration("eyebeam_fire") / p->mfEyeBeamFireTime);
        }
        // Makes the mech the figure's listener, so that animation events reach
        // HandleAnimNotificationEvent.
        figure->mpListener = this;
    }
    if (const Qorv::CAnimEventIdStore* names = Qorv::CAnimEventIdStore::Instance())
    {
        smaeId_LEFT_FOOTSTEP = names->Find("LEFT_FOOTSTEP");
        smaeId_RIGHT_FOOTSTEP = names->Find("RIGHT_FOOTSTEP");
        smaeId_STOMP = names->Find("STOMP");
        smaeId_STOMPBIG = names->Find("STOMP_BIG");
        smaeId_KICK = names->Find("KICKHIT");
        smaeId_EMP_START = names->Find("EMP_START");
        smaeId_EMP_TRIGGER = names->Find("EMP_TRIGGER");
        smaeId_THROW_DIG = names->Find("THROW_DIG");
        smaeId_THROW_RELEASE = names->Find("THROW_RELEASE");
        smaeId_SUMMON_STOMP = names->Find("SUMMON_STOMP");
        smaeId_JUMP_LAND = names->Find("JUMP_LAND");
    }
    if (p)
        mpEMPChargeSound = mechPersistentSound(p->mpEMPSlamChargeSound);
    for (int slot = 0; slot < kBoneCount; ++slot)
    {
        const int index = figure ? figure->GetBoneIndex(kBoneTags[slot]) : -1;
        // A missing bone or figure falls back to bone 0, so maiBones holds no negative index for
        // GetBoneMatrix.
        maiBones[slot] = index < 0 ? 0 : index;
    }
    const uint32_t now = CGameTimer::GetMilliseconds();
    if (p)
    {
        mShield.Init(p->mShieldParams);
        // Block times are in seconds and the clock in milliseconds: 2.5 becomes 2500.
        muKnockDownImmunityLength = static_cast<uint32_t>(1000.0f * p->mfKnockdownImmuneTime);
        // Both counters start full, so the first report comes after one whole step of damage.
        mfHealthCallbackCounter = p->mfHealthMultipleCallback;
        mfShieldCallbackCounter = p->mfShieldMultipleCallback;
        CVisual* rock = mechMakeVisual(p->mpRockVisualArchetype);
        // The held rock must be an animated object. A visual of any other kind is destroyed at
        // once, since no member would keep it.
        mpHeldRock = rock ? static_cast<CAnimObject*>(rock->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
        if (rock && !mpHeldRock)
            CVisual::DestroyObject(rock);
        mpEyeChargeSound = mechPersistentSound(p->mpEyeBeamChargeSound);
        mHitFlash.SetParams(&p->mMechDamageColorParams);
        mpGroundDirt = _makeEffect(p->mpGroundDirtEffect);
        // Only the radius is copied; the centres follow the body in _updateIsectSpherePositions.
        // Both limits matter, as the block's count may be higher than the array.
        for (unsigned int i = 0; i < p->muSphereCount && i < kSpheres; ++i)
            maSpheres[i].mfRadius = p->maSpheres[i].mfRadius;
    }
    muKnockDownImmunityStart = now - kLongAgo;
    _setFlag(kMechHumanFlagByte, kMechHumanFlagBit, true);
    // Its own body spheres stand where its collision sphere walks and would
    // push it off every step: the others meet it through them instead.
    if (p && p->muSphereCount > 0)
        mISect.SetIgnoreWorldSpheres(true);
    // Set last: until then Kill only leaves a mark, and action reports to the script are held
    // back.
    mbInitialised = true;
    return 0;
}

void CGameOidAIMech::_onEnable()
{
    CGameOidHumanoidBoss::_onEnable();
    // An id of 0 means not listening. The ids are kept so that _onDisable can take back just these
    // two registrations.
    muZethKnockedDownEvent = muGorboKnockedDownEvent = 0;
    // A player or avatar that does not exist yet leaves its id at 0 and is skipped below.
    if (CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0))
        if (CGameOidZeth* zeth = player->GetZeth())
            muZethKnockedDownEvent = zeth->MakeEventID(CGameOidZeth::sKnockedDownEvent);
    if (CGameOidGorbo* gorbo = CSharedAvatarManager::Instance()->GetGorbo())
        muGorboKnockedDownEvent = gorbo->MakeEventID(CGameOidGorbo::sKnockedDownEvent);
    for (uint64_t id : {muZethKnockedDownEvent, muGorboKnockedDownEvent})
        if (id != 0 && !Qorv::RegisterForEvent(id, &knockedDownThunk, this))
            Qorv::Log::Warning("Bosses", "%s: no room to hear a player's knock-down", GetName());
    if (mpGroundDirt)
    {
        mpGroundDirt->SetPos(mPosition);
        mpGroundDirt->Enable();
    }
    // The centres are set before the spheres are added, so the collision world does not see them
    // where the mech last stood.
    _updateIsectSpherePositions();
    const uint32_t count = mpMechParams ? mpMechParams->muSphereCount : 0;
    for (uint32_t i = 0; i < count && i < kSpheres; ++i)
        if (ISect::AddWorldSphere(&maSpheres[i], 0) < 0)
            Qorv::Log::Warning("Bosses", "%s: no room for its collision sphere %u", GetName(), i);
    mbSpheresRegistered = count != 0;
}

void CGameOidAIMech::_onDisable()
{
    CGameOidHumanoidBoss::_onDisable();
    if (mpGroundDirt)
        mpGroundDirt->Disable();
    // A disabled mech charges nothing.
    _enableRamZones(false);
    // Only the players' knock-downs: what the mech registers once at its
    // making must outlive a disable.
    for (uint64_t id : {muZethKnockedDownEvent, muGorboKnockedDownEvent})
        if (id != 0)
            Qorv::UnregisterForEvent(id, &knockedDownThunk, this);
    muZethKnockedDownEvent = muGorboKnockedDownEvent = 0;
    for (ISect::Sphere& sphere : maSpheres)
        ISect::RemoveWorldSphere(&sphere);
    // Tells the destructor that the spheres are out already.
    mbSpheresRegistered = false;
}

void CGameOidAIMech::PreCollideUpdate(float dt)
{
    // The base goes first, so the shield, the dirt and the spheres below are placed at the
    // position this tick has given the mech.
    CGameOidHumanoidBoss::PreCollideUpdate(dt);
    Qorv::Quat rotation;
    GetProvidedRot(rotation);
    mShield.Update(dt, mPosition, rotation);
    // Logged only when the number changes, not on every tick.
    if (mShield.GetStonesShown() != muStonesTold)
    {
        muStonesTold = mShield.GetStonesShown();
        Qorv::Log::Info("MechShield", "%s shows %u stones", GetName(), muStonesTold);
    }
    if (mHitFlash.GetPhase() != CDamageColorCalculator::kPhaseIdle)
    {
        // While the flash runs, the shader gets the address of the colour in mHitFlash. The tick
        // on which Update reports the end takes the shader off; without that the mech would stay
        // tinted.
        const bool finished = mHitFlash.Update(dt) != 0;
        Qorv::GfxObject* gfx = GetAnimOb() ? GetAnimOb()->GetGfxObject() : nullptr;
        if (gfx && !finished)
            // The shader only reads the colour.
            gfx->SetEffectShader(&CConstantColorShader::GetInstance(),
                                 const_cast<Qorv::Color*>(&mHitFlash.GetCurrentColor()));
        else if (gfx)
            gfx->ClearEffectShader();
    }
    if (mpGroundDirt)
        mpGroundDirt->SetPos(mPosition);
    _updateIsectSpherePositions();
}

void CGameOidAIMech::_updateIsectSpherePositions()
{
    if (!mpMechParams)
        return;
    Qorv::Quat rotation;
    GetProvidedRot(rotation);
    for (uint32_t i = 0; i < mpMechParams->muSphereCount && i < kSpheres; ++i)
    {
        Qorv::Vector3 offset;
        // Offsets are in body space, so they are turned with the mech before its position is
        // added.
        Qorv::QuatTransformVector(offset, mpMechParams->maSpheres[i].mOffset, rotation);
        maSpheres[i].mCentre = mPosition + offset;
    }
}

void CGameOidAIMech::UpdateAIState()
{
    // A custom behaviour outranks combat whenever its slot is filled. The choice is made anew on
    // each call, so emptying the slot goes back to combat.
    _setBehavior(GetBehaviorSlot(kBehaviorCustom) ? kBehaviorCustom : kBehaviorCombat);
}

// ---- states ----

void CGameOidAIMech::_onLeaveState()
{
    // A state outside the tables has no handlers and is passed over. The same guard stands in
    // front of the other two tables, since an index out of range would call through garbage.
    if (miState < 0 || miState >= kMechStateCount)
        return;
    (this->*sMechLeavingStateHandlers[miState])();
}

void CGameOidAIMech::_onEnterState()
{
    if (miState < 0 || miState >= kMechStateCount)
        return;
    (this->*sMechEnteringStateHandlers[miState])();
}

void CGameOidAIMech::_manageState(float dt)
{
    if (miState < 0 || miState >= kMechStateCount)
        return;
    (this->*sMechStateHandlers[miState])(dt);
}

void CGameOidAIMech::_adjustAngle(float dt)
{
    const float rate = mpParamBlock ? mpParamBlock->mfTurnRate : 0.0f;
    const float ramRate = mpMechParams ? mpMechParams->mfRamTurnRate : 0.0f;
    const bool ram = miState == kStateRam;
    // While ramming, both heading and facing turn at the ram's rate with the clamp. In the ram
    // stop only the heading still does; the facing is back at the ordinary rate. A missing block
    // gives rate 0, which is no turning.
    const bool ramHeading = ram || miState == kStateRamStop;
    mechTurn(mfMovementYaw, mfTargetMovementYaw, ramHeading ? ramRate : rate, ramHeading, dt);
    mechTurn(mfFacingYaw, mfTargetFacingYaw, ram ? ramRate : rate, ram, dt);
}

void CGameOidAIMech::_derivedMovingState(int subState, const char*& animation, float& rate, float& stride)
{
    // Only the sprint is handled; for any other sub-state the caller's values are left as they
    // were.
    if (subState != kMovingSprint)
        return;
    animation = "sprint";
    rate = mpMechParams ? mpMechParams->mfSprintSpeed : 0.0f;
    stride = mpMechParams ? mpMechParams->mfSprintStride : 0.0f;
}

void CGameOidAIMech::_startActionTimer(uint32_t length)
{
    muActionTimerStart = CGameTimer::GetMilliseconds();
    muActionTimerLength = length;
}

bool CGameOidAIMech::_actionTimerRanOut() const
{
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x100 is 0x200, or
    // 512 ms. A length of 0 has run out at once.
    return CGameTimer::GetMilliseconds() - muActionTimerStart >= muActionTimerLength;
}

// ---- requests ----

void CGameOidAIMech::AIDesireStomp()
{
    if (CanDesireChangeState())
        ChangeState(kStateStomp);
}

void CGameOidAIMech::AIDesireKick(float yaw)
{
    if (!CanDesireChangeState())
        return;
    // Set before the change of state, so that code run by it already finds the new heading.
    mfTargetMovementYaw = mfTargetFacingYaw = yaw;
    ChangeState(kStateKick);
}

void CGameOidAIMech::AIDesireRam(float yaw)
{
    if (!CanDesireChangeState())
    {
        // A refused request still steers a ram under way, so a behaviour can repeat it to keep the
        // mech on its target.
        if (_isInRammingState())
            mfTargetMovementYaw = mfTargetFacingYaw = yaw;
        return;
    }
    mfTargetMovementYaw = mfTargetFacingYaw = yaw;
    ChangeState(kStateRamCharge);
}

void CGameOidAIMech::AIDesireAbortRam()
{
    // Only the run itself can be broken off; in the charge before it or the stop after it the
    // request does nothing.
    if (miState == kStateRam)
        ChangeState(kStateRamStop);
}

void CGameOidAIMech::AIDesireEMPSlam()
{
    if (CanDesireChangeState())
        ChangeState(kStateEMPSlam);
}

void CGameOidAIMech::AIDesireThrowRock(CGameOid* target)
{
    if (!CanDesireChangeState())
        return;
    ChangeState(kStateRockThrow);
    // Stored after ChangeState, as for the eye beam and unlike the jump's point: code that runs
    // inside ChangeState still sees the previous target.
    muAttackTargetHandle = target ? target->GetHandle() : 0;
}

void CGameOidAIMech::AIDesireEyeBeam(CGameOid* target)
{
    if (!CanDesireChangeState())
        return;
    ChangeState(kStateEyeBeam);
    muAttackTargetHandle = target ? target->GetHandle() : 0;
}

void CGameOidAIMech::AIDesireSummonRock()
{
    if (CanDesireChangeState())
        ChangeState(kStateHealRockSummon);
}

void CGameOidAIMech::AIDesireHeal()
{
    if (CanDesireChangeState())
        ChangeState(kStateHeal);
}

void CGameOidAIMech::AIDesireJump(const Qorv::Vector3& point)
{
    if (!CanDesireChangeState())
        return;
    // Stored first, so that code run by the change of state can already read the point. A refused
    // request leaves the old point alone.
    mJumpTarget = point;
    ChangeState(kStateJump);
}

void CGameOidAIMech::AIDesireAttackLandingPad(CLandingPad* pad)
{
    if (!CanDesireChangeState())
        return;
    mpLandingPadTarget = pad;
    ChangeState(kStateAttackLandingPad);
}

void CGameOidAIMech::AIDesireSpecialTaunt(float yaw)
{
    if (!CanDesireChangeState())
        return;
    mfTargetFacingYaw = yaw;
    mfTargetSpeed = 0.0f;
    ChangeState(kStateMechTaunt);
}

// ---- settings and queries ----

void CGameOidAIMech::SetTauntBehaviorParams(int type, float preIdle, float postIdle)
{
    miTauntType = type;
    mfTauntPreIdle = preIdle;
    mfTauntPostIdle = postIdle;
}

void CGameOidAIMech::StopEyeBeamAttack()
{
    // Only leaves a flag for the eye-beam state. Outside that state the request is dropped, so it
    // cannot cut a later beam short.
    if (miState == kStateEyeBeam)
        _setMechFlag(kMechFlagStopEyeBeam, true);
}

void CGameOidAIMech::SetTargetMovementParams(EMechTarget kind, SMechMovementParams window)
{
    // Any kind other than the two named ones shares the window for others, so the index stays
    // inside the array.
    const int index = kind == CParamBlockAIMech::kMechTargetBigGorbo || kind == CParamBlockAIMech::kMechTargetZeth
                          ? static_cast<int>(kind)
                          : CParamBlockAIMech::kMechTargetOther;
    const float bound = mpMechParams ? mpMechParams->mafMinDistSquared[index] : 0.0f;
    if (window.mfMinDistance < bound)
        window.mfMinDistance = bound;
    // Raising the minimum can push it past the maximum. With a bound of 25, a window of 10 to 20
    // first becomes 25 to 20 and then 25 to 29.
    if (window.mfMinDistance > window.mfMaxDistance)
        window.mfMaxDistance = window.mfMinDistance + 4.0f;
    maWindows[index] = window;
}

const SMechMovementParams* CGameOidAIMech::GetTargetMovementParams(EMechTarget kind) const
{
    // Uses the same mapping as the setter, so it gives a window for every kind and not null.
    if (kind == CParamBlockAIMech::kMechTargetBigGorbo || kind == CParamBlockAIMech::kMechTargetZeth)
        return &maWindows[kind];
    return &maWindows[CParamBlockAIMech::kMechTargetOther];
}

CGameOid* CGameOidAIMech::GetTarget()
{
    CGameOidGorbo* gorbo = CSharedAvatarManager::Instance()->GetGorbo();
    // An active Gorbo comes before Zeth. With neither there the result is null, so callers must
    // test it.
    if (gorbo && gorbo->IsActive())
        return gorbo;
    CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    return player ? player->GetZeth() : nullptr;
}

CGameOid* CGameOidAIMech::GetAttackTarget() const
{
    // Looked up from the handle on each call, so a target that is gone gives null instead of a
    // stale pointer.
    CGameObject* object = muAttackTargetHandle ? CGameObject::FromHandle(muAttackTargetHandle) : nullptr;
    return object ? static_cast<CGameOid*>(object->GetAs(&CGameOid::s_ClassInfo)) : nullptr;
}

bool CGameOidAIMech::IsInHealingRange() const
{
    const CGameOidProp* rock = _getSummonedRock();
    if (!rock)
        return false;
    Qorv::Vector3 at;
    rock->GetProvidedPos(at);
    const Qorv::Vector3 d = at - mPosition;
    // Compares squares to save the root, and counts height as well as ground distance. Without a
    // summoned rock the mech is not in range.
    return d.x * d.x + d.y * d.y + d.z * d.z < kHealingRangeSquared;
}

int CGameOidAIMech::GetPhysicalState() const
{
    // Several states share one number: the four ram states give 12 and the four knock-down states
    // 13. Jump and eye beam have no case and get the base's answer, while a timed taunt gives 21
    // like the mech's own.
    switch (miState)
    {
        case kStateStomp:
            return 18;
        case kStateKick:
            return 19;
        case kStateRamCharge:
        case kStateRam:
        case kStateRamStop:
        case kStateRamSmash:
            return 12;
        case kStateKnockDown:
        case kStateKnockDownNoVuln:
        case kStateKnockedDown:
        case kStateGetUp:
            return 13;
        case kStateEMPSlam:
            return 14;
        case kStateRockThrow:
            return 15;
        case kStateHealRockSummon:
            return 16;
        case kStateHeal:
            return 17;
        case kStateAttackLandingPad:
            return 20;
        case kStateMechTaunt:
            return 21;
        default:
            return GetSimpleTimedSubState() == kTimedTaunt ? 21 : CGameOidHumanoidBoss::GetPhysicalState();
    }
}

void CGameOidAIMech::GetTargetPoint(Qorv::Vector3& out, ETargetPointType type) const
{
    const int kind = static_cast<int>(type);
    if (kind == 2)
    {
        out = Qorv::Vector3(mPosition.x, mPosition.y + 1.0f, mPosition.z);
        return;
    }
    // Other types leave out untouched, so the caller must have set it.
    if (kind != 0 && kind != 1)
        return;
    const CAnimObject* figure = GetAnimOb();
    if (!figure)
    {
        out = mPosition;
        return;
    }
    Qorv::Matrix4 bone;
    figure->GetBoneMatrix(maiBones[kBoneChest], bone);
    // Elements 12 to 14 hold the matrix's translation, here the place of the chest bone.
    out = Qorv::Vector3(bone.m[12], bone.m[13], bone.m[14]);
}

void CGameOidAIMech::TeleportOnZethRespawn(const CLocator* locator)
{
    // The script is told before the mech moves.
    callScript("GBL_TeleportToZeth");
    if (locator)
    {
        Qorv::Vector3 at;
        Qorv::Quat rotation;
        locator->GetProvidedPos(at);
        locator->GetProvidedRot(rotation);
        _doTeleport(at, rotation, Qorv::Vector3(0.0f, 0.0f, 0.0f));
    }
    // Done with or without a locator and without asking CanDesireChangeState, so whatever action
    // was under way ends here.
    ChangeState(kStateIdle);
}

// ---- reports ----

void CGameOidAIMech::_callLuaActionComplete(EMechAction action, bool success)
{
    // The script hears of an action only when it was marked to count. The mark is cleared below in
    // any case, so one marking gives one report at most.
    if (mbInitialised && (muMechFlags & kMechFlagActionCounts) && action != kMechActionNone)
    {
        const CScriptCallSeam::SArg args[] = {CScriptCallSeam::SArg::String(_mechActionToString(action)),
                                              CScriptCallSeam::SArg::Number(success ? 1.0f : 0.0f)};
        CScriptCallSeam::Call("GBL_ActionCompleted", args, 2);
    }
    _setMechFlag(kMechFlagActionCounts, false);
}

void CGameOidAIMech::_setSuccessfulCurrentAction(bool succeeded)
{
    _setMechFlag(kMechFlagActionSucceeded, succeeded);
}

void CGameOidAIMech::_sendSuccessfulAction(EMechAction action)
{
    if (mbInitialised && action != kMechActionNone)
        callScript("GBL_ActionSuccess", CScriptCallSeam::SArg::String(_mechActionToString(action)));
    // Cleared even when nothing was sent, so a knock-down that follows does not report a success
    // again.
    mePendingSuccess = kMechActionNone;
}

void CGameOidAIMech::_setPendingSuccess(EMechAction action, float seconds)
{
    mePendingSuccess = action;
    // The window opens now: with 1.5 seconds, a knock-down less than 1500 ms from here counts as
    // this action's success.
    muPendingSuccessWindow = static_cast<uint32_t>(1000.0f * seconds);
    muPendingSuccessStart = CGameTimer::GetMilliseconds();
}

void CGameOidAIMech::OnPlayerKnockedDownCallback(Qorv::Event&, CGameOidAIMech* mech)
{
    if (!mech)
        return;
    // A player may fall for other reasons, so the fall is credited only inside the window; at
    // exactly its length it is too late.
    if (CGameTimer::GetMilliseconds() - mech->muPendingSuccessStart >= mech->muPendingSuccessWindow)
        return;
    if (!mech->mbInitialised || mech->mePendingSuccess == kMechActionNone)
        return;
    callScript("GBL_ActionSuccess", CScriptCallSeam::SArg::String(_mechActionToString(mech->mePendingSuccess)));
    // Cleared after the report, so a second player falling in the same window does not count
    // twice.
    mech->mePendingSuccess = kMechActionNone;
}

void CGameOidAIMech::HandleAnimNotificationEvent(char* eventId)
{
    // The first handler that takes the event ends the search, and the base gets only what all
    // three refuse. An event that two of them know goes to the earlier one.
    if (_onMeleeAnimEvent(eventId) || _onRangedAnimEvent(eventId) || _onSupportAnimEvent(eventId))
        return;
    CGameOidHumanoidBoss::HandleAnimNotificationEvent(eventId);
}

// ---- damage ----

void CGameOidAIMech::_takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                                 EInflictorType inflictor)
{
    // A jumping mech takes no damage at all; not even the time of the blow is noted.
    if (IsDead() || miState == kStateJump)
        return;
    const CParamBlockAIMech* p = mpMechParams;
    // Only while lying, not while falling or getting up. The raised amount is what counts from
    // here on, for health and for the report counter alike.
    if (miState == kStateKnockedDown && p)
        amount *= p->mfKnockdownDamageMultiplier;
    const uint32_t now = CGameTimer::GetMilliseconds();
    muLastDamageTime = now;
    // An active shield prevents knock-downs. The immunity runs from the start of the last fall:
    // with a length of 5000 ms and a fall at 10000, a blow can fell the mech again from 15000.
    if (!mShield.IsActive() && now - muKnockDownImmunityStart >= muKnockDownImmunityLength && knocksDown(type))
    {
        // The side is fixed by the blow that starts the fall. Changing it while the mech is down
        // would switch between front and rear animations halfway.
        if (!_isInKnockDown())
        {
            // Points from the hit to the mech. For a blow from straight ahead it is half a turn
            // away from the facing, which is more than a quarter turn and so means the front.
            const Qorv::Vector3 push = mPosition - hitPos;
            const float rel = wrapPi(Qorv::muGetYawFromHeadingVec(push) - mfFacingYaw);
            // A blow that pushes the mech backwards comes from the front.
            _setMechFlag(kMechFlagKnockedFromFront, std::fabs(rel) > kHalfPi);
        }
        // A mech already falling does not start over, but one lying or getting up can be thrown
        // down again once the immunity is over.
        if (miState != kStateKnockDown)
            ChangeState(kStateKnockDown);
    }
    const float before = GetHealth();
    switch (static_cast<int32_t>(action))
    {
        // These actions take nothing from shield or health, though the knock-down above has
        // already been considered.
        case 1:
        case 4:
        case 10:
        case 12:
        case 13:
            break;
        case 2:
        case 5:
            if (mShield.IsActive())
            {
                _shieldTakeDamage(amount, hitPos, type);
                return;
            }
            // Goes straight to the general AI's damage and past the human's, which the default
            // case uses. In both cases an active shield takes the whole blow and health is left
            // alone.
            CGameOidAI::_takeDamage(amount, action, type, hitPos, inflictor);
            break;
        default:
            if (mShield.IsActive())
            {
                _shieldTakeDamage(amount, hitPos, type);
                return;
            }
            CGameOidAIHuman::_takeDamage(amount, action, type, hitPos, inflictor);
            break;
    }
    // Without a loss of health there is neither a report nor a flash.
    if (!(GetHealth() < before))
        return;
    mfHealthCallbackCounter -= amount;
    if (mfHealthCallbackCounter <= 0.0f)
    {
        callScript("GBL_HealthDamaged", CScriptCallSeam::SArg::Number(GetHealth()));
        // Reset to a full step, not reduced by one: with a step of 100, two blows of 60 bring the
        // counter to -20, report once and start again at 100. Without a block every blow that
        // costs health is reported.
        mfHealthCallbackCounter = p ? p->mfHealthMultipleCallback : 0.0f;
    }
    mHitFlash.Start();
}

void CGameOidAIMech::_shieldTakeDamage(float amount, const Qorv::Vector3& hitPos, EDamageType type)
{
    // Read before the damage is dealt: the script hears the shield's health before this blow,
    // whereas the health report gives what is left after it.
    const float before = mShield.GetHealth();
    // Works like the health counter, but on the full amount sent at the shield.
    mfShieldCallbackCounter -= amount;
    if (mfShieldCallbackCounter <= 0.0f)
    {
        callScript("GBL_ShieldDamaged", CScriptCallSeam::SArg::Number(before));
        mfShieldCallbackCounter = mpMechParams ? mpMechParams->mfShieldMultipleCallback : 0.0f;
    }
    mShield.TakeDamage(amount, hitPos);
    if (mShield.GetHealth() == 0.0f)
        callScript("GBL_ShieldDestroyed");
    meLastDamageType = type;
}

void CGameOidAIMech::Kill()
{
    if (!mbInitialised)
    {
        // Not ready to die yet, so the kill is only noted in the status bits.
        muStatusB |= kStatusBKillOnEnable;
        return;
    }
    if (IsDead())
        return;
    // The shield is spent first, with just the health it has left. Otherwise the damage below
    // would go into the shield instead of the mech.
    if (mShield.IsActive())
        _shieldTakeDamage(mShield.GetHealth(), mPosition, kDamageStandard);
    // Through its own damage entry, so that scripts hear the health go; dealt
    // as the first player's, since a boss is immune to damage from nobody.
    _takeDamage(GetHealth(), kDamageActionPlain, kDamageStandard, mPosition, kInflictorPlayer1);
    // A human's damage can be withheld (a fresh immunity, invulnerability): a kill is not.
    if (!IsDead())
    {
        // Also reached when the mech is killed in a jump, because _takeDamage then returns before
        // doing anything.
        mfHealth = 0.0f;
        Die(kInflictorNone);
    }
}

const char* CGameOidAIMech::_knockDownAnim(const char* front, const char* rear) const
{
    // The flag is set when the fall begins and put back to front in OnGetUpLeave, so fall, lying
    // and getting up use the same side.
    return (muMechFlags & kMechFlagKnockedFromFront) ? front : rear;
}

// ---- knock-down (33 to 36) ----

void CGameOidAIMech::OnKnockDownEnter()
{
    mfTargetSpeed = 0.0f;
    // The phase outlives the state change, so OnDyingEnter can tell how the mech lies.
    miKnockDownPhase = kKnockDownFalling;
    SetAnimation(_knockDownAnim("knockdown_front", "knockdown_rear"), false, kStateBlend);
    // Counted from the start of the fall, so the time spent lying and getting up uses up part of
    // the immunity.
    muKnockDownImmunityStart = CGameTimer::GetMilliseconds();
    if (mpGroundDirt)
        mpGroundDirt->StopEmission();
    callScript("GBL_MechKnockedDown");
}

void CGameOidAIMech::OnKnockDown(float)
{
    if (GetAnimIsDone())
        ChangeState(kStateKnockedDown);
}

void CGameOidAIMech::OnKnockDownNoVulnEnter()
{
    // The milder fall: no new immunity, no report to the script and no stop of the dirt. It leads
    // straight to getting up, so the mech never lies there taking multiplied damage.
    mfTargetSpeed = 0.0f;
    miKnockDownPhase = kKnockDownFalling;
    SetAnimation(_knockDownAnim("knockdown_front", "knockdown_rear"), false, kStateBlend);
}

void CGameOidAIMech::OnKnockDownNoVuln(float)
{
    if (GetAnimIsDone())
        ChangeState(kStateGetUp);
}

void CGameOidAIMech::OnKnockedDownEnter()
{
    mfTargetSpeed = 0.0f;
    miKnockDownPhase = kKnockDownLying;
    SetAnimation(_knockDownAnim("knockdown_front_loop", "knockdown_rear_loop"), false, kStateBlend);
    // Without a block the length is 0 and the mech gets up on its first tick here.
    _startActionTimer(mpMechParams ? static_cast<uint32_t>(1000.0f * mpMechParams->mfKnockdownTime) : 0u);
}

void CGameOidAIMech::OnKnockedDown(float)
{
    if (_actionTimerRanOut())
        ChangeState(kStateGetUp);
}

void CGameOidAIMech::OnKnockedDownLeave()
{
    // Cleared on leaving, so the flag goes whether the timer ran out or something else ended the
    // state.
    _setFlag(0, kFlag1KnockedDown, false);
}

void CGameOidAIMech::OnGetUpEnter()
{
    mfTargetSpeed = 0.0f;
    miKnockDownPhase = kKnockDownGettingUp;
    SetAnimation(_knockDownAnim("knockdown_front_getup", "knockdown_rear_getup"), false, kStateBlend);
}

void CGameOidAIMech::OnGetUp(float)
{
    if (GetAnimIsDone())
        ChangeState(kStateIdle);
}

void CGameOidAIMech::OnGetUpLeave()
{
    miKnockDownPhase = kKnockDownNone;
    // Front is the resting value, which a fall started without a blow then uses.
    _setMechFlag(kMechFlagKnockedFromFront, true);
    if (mpGroundDirt)
        mpGroundDirt->ResumeEmission();
}

// ---- dying (9) ----

void CGameOidAIMech::OnDyingEnter()
{
    mfSpeed = 0.0f;
    mfTargetSpeed = 0.0f;
    // A standing mech plays its death at once. One falling or lying first gets up, on the side it
    // fell; one already getting up keeps the animation it is playing.
    if (miKnockDownPhase == kKnockDownNone)
        SetAnimation("death", false, kStateBlend);
    else if (miKnockDownPhase != kKnockDownGettingUp)
        SetAnimation(_knockDownAnim("knockdown_front_getup", "knockdown_rear_getup"), false, kStateBlend);
}

void CGameOidAIMech::OnDying(float)
{
    if (!GetAnimIsDone())
        return;
    // The animation that has ended was the getting up, so the death follows now. Clearing the
    // phase makes the next end lead to kStateDead.
    if (miKnockDownPhase != kKnockDownNone)
    {
        miKnockDownPhase = kKnockDownNone;
        SetAnimation("death", false, kStateBlend);
        return;
    }
    ChangeState(kStateDead);
}

// ---- melee (15) ----

void CGameOidAIMech::OnMeleeLeave()
{
    // A melee that lasted its full time is reported as completed without success; one that was cut
    // short sends nothing from here.
    if (CGameTimer::GetMilliseconds() - muMeleeStart >= muMeleeTime)
    {
        // The mark has to be set first, because _callLuaActionComplete stays silent without it.
        _setMechFlag(kMechFlagActionCounts, true);
        _callLuaActionComplete(kMechActionMeleeStandard, false);
    }
    OnNothingLeave();
}

CEffect* CGameOidAIMech::_makeEffect(void* reference)
{
    CVisual* visual = mechMakeVisual(reference);
    CEffect* effect = CEffect::FromVisual(visual);
    // A visual that is no effect is destroyed here, as the caller gets null and could not free it.
    // An effect that is returned belongs to the caller.
    if (visual && !effect)
        CVisual::DestroyObject(visual);
    return effect;
}
