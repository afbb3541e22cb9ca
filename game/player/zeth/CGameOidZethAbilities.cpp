// The psychokinesis powers beyond carrying. One rule per power says which
// prop or human it may take: the power's upgrade, the HUD mode of the power
// already running (no contest takes a target while another contest runs on
// it), the brain battle's resistance and the target's own answers. The rules
// change nothing. Extraction, transmogrification, hypnosis and the body
// snatch are contests: while one runs the brain battle is played each tick,
// and its win or loss decides what becomes of the target and of the alien.
// A target that stops qualifying ends the mode at once.
#include "game/player/zeth/CGameOidZeth.h"

#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "framework/anim/CAnimObjectSubHelper.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/CInventoryManager.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/player/zeth/CWiiBrainBattle.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/pickups/CAmmoManager.h"

namespace {

// A contest needs a target whose brain particles take longer than this to come back.
constexpr float kContestMinRegenSeconds = 0.1f;
// Into the transition, as a share of its duration, the human fights back.
constexpr float kBodySnatchAttemptShare = 0.3f;
constexpr float kHypnosisPushBlend = 0.2f;

// The prop as the AI human it is, or null.
CGameOidAIHuman* zethAbilityHuman(CGameOidProp* prop)
{
    if (!prop || prop->GetGameOidType() != CGameOid::kTagAIHuman)
        return nullptr;
    return static_cast<CGameOidAIHuman*>(prop->GetAs(&CGameOidAIHuman::s_ClassInfo));
}

unsigned int zethAbilityLevel(CInventoryManager::EUpgradeable upgradeable)
{
    return CInventoryManager::Instance()->GetUpgradeLevel(upgradeable, 0);
}

bool zethAbilityUnlocked(CInventoryManager::EUpgradeable upgradeable)
{
    return CInventoryManager::Instance()->IsUpgradeableUnlocked(upgradeable);
}

// Exactly 0.1 s still gives in.
bool zethAbilityResists(const CGameOidProp& prop)
{
    const unsigned int level = zethAbilityLevel(CInventoryManager::kUpgradeablePKBrainBattle);
    return prop.GetBrainBattleParticleRegenRate(level) > kContestMinRegenSeconds;
}

} // namespace

// ---- the rules ----

bool CGameOidZeth::_canHypnotiseTarget(CGameOidProp* prop) const
{
    if (!prop || !zethAbilityUnlocked(CInventoryManager::kUpgradeablePKHypno))
        return false;
    const CGameOidAIHuman* human = zethAbilityHuman(prop);
    if (!human)
        return false;
    const int mode = GetZethMode();
    if (mode == kModePKExtract || mode == kModePKTransmogrify || mode == kModePKBodySnatch)
        return false;
    return zethAbilityResists(*prop) && human->IsHypnotizable() && !human->IsHypnotized();
}

bool CGameOidZeth::_canBodySnatchTarget(CGameOidProp* prop) const
{
    if (!prop || !zethAbilityUnlocked(CInventoryManager::kUpgradeablePKBodySnatch) || mFlagsB.mbInBodySnatch)
        return false;
    const int mode = GetZethMode();
    if (mode == kModePKHypnotize || mode == kModePKExtract || mode == kModePKTransmogrify)
        return false;
    if (!zethAbilityResists(*prop))
        return false;
    const CGameOidAIHuman* human = zethAbilityHuman(prop);
    return human && !prop->IsBeingCarried() && human->IsBodySnatchable();
}

bool CGameOidZeth::_canPKTransmogrifyTarget(CGameOidProp* prop) const
{
    if (!prop || !zethAbilityUnlocked(CInventoryManager::kUpgradeablePKTransmog))
        return false;
    const int mode = GetZethMode();
    if (mode == kModePKBodySnatch || mode == kModePKHypnotize || mode == kModePKExtract)
        return false;
    return zethAbilityResists(*prop) && prop->IsTransmogrifyable();
}

bool CGameOidZeth::_canPKExtractTarget(CGameOidProp* prop) const
{
    const CGameOidAIHuman* human = zethAbilityHuman(prop);
    if (!human)
        return false;
    const int mode = GetZethMode();
    if (mode == kModePKBodySnatch || mode == kModePKTransmogrify || mode == kModePKHypnotize)
        return false;
    return zethAbilityResists(*prop) && human->IsBrainExtractable();
}

bool CGameOidZeth::CanBodySnatchTarget() const
{
    return mpPKTarget && _canBodySnatchTarget(mpPKTarget);
}

bool CGameOidZeth::CanHypnotiseTarget() const
{
    return mpPKTarget && _canHypnotiseTarget(mpPKTarget);
}

bool CGameOidZeth::CanPKTransmogrifyTarget() const
{
    return mpPKTarget && _canPKTransmogrifyTarget(mpPKTarget);
}

// ---- the outcome ----

bool CGameOidZeth::_contestWon() const
{
    return meContestOutcome == kContestPlayed ? _brainBattleWon() : meContestOutcome == kContestWon;
}

bool CGameOidZeth::_contestLost() const
{
    return meContestOutcome == kContestPlayed ? _brainBattleLost() : meContestOutcome == kContestLost;
}

bool CGameOidZeth::_contestTransmogrifyComplete() const
{
    if (meContestOutcome == kContestPlayed)
        return _isTransmogrifyComplete();
    return mpPKTarget && meContestOutcome == kContestWon;
}

void CGameOidZeth::_loseContest(CGameOidAIHuman* human)
{
    if (human)
        human->WonBrainBattle();
    ClearPKMode(true);
    KnockDown(Qorv::Vector3(0.0f, 0.0f, 0.0f));
}

// ---- the four contests ----

bool CGameOidZeth::_handlePKExtract(float dt)
{
    CGameOidProp* target = mpPKTarget;
    if (!_canPKExtractTarget(target))
    {
        ClearPKMode(true);
        return false;
    }
    HandleBrainBattle(dt);
    // No loss: the battle goes on until it is won or the rule fails.
    if (_contestWon())
    {
        zethAbilityHuman(target)->ExtractBrain(nullptr);
        ClearPKMode(true);
        mActionLockoutTimer.Start();
    }
    return true;
}

bool CGameOidZeth::_handlePKTransmogrify(float dt)
{
    CGameOidProp* target = mpPKTarget;
    if (!_canPKTransmogrifyTarget(target))
    {
        ClearPKMode(true);
        return false;
    }
    HandleBrainBattle(dt);
    if (_contestTransmogrifyComplete())
        _completeTransmogrify(*target);
    else
        target->BrainBattleTransmogrifyUpdate(mpBrainBattle ? mpBrainBattle->GetNumTargetsAlive() : 0u);
    return true;
}

void CGameOidZeth::_completeTransmogrify(CGameOidProp& prop)
{
    // Where the pickups fly from is taken first: the prop's death may reach a
    // script that ends the mode or removes the prop.
    CAmmoManager* ammo = CAmmoManager::Instance();
    const CParamBlockProp* block = prop.GetPropParameterBlock();
    const auto type =
        static_cast<CAmmoManager::EAmmoEjectionType>(block ? block->miAmmoEjectionType : CAmmoManager::kEjectNone);
    float lift = prop.GetCollisionHeight();
    if (ammo && ammo->GetCollisionHeight(type) > lift)
        lift = ammo->GetCollisionHeight(type);
    Qorv::Vector3 from;
    prop.GetProvidedPos(from);
    from.y += lift;

    prop.PKTransmogrify(GetPlayerId());
    const unsigned int level = zethAbilityLevel(CInventoryManager::kUpgradeablePKTransmog);
    const unsigned int count = ammo ? ammo->GetNumToEject(type, level) : 0u;
    if (count > 0)
    {
        const float step = Qorv::kTwoPi / static_cast<float>(count);
        const float start = Qorv::frand(step);
        for (unsigned int i = 0; i < count; ++i)
            ammo->EjectPickupFromArchetype(ammo->RequestAmmo(this, level), from, start + static_cast<float>(i) * step,
                                           true);
    }
    ClearPKMode(true);
    mActionLockoutTimer.Start();
}

bool CGameOidZeth::_handlePKHypnotize(float dt)
{
    CGameOidProp* target = mpPKTarget;
    if (!_canHypnotiseTarget(target))
    {
        ClearPKMode(true);
        return false;
    }
    HandleBrainBattle(dt);
    CGameOidAIHuman* human = zethAbilityHuman(target);
    if (_contestWon())
    {
        ClearPKMode(true);
        human->Hypnotize(static_cast<int>(zethAbilityLevel(CInventoryManager::kUpgradeablePKHypno)));
        if (mpSubAnimHelper)
            mpSubAnimHelper->SubAnimationFireAndForget("pk_push_partial", kHypnosisPushBlend);
        if (mpParams)
            _startPKFreeze(mpParams->mfPKSuccessFreezeDuration);
    }
    else if (_contestLost())
    {
        _loseContest(human);
    }
    return true;
}

bool CGameOidZeth::_handlePKBodySnatch(float dt)
{
    CGameOidProp* target = mpPKTarget;
    if (!_canBodySnatchTarget(target))
    {
        ClearPKMode(true);
        return false;
    }
    HandleBrainBattle(dt);
    CGameOidAIHuman* human = zethAbilityHuman(target);
    if (_contestWon())
        _bodySnatchTransitionStep(human, dt);
    else if (_contestLost())
        _loseContest(human);
    return true;
}

void CGameOidZeth::_bodySnatchTransitionStep(CGameOidAIHuman* human, float dt)
{
    const CParamBlockZeth& block = *mpParams;
    if (!mFlagsB.mbBodySnatchTransition)
    {
        // Psychokinesis puts the weapon back in hand when the transition ends.
        mFlagsB.mbBodySnatchTransition = true;
        mBodySnatchTransitionStart = mPosition;
        meWeaponBeforeSnatch = meCurrentWeapon;
        _changeWeapon(kWeaponNone);
        if (auto* sound = ObjectReferenceAs<CSoundArchetype>(block.mpBodysnatchTransSoundRef))
            SoundManager::PlayFireAndForget(sound, this, 1.0f);
        _startPKFreeze(block.mfPKSuccessFreezeDuration);
    }
    const float duration = block.mfBodysnatchTransitionDuration;
    // Half-open steps, so that a moment on a tick's boundary counts once.
    const float attempt = kBodySnatchAttemptShare * duration;
    if (mfBodySnatchTransitionTime <= attempt && attempt < mfBodySnatchTransitionTime + dt)
        human->BodySnatchAttempt();
    mfBodySnatchTransitionTime += dt;
    if (mfBodySnatchTransitionTime <= duration)
        return;
    // The human may have died in the last moment: then there is no body to take.
    if (mpPKTarget && zethAbilityHuman(mpPKTarget) == human && !human->IsDead())
    {
        _bodySnatchTarget(human);
        ClearPKMode(false);
    }
    else
    {
        ClearPKMode(true);
    }
}
