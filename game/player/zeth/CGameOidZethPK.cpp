// The on-foot alien's psychokinesis. The player points at a prop or a human
// and presses the psychokinesis button: the alien locks onto it (target mode).
// The psychokinesis and fire buttons together lift it (carry mode): it hovers
// at a point under the pointer, a swing of the remote throws it along the
// camera ray, the slam button drives it into the ground and letting go drops
// it. Every way out of the mode goes through ClearPKMode. The target is a
// plain pointer kept valid by the alien's target listener, which is in the
// target's listener list exactly while the pointer is set.
#include <cmath>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/system/CallTrace.h"
#include "framework/camera/CCamera.h"
#include "framework/camera/CView.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "framework/windows/CTextWindow.h"
#include "game/actors/CRidableVehicle.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/state/QexIni.h"
#include "game/hud/CHudPromptManager.h"
#include "game/hud/CQEXHud.h"
#include "game/hud/CQexHudParams.h"
#include "game/state/CInventoryManager.h"
#include "game/state/QexScriptContext.h"
#include "game/weapons/CGameOidAvatarTargeting.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/ProtoControls.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/player/zeth/CParamBlockZeth.h"
#include "game/player/zeth/CWiiBrainBattle.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/state/CParamBlockWorld.h"

namespace {

// Squared, because _updateHover compares it with zethPKDistanceSq and takes no root: 12 * 12 =
// 144.
constexpr float kPKLagDropDistanceSq = 144.0f; // 12 m between the object and its carry point
constexpr float kPKLagGraceSeconds = 1.0f;     // no lag drop before this much carrying
// Added to the ground height so that the marker does not lie exactly in the surface it marks.
constexpr float kPKSlamMarkerLift = 0.1f;
constexpr float kPKDropCameraFreeze = 0.5f; // seconds
// Squared as well: 0.1 * 0.1. During a body snatch transition ClearPKMode moves the alien onto its
// target only when they are further apart than this.
constexpr float kPKSnapDistanceSq = 0.01f;
constexpr float kPKTooHeavyHintSeconds = 1.0f;
// Caps what a single pickup adds to the lifted-mass statistic, whatever mass the data gives the
// object.
constexpr float kPKMassPerPickupMax = 10000.0f;
// Tested before the addition, not after it, so one pickup can still pass it: 9,999,999 plus a full
// 10,000 makes 10,009,999, and the next pickup adds nothing.
constexpr unsigned int kPKMassStatisticLimit = 10000000u;

// The target as the AI human it is, or null.
CGameOidAIHuman* zethPKAIHuman(CGameOidProp* prop)
{
    if (!prop || prop->GetGameOidType() != CGameOid::kTagAIHuman)
        return nullptr;
    return static_cast<CGameOidAIHuman*>(prop->GetAs(&CGameOidAIHuman::s_ClassInfo));
}

// Carried and thrown as a human: an AI human that is alive.
bool zethPKIsHuman(const CGameOidProp* prop)
{
    return prop->GetGameOidType() == CGameOid::kTagAIHuman && !prop->IsDead();
}

// A radius equal to the limit already counts as large, and a prop without parameters counts as
// small. Callers pass the result along with zethPKIsHuman, and where both hold the human offsets
// win.
bool zethPKIsLarge(const CGameOidProp* prop, const CParamBlockZeth& block)
{
    const CParamBlockProp* params = prop->GetPropParameterBlock();
    return params && params->mfCollideRadius >= block.mfPKLargeObjectRadius;
}

// Compare the result with squared limits only; the callers square their range or use constants
// that are squared already.
float zethPKDistanceSq(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    const Qorv::Vector3 d = a - b;
    return Qorv::Dot(d, d);
}

// Plays nothing when the reference does not resolve to a sound archetype, so callers pass
// parameter block fields without testing them.
void zethPKPlayAt(CSoundArchetype* archetype, const Qorv::Vector3& pos)
{
    if (auto* sound = ObjectReferenceAs<CSoundArchetype>(archetype))
        SoundManager::PlayFireAndForget(sound, pos, 1.0f);
}

// The offset first, then the turns about z, y and x (radians).
void zethPKAttachMatrix(Qorv::Matrix4& out, const Qorv::Vector3& offset, const Qorv::Vector3& rotation)
{
    Qorv::Matrix4 turn;
    Qorv::MatrixTranslate(out, offset);
    Qorv::MatrixRotateZ(turn, rotation.z);
    // The product goes back into out, which is also an operand, so this relies on MatrixMult
    // accepting a destination that is one of its inputs.
    Qorv::MatrixMult(out, turn, out);
    Qorv::MatrixRotateY(turn, rotation.y);
    Qorv::MatrixMult(out, turn, out);
    Qorv::MatrixRotateX(turn, rotation.x);
    Qorv::MatrixMult(out, turn, out);
}

// Where the player's current camera stands; false without one.
bool zethPKCameraPosition(const CLocalPlayer* player, Qorv::Vector3& out)
{
    // A missing player is folded into kCameraNone, so the next line may dereference player after
    // testing the type alone.
    const CLocalPlayer::EPlayerCameraType type = player ? player->GetCurrentCameraType() : CLocalPlayer::kCameraNone;
    const CCamera* camera = type == CLocalPlayer::kCameraNone ? nullptr : player->GetCamera(type);
    if (!camera)
        return false;
    // Written only on success. Callers must test the result before they read the vector, and bring
    // their own fallback.
    out = camera->mData.mPosition;
    return true;
}

// The -1 for "no player" is handed on unchanged to the hint window lookup, the pointer functions
// and PKHover, so each of them has to cope with it.
int zethPKControllerIndex(const CLocalPlayer* player)
{
    return player ? player->GetLocalPlayerIndex() : -1;
}

// The right-hand prompts: the brain battle's, else the one that leaves a snatched body, else neither.
void zethPKShowPrompts(bool brainBattle, bool snatched)
{
    if (brainBattle)
        CHudPromptManager::Instance()->DisplayRightPrompt(CHudPromptManager::kRightPromptBrainBattle);
    else if (snatched)
        CHudPromptManager::Instance()->DisplayRightPrompt(CHudPromptManager::kRightPromptLeaveBodySnatch);
    else
    {
        // Both are hidden because either may still be showing from an earlier tick.
        CHudPromptManager::Instance()->HideRightPrompt(CHudPromptManager::kRightPromptBrainBattle);
        CHudPromptManager::Instance()->HideRightPrompt(CHudPromptManager::kRightPromptLeaveBodySnatch);
    }
}

} // namespace

// Passes the notice on to the alien that owns this listener; without an owner it is dropped.
void CGameOidZeth::PKGameObjectListener::OnGameObjectDestroyed(CGameObject* object)
{
    if (mpZeth)
        mpZeth->_onPKObjectDestroyed(object);
}

// Compares addresses only, so a notice about an object that is no longer the target changes
// nothing. The notice has to arrive while the object can still be called, because ClearPKMode goes
// on to use it, PutDown and RemoveListener included.
void CGameOidZeth::_onPKObjectDestroyed(CGameObject* object)
{
    if (object && static_cast<CGameObject*>(mpPKTarget) == object)
        ClearPKMode(true);
}

// ---- queries ----

bool CGameOidZeth::HasHumanPKTarget() const
{
    // Goes by the type tag alone, so a dead human still counts here, unlike in zethPKIsHuman.
    return mpPKTarget && mpPKTarget->GetGameOidType() == kTagAIHuman;
}

// A fraction from health and maximum, for example 30 of 120 gives 0.25. A missing target is given
// a maximum of 0, so one test guards both the null pointer and the division.
float CGameOidZeth::GetPKTargetHealthPerc() const
{
    const float maximum = mpPKTarget ? mpPKTarget->GetMaxHealth() : 0.0f;
    return maximum > 0.0f ? mpPKTarget->GetHealth() / maximum : 0.0f;
}

// Works like GetPKTargetHealthPerc; a target that is not an AI human has a maximum of 0 here and
// so yields 0.
float CGameOidZeth::GetPKTargetBrainHealthPerc() const
{
    const CGameOidAIHuman* human = zethPKAIHuman(mpPKTarget);
    const float maximum = human ? human->GetMaxBrainHealth() : 0.0f;
    return maximum > 0.0f ? human->GetBrainHealth() / maximum : 0.0f;
}

// ---- eligibility ----

bool CGameOidZeth::PropIsPKCarryable(CGameOidProp* prop, bool warn) const
{
    // The tests run from ability to object. Only the weight test further down can warn the player;
    // the other refusals are silent even when warn is set.
    const CInventoryManager* inventory = CInventoryManager::Instance();
    if (!prop || !inventory->IsUpgradeableUnlocked(CInventoryManager::kUpgradeablePKCarry))
        return false;
    // The car under the alien's feet answers as the prop it is.
    CRidableVehicle* car = GetRidingVehicle();
    if (car && car->GetVehicleOid().GetAs(&CGameOidProp::s_ClassInfo) == static_cast<void*>(prop))
        return false;
    // An object already in someone's hold, or shrunk, is refused before its weight is looked at,
    // so it never triggers the too-heavy hint.
    if (prop->IsBeingCarried() || prop->IsShrunk())
        return false;
    const unsigned int level = inventory->GetUpgradeLevel(CInventoryManager::kUpgradeablePKCarry, 0);
    if (!prop->IsCarryableByPK(static_cast<unsigned short>(level)))
    {
        // Three things must agree before the player hears and sees the warning: the caller asks
        // for it, the prop wants it and the parameters exist. The refusal itself stands either
        // way.
        if (warn && prop->ShouldWarnIfTooHeavy() && mpParams)
        {
            zethPKPlayAt(mpParams->mpPKToHeavySoundRef, mPosition);
            const CQexHudParams* hud = CQexHudParams::spInstance;
            if (CTextWindow* hint = hud ? hud->GetHintTextWindow(zethPKControllerIndex(GetLocalPlayer())) : nullptr)
            {
                hint->SetTextFromStringTable("HUD_TOO_HEAVY");
                hint->Show(kPKTooHeavyHintSeconds);
            }
        }
        return false;
    }
    // Last test: a human light enough to lift is still refused while it is disintegrating.
    const CGameOidAIHuman* human = zethPKAIHuman(prop);
    return !(human && human->IsDisintegrating());
}

// The silent form, for eligibility checks that must not set off the too-heavy sound and hint.
bool CGameOidZeth::_canPKCarryTarget(CGameOidProp* prop) const
{
    return PropIsPKCarryable(prop, false);
}

// Extraction alone never makes a target: a dead human is taken only when
// another ability would take it too.
bool CGameOidZeth::_canPKTarget(CGameOidProp* prop) const
{
    return prop && prop->IsPKTargetable() &&
           (_canHypnotiseTarget(prop) || _canBodySnatchTarget(prop) || _canPKTransmogrifyTarget(prop) ||
            _canPKCarryTarget(prop));
}

// ---- the tick ----

void CGameOidZeth::_managePK(float dt)
{
    if (!mpParams)
        return;
    // Runs before the mbPKDisabled test below, so the prompts follow the alien's state even while
    // psychokinesis is disabled.
    if (CHudPromptManager::HasInstance())
        zethPKShowPrompts(_isInBrainBattle(), mFlagsB.mbInBodySnatch);
    // The freeze started by _startPKFreeze ends here, also while psychokinesis is disabled.
    if (mFlagsA.mbPKFreeze && mPKFreezeTimer.HasExpired())
        mFlagsA.mbPKFreeze = false;
    if (mFlagsB.mbPKDisabled)
        return;
    // A target can stop being targetable between two ticks. It is let go here, before the mode
    // code below works with it.
    if (mpPKTarget && !mpPKTarget->IsPKTargetable())
        ClearPKMode(true);

    // These places only bar a new start. A mode that is already on keeps running through
    // _handleCurrentPKMode below.
    const bool elsewhere = mFlagsB.mbInSaucerActionZone || mFlagsB.mbInMechActionZone || mFlagsA.mbOnSaucerLandingPad;
    if (!mFlagsB.mbPKMode && !elsewhere)
    {
        // Nothing starts while the jetpack thrusts or a failure's freeze holds.
        const bool blocked = mFlagsB.mbJetpackThrusting || mFlagsA.mbPKFreeze;
        // Tested before ACTION_PK_TARGET, so the grab wins when both actions report in the same
        // tick.
        if (!blocked && _checkAction(ProtoControls::ACTION_PK_GRAB))
        {
            // The fire button is part of the grab, so the trigger press is taken back from the
            // weapon.
            if (mpCurrentWeapon)
                mpCurrentWeapon->TriggerCancel();
            // A target too heavy to lift stays targeted.
            if (_doPKTarget() && PropIsPKCarryable(mpPKTarget, true))
            {
                // Tells _checkPKChangeInCarryMode that a swing should only arm the throw, which
                // then happens on letting go. A pickup through the menu sets the flag and throws
                // on the swing itself.
                mFlagsA.mbPKCarryFromMenu = false;
                _pickUpTarget();
            }
        }
        else if (!blocked && _checkAction(ProtoControls::ACTION_PK_TARGET))
        {
            if (_doPKTarget() && mpPKTargetSound)
                mpPKTargetSound->Play();
        }
    }
    else if (GetZethMode() == kModePKTarget)
    {
        if (mpCurrentWeapon)
            mpCurrentWeapon->TriggerCancel();
        if (_checkAction(ProtoControls::ACTION_PK_GRAB))
        {
            if (PropIsPKCarryable(mpPKTarget, true))
                _pickUpTarget();
        }
        else if (_checkAction(ProtoControls::ACTION_PK_GRAB_HELD))
        {
            // While the grab is merely held the menu stays shut, and cancelling is the one thing
            // left to the player.
            _checkForPKCancel();
        }
        else
        {
            _beginPKMenu();
            if (_checkAction(ProtoControls::ACTION_PK_TARGET_HELD))
                _checkForPKCancel();
        }
    }
    // Asks the flag again instead of continuing the chain above: a mode begun in this tick gets
    // its first update at once, and one that was cleared gets none.
    if (mFlagsB.mbPKMode)
        _handleCurrentPKMode(dt);
}

// Runs the current ability for one tick. It reads mpParams without a test and relies on _managePK
// having returned early when there are none.
void CGameOidZeth::_handleCurrentPKMode(float dt)
{
    if (mpPKTarget)
    {
        Qorv::Vector3 at;
        mpPKTarget->GetProvidedPos(at);
        // Measured from the alien, not the camera, with both sides squared. With a range of 20 the
        // target is lost once the squared distance passes 400; at exactly 20 it is kept.
        const float range = mpParams->mfPKTargetBreakRange;
        if (zethPKDistanceSq(at, mPosition) > range * range)
        {
            ClearPKMode(true);
            return;
        }
    }
    bool battle = false;
    switch (miPKAbility)
    {
        case kPKAbilityCarry:
            if (mpPKTarget)
                _updateHover(dt);
            // Asks for the target again because _updateHover may just have dropped it. A prop
            // destroyed in mid-air ends the carry, while a human who dies stays in the alien's
            // hold.
            if (mpPKTarget && mpPKTarget->IsDead() && mpPKTarget->GetGameOidType() != kTagAIHuman)
                ClearPKMode(true);
            // May run with the target already gone; each branch in there tests mpPKTarget for
            // itself.
            _checkPKChangeInCarryMode();
            break;
        case kPKAbilityExtract:
            battle = _handlePKExtract(dt);
            break;
        case kPKAbilityTransmogrify:
            battle = _handlePKTransmogrify(dt);
            break;
        case kPKAbilityHypnotize:
            battle = _handlePKHypnotize(dt);
            break;
        case kPKAbilityBodySnatch:
            battle = _handlePKBodySnatch(dt);
            break;
        default:
            break;
    }
    // Rewritten from the handler's answer, so carry and plain target mode, which leave battle
    // false, also clear the flag.
    mFlagsA.mbInBrainBattle = battle;
    // During a brain battle the player may still lift the target or back out, but not once the
    // body snatch transition has begun.
    if (battle && !mFlagsB.mbBodySnatchTransition)
    {
        _checkForPKPickup();
        _checkForPKCancel();
    }
}

// Turns a brain battle into a carry. PropIsPKCarryable also answers for a null target, and
// _pickUpTarget undoes a started transmogrification.
void CGameOidZeth::_checkForPKPickup()
{
    if (_checkAction(ProtoControls::ACTION_PK_GRAB) && PropIsPKCarryable(mpPKTarget, true))
        _pickUpTarget();
}

void CGameOidZeth::_checkForPKCancel()
{
    if (!_checkAction(ProtoControls::ACTION_PK_CANCEL))
        return;
    ClearPKMode(true);
    zethPKPlayAt(mpParams->mpPKCancelSoundArch, mPosition);
}

// ---- targeting ----

bool CGameOidZeth::_doPKTarget()
{
    // A script told of the attempt may already have destroyed the target.
    if (_updatePKTargeting() && mpPKTarget)
    {
        // Ability and mode flag are set as a pair here and reset as a pair in ClearPKMode. The
        // target pointer and its listener are already in place by now.
        miPKAbility = kPKAbilityTarget;
        mFlagsB.mbPKMode = true;
        return true;
    }
    // Every failed attempt ends here, whether nothing was found or the candidate was refused. The
    // freeze keeps _managePK from starting another attempt until the timer runs out.
    zethPKPlayAt(mpParams->mpPKFailureSoundRef, mPosition);
    _startPKFreeze(mpParams->mfPKFailureFreezeDuration);
    _vibrationPlay(mpParams->mpPKInvalidTargetVib);
    return false;
}

// Casts a ray from the camera through the pointer, asks the targeting object for a candidate and
// takes it only if an ability applies and the listener could be added. A true result means the
// target was watched when it was taken.
bool CGameOidZeth::_updatePKTargeting()
{
    const CLocalPlayer* player = GetLocalPlayer();
    const CView* view = player ? player->GetView() : nullptr;
    if (!view || !mpPKTargeting)
        return false;
    const CParamBlockWeapon* weapon = mpCurrentWeapon ? mpCurrentWeapon->GetParams() : nullptr;
    // Only sets how far along the pointer ray the point is placed. The point then serves to give a
    // direction, so the depth does not limit the range of the search.
    const float depth = weapon ? weapon->mfAimingSphereRadius : mpParams->mfPKCarryForwardOffset;
    Qorv::Vector3 point;
    if (!_getPointerWorldPosition(depth, &point, false, 0.0f))
        return false;
    Qorv::Vector3 eye;
    view->GetPosition(eye);
    const Qorv::Vector3 direction = Qorv::VectorNormalisedOrZ(point - eye);
    STargetingParams params;
    // Copied without conversion, so the parameter must already be in the form the targeting code
    // compares with.
    params.mfConeCosine = mpParams->mfPKTargetConeAngle;
    params.mfConeForgiveness = mpParams->mfPKTargetConeForgiveness;
    params.mfAngleDistancePriority = mpParams->mfPKAngleDistancePriority;
    // What lies between the camera and the alien is never a candidate.
    mpPKTargeting->ManageWiiTargeting(params, mpParams->mfPKTargetRangeLimit, GetPlayerId(), eye, direction, false,
                                      kTargetPointDefault, false, Qorv::VectorLength(mPosition - eye));

    CGameOid* candidate = mpPKTargeting->GetTarget(kTargetSlotPK);
    // Finding the present target again counts as a failure, not as a new lock.
    if (!candidate || candidate == static_cast<CGameOid*>(mpPKTarget))
        return false;
    // The listener has to leave the old target before the pointer is overwritten; afterwards
    // nothing here could reach that object to remove it.
    if (mpPKTarget)
        mpPKTarget->RemoveListener(&mPKTargetListener);
    // Provisional until AddListener succeeds. A candidate that is no prop leaves the pointer null,
    // and the refusals below reset it.
    mpPKTarget = static_cast<CGameOidProp*>(candidate->GetAs(&CGameOidProp::s_ClassInfo));
    if (!mpPKTarget)
        return false;
    bool taken = false;
    if (_canPKTarget(mpPKTarget))
    {
        taken = mpPKTarget->AddListener(&mPKTargetListener);
        if (!taken)
            mpPKTarget = nullptr; // unwatched, the pointer could outlive the object
    }
    else
    {
        if (_checkAction(ProtoControls::ACTION_PK_GRAB))
            PropIsPKCarryable(mpPKTarget, true); // for the too-heavy warning alone
        mpPKTarget = nullptr;
    }
    // The script hears of refused props too, which is why it is given candidate: mpPKTarget may be
    // null by now.
    const SScriptArg args[] = {SScriptArg::Object(candidate)};
    CScriptCallSeam::Call("GBL_PKPickupAttempted", args, 1);
    return taken;
}

// A second call while a freeze is running starts the time afresh. _managePK clears the flag once
// the timer has expired.
void CGameOidZeth::_startPKFreeze(float seconds)
{
    mPKFreezeTimer.SetDurationSeconds(seconds);
    mPKFreezeTimer.Start();
    mFlagsA.mbPKFreeze = true;
}

// ---- carrying ----

void CGameOidZeth::_pickUpTarget()
{
    CGameOidProp* target = mpPKTarget;
    if (!target)
        return;
    // Has to come before miPKAbility changes: ClearPKMode undoes a transmogrification only while
    // the ability still says so, and after the next lines it would no longer see it.
    if (miPKAbility == kPKAbilityTransmogrify)
        target->DeinitPKTransmogrify();
    _endPKMenu();
    miPKAbility = kPKAbilityCarry;
    // The minimum hold, the slam delay, the throw delay and the sound's ramp are all measured from
    // this zero.
    mfPKCarryTime = 0.0f;
    // ClearPKMode puts the object down and calls the drop script only while this is set.
    mFlagsB.mbPKCarrying = true;
    miFaction = kFactionAvatar;
    if (mpPKTargetSound)
        mpPKTargetSound->Stop();

    // A mass the data left negative (or not a number) adds nothing.
    const float mass = target->GetMass();
    // Clamped first, then cut to a whole number below: 250.7 adds 250, and 25,000 adds 10,000.
    const float lifted = mass > 0.0f ? (mass < kPKMassPerPickupMax ? mass : kPKMassPerPickupMax) : 0.0f;
    const CInventoryManager::InventoryItemSpec statistic(CInventoryManager::kItemPKMassLifted);
    CInventoryManager* inventory = CInventoryManager::Instance();
    if (inventory->GetItemCount(statistic) < kPKMassStatisticLimit)
        inventory->AddToItemCount(statistic, static_cast<unsigned int>(lifted));

    _vibrationPlay(mpParams->mpPKPickupSuccessVib);
    Qorv::Vector3 camera;
    if (zethPKCameraPosition(GetLocalPlayer(), camera))
    {
        Qorv::Vector3 at;
        target->GetProvidedPos(at);
        // _getPKCarryPos holds the object at this depth from the camera, so lifting a distant
        // object does not pull it in.
        mfPKPickupDistance = Qorv::VectorLength(at - camera);
    }
    // Set around the call so that script functions can tell which alien is acting, and reset
    // straight after so that later scripts do not find a stale one.
    LuaLibQex::SetContextualZeth(this);
    const SScriptArg args[] = {SScriptArg::Object(target)};
    CScriptCallSeam::Call("GBL_OnPKPickup", args, 1);
    LuaLibQex::SetContextualZeth(nullptr);
}

// Works out where the object should hover and also records that point relative to the alien, for
// ticks in which the pointer cannot be followed.
void CGameOidZeth::_getPKCarryPos(Qorv::Vector3& out, bool human, bool large)
{
    const CParamBlockZeth& block = *mpParams;
    const float forward = human ? block.mfPKCarryHumanForwardOffset
                                : (large ? block.mfPKCarryLargeForwardOffset : block.mfPKCarryForwardOffset);
    // The camera lock, or no pointer to follow, keeps the object where it is relative to the alien.
    out = mPosition + mPKCarryOffset;
    if (!_checkAction(ProtoControls::ACTION_PK_CAMERA_LOCK))
    {
        Qorv::Vector3 camera;
        const float toAlien =
            zethPKCameraPosition(GetLocalPlayer(), camera) ? Qorv::VectorLength(mPosition - camera) : 0.0f;
        // The larger of pickup distance and alien distance plus offset, so the object is not held
        // nearer than the alien's own offset. With the alien 5 from the camera and an offset of 3,
        // an object lifted at 12 stays at 12, and one lifted at 6 goes out to 8.
        const float depth = mfPKPickupDistance > toAlien + forward ? mfPKPickupDistance : toAlien + forward;
        Qorv::Vector3 point;
        if (_getPointerWorldPosition(depth, &point, true, block.mfPKCarryScreenMargin))
            out = point;
    }
    // With the alien at (10, 0, 0) and the point at (10, 2, 8) this keeps (0, 2, 8). If the camera
    // lock then holds while the alien steps to (11, 0, 0), the object goes to (11, 2, 8).
    mPKCarryOffset = out - mPosition;
}

// The target plays no part in the answer. The hold must be strictly longer than the minimum.
bool CGameOidZeth::_canDropTarget(CGameOidProp*) const
{
    return mfPKCarryTime > mpParams->mfPKMinHoldTime;
}

// Handles letting go, slam and swing in that order. Each one tests mpPKTarget anew, because the
// one before may have ended the mode and cleared it.
void CGameOidZeth::_checkPKChangeInCarryMode()
{
    const CParamBlockZeth& block = *mpParams;
    CLocalPlayer* player = GetLocalPlayer();
    const bool held = mfPKCarryTime > block.mfPKMinHoldTime;

    // Letting go early keeps the object until the minimum hold has passed.
    if (mpPKTarget && _checkAction(ProtoControls::ACTION_PK_LET_GO))
    {
        // A swing shortly before letting go has this timer running and makes it a throw; otherwise
        // it is a plain drop.
        if (mPKThrowReleaseTimer.IsRunning())
            _pkThrow();
        else if (_canDropTarget(mpPKTarget))
        {
            ClearPKMode(true);
            mActionLockoutTimer.Start();
        }
    }
    // Both times must have passed, so the longer one decides: with a minimum hold of 0.5 and a
    // slam delay of 0.8, the slam works after 0.8 seconds.
    if (mpPKTarget && _checkAction(ProtoControls::ACTION_PK_SLAM) && held && mfPKCarryTime > block.mfPKSlamDelay &&
        g_QexIniData.muOtherEnablePKSlam)
    {
        mpPKTarget->PKSlam(block.mfPKSlamSpeed, GetPlayerId());
        // False because PKSlam has already taken the object over; PutDown would turn the slam into
        // a drop.
        ClearPKMode(false);
    }
    if (mpPKTarget && _checkAction(ProtoControls::ACTION_PK_SWING))
    {
        const int index = zethPKControllerIndex(player);
        // The pointer is given up on every swing, even one that comes too early to throw, and the
        // icon for a lost pointer is held back for a while.
        if (!ProtoControls::PointerIsLost(index))
        {
            ProtoControls::LosePointer(index);
            if (CQEXHud* hud = CQEXHud::Instance())
                hud->SetPointerLostIconDelayTime(index, block.mfTossLostPointerIconDelayTime);
        }
        if (held && mfPKCarryTime > block.mfPKThrowDelay && g_QexIniData.muOtherEnablePKToss)
        {
            // A carry begun from the menu throws at once. Otherwise the throw waits for the player
            // to let go while the timer still runs.
            if (mFlagsA.mbPKCarryFromMenu)
                _pkThrow();
            else
                mPKThrowReleaseTimer.Start();
            if (player)
                player->FreezeCameraControlTemporarily(block.mfPKThrowCameraFreezeTime);
        }
    }
}

void CGameOidZeth::_pkThrow()
{
    CGameOidProp* target = mpPKTarget;
    if (!target)
        return;
    const CLocalPlayer* player = GetLocalPlayer();
    Qorv::Vector3 release;
    // The last argument picks the throw offsets instead of the slam ones.
    _getPKSlamThrowPos(release, zethPKIsHuman(target), zethPKIsLarge(target, *mpParams), false);
    target->PKHover(release, zethPKControllerIndex(player));

    // Along the camera ray through the object; from the alien without a view.
    Qorv::Vector3 eye = mPosition;
    if (const CView* view = player ? player->GetView() : nullptr)
        view->GetPosition(eye);
    Qorv::Vector3 at;
    target->GetProvidedPos(at);
    // Must come before ClearPKMode, which forgets the target; the false passed there keeps PutDown
    // from cancelling the throw.
    target->PKThrow(Qorv::VectorNormalisedOrZ(at - eye) * mpParams->mfPKThrowSpeed, GetPlayerId());

    _vibrationPlay(mpParams->mpPKThrowVib);
    ClearPKMode(false);
    mActionLockoutTimer.Start();
    _sendEventToScript(sPKThrowEvent);
}

// Starts from the prop offsets and replaces them for a human or, failing that, for a large object.
// Only the yaw counts for the heading, so the vertical offset is always straight up: from the
// origin facing +z, 2 forward and 1.5 up gives (0, 1.5, 2).
void CGameOidZeth::_getPKSlamThrowPos(Qorv::Vector3& out, bool human, bool large, bool slam) const
{
    const CParamBlockZeth& b = *mpParams;
    float forward = slam ? b.mfPKSlamForwardOffset : b.mfPKThrowForwardOffset;
    float vertical = slam ? b.mfPKSlamVerticalOffset : b.mfPKThrowVerticalOffset;
    if (human)
    {
        forward = slam ? b.mfPKSlamHumanForwardOffset : b.mfPKThrowHumanForwardOffset;
        vertical = slam ? b.mfPKSlamHumanVerticalOffset : b.mfPKThrowHumanVerticalOffset;
    }
    else if (large)
    {
        forward = slam ? b.mfPKSlamLargeForwardOffset : b.mfPKThrowLargeForwardOffset;
        vertical = slam ? b.mfPKSlamLargeVerticalOffset : b.mfPKThrowLargeVerticalOffset;
    }
    Qorv::Vector3 heading;
    Qorv::muGetHeadingVecFromYaw(heading, mfYaw);
    out = mPosition + heading * forward;
    out.y += vertical;
}

// ---- the hover ----

void CGameOidZeth::_updateHover(float dt)
{
    CGameOidProp* target = mpPKTarget;
    if (!target)
        return;
    const CParamBlockZeth& block = *mpParams;
    const float before = mfPKCarryTime;
    mfPKCarryTime += dt;
    // True only in the tick that crosses the minimum, so the HUD is told once per carry: with a
    // minimum of 0.5, going from 0.49 to 0.51 reports and the next tick does not. A minimum of 0
    // is never reported.
    if (before < block.mfPKMinHoldTime && block.mfPKMinHoldTime <= mfPKCarryTime)
        if (CQEXHud* hud = CQEXHud::Instance())
            hud->OnPassedMinPKHoldTime(this);

    Qorv::Vector3 carry;
    _getPKCarryPos(carry, zethPKIsHuman(target), zethPKIsLarge(target, block));
    Qorv::Vector3 at;
    target->GetProvidedPos(at);
    // An object that hangs back, stuck behind something, is let go; never in the first second.
    if (mfPKCarryTime > kPKLagGraceSeconds && zethPKDistanceSq(at, carry) > kPKLagDropDistanceSq)
    {
        ClearPKMode(true);
        return;
    }
    CRidableVehicle* car = GetRidingVehicle();
    // The alien may have got onto the very car it is carrying; holding it up would then carry the
    // alien along, so it is let go.
    if (car && car->GetVehicleOid().GetAs(&CGameOidProp::s_ClassInfo) == static_cast<void*>(target))
    {
        ClearPKMode(true);
        return;
    }
    target->PKHover(carry, zethPKControllerIndex(GetLocalPlayer()));

    if (miPKAbility == kPKAbilityCarry)
    {
        // The marker lies on the ground under the object, facing the alien's way.
        Qorv::Vector3 forward;
        Qorv::muGetHeadingVecFromYaw(forward, mfYaw);
        Qorv::Matrix4& m = mPKSlamTargetMatrix;
        // Row 0 is the sideways axis, row 2 the heading and row 3 the position. Facing +z gives
        // (-1, 0, 0) and (0, 0, 1). Row 1 and the fourth column are not written here and keep what
        // they held.
        m(0, 0) = -forward.z;
        m(0, 1) = 0.0f;
        m(0, 2) = forward.x;
        m(2, 0) = forward.x;
        m(2, 1) = 0.0f;
        m(2, 2) = forward.z;
        m(3, 0) = at.x;
        // The object's height less its distance from the ground, plus the lift: an object at 7
        // that hovers 5 above the ground puts the marker at 2.1.
        m(3, 1) = at.y - target->GetGroundState().mfHeightAboveGround + kPKSlamMarkerLift;
        m(3, 2) = at.z;
    }

    if (mpPKCarrySound)
    {
        mpPKCarrySound->Play();
        const float ramp = block.mfPKSoundInitialRampTime;
        // Climbs to normal pitch first, then follows the object's speed. With a ramp of 2 seconds
        // and a scale of 0.5 the pitch is 0.5 at the start, 0.75 after one second and 1 at two. A
        // ramp of 0 never takes the dividing branch.
        const float pitch = mfPKCarryTime < ramp
                                ? 1.0f - block.mfPKSoundInitialRampScale * (ramp - mfPKCarryTime) / ramp
                                : 1.0f + target->GetPKHoverSpeed() * block.mfPKSoundPitchBendScale;
        mpPKCarrySound->SetPitch(pitch < block.mfPKSoundPitchBendMax ? pitch : block.mfPKSoundPitchBendMax);
    }

    // Humans near the alien are frightened by the hovering, unless the stealth unlockable is
    // selected. The scare is centred on the alien, not on the object.
    if (!CInventoryManager::Instance()->IsUnlockableSelected(CInventoryManager::kUnlockableStealth))
    {
        const CParamBlockWorld* world = CParamBlockWorld::spInstance;
        CGameOidAIHuman::InstantaneousScaryObject(mPosition, world ? world->mfZethPKHovering : 0.0f, false, this, 1.0f,
                                                  false);
    }
}

// ---- leaving the mode ----

void CGameOidZeth::ClearPKMode(bool notify)
{
    Qorv::CallTrace::Record("CGameOidZeth::ClearPKMode", notify ? 1 : 0);
    // Kept as a local so that, after the drop script has run, it can be compared with mpPKTarget
    // to see whether the mode was ended in between.
    CGameOidProp* target = mpPKTarget;
    if (miPKAbility == kPKAbilityBodySnatch)
    {
        if (mpVisual)
            mpVisual->SetAlpha(255);
        // Only a snatch that has not been completed is given up; once inside the body the human is
        // not released here.
        if (!mFlagsB.mbInBodySnatch)
            if (CGameOidAIHuman* human = zethPKAIHuman(target))
                human->BodySnatchGiveUp();
    }
    if (mpPKCarrySound)
    {
        mpPKCarrySound->Stop();
        // The same sound object serves the next carry, so the bent pitch is taken off it.
        mpPKCarrySound->SetPitch(1.0f);
    }
    if (mpPKTargetSound)
        mpPKTargetSound->Stop();

    if (target)
    {
        if (miPKAbility == kPKAbilityTransmogrify)
            target->DeinitPKTransmogrify();
        if (mFlagsB.mbPKCarrying)
        {
            // A throw or slam passes false, since the object already has its own motion by then.
            if (notify)
                target->PutDown();
            // Cleared before the script runs, so a ClearPKMode called from that script neither
            // puts the object down nor reports the drop a second time.
            mFlagsB.mbPKCarrying = false;
            if (CLocalPlayer* player = GetLocalPlayer())
                player->FreezeCameraControlTemporarily(kPKDropCameraFreeze);
            LuaLibQex::SetContextualZeth(this);
            const SScriptArg args[] = {SScriptArg::Object(target), SScriptArg::Number(notify ? 1.0f : 0.0f)};
            CScriptCallSeam::Call("GBL_OnPKDrop", args, 2);
            LuaLibQex::SetContextualZeth(nullptr);
            // _pickUpTarget switched the alien to the avatar faction; inside a snatched body it
            // takes that human's faction again.
            if (mFlagsB.mbInBodySnatch && mpSnatchedHuman)
                miFaction = mpSnatchedHuman->GetFaction();
            // The script may have ended the mode itself (or destroyed the object): all is done then.
            if (mpPKTarget != target)
                return;
        }
        if (mFlagsB.mbBodySnatchTransition)
        {
            Qorv::Vector3 at;
            target->GetProvidedPos(at);
            // Leaving in the middle of the transition puts the alien where its target stands,
            // unless it is practically there.
            if (zethPKDistanceSq(at, mPosition) > kPKSnapDistanceSq)
                mPosition = at;
        }
        if (mpPKEffect)
            mpPKEffect->Disable();
        // The listener goes first, while the pointer still leads to the object. Together these two
        // lines keep the rule that a set pointer is a watched one.
        target->RemoveListener(&mPKTargetListener);
        mpPKTarget = nullptr;
    }

    // Reset only now because the steps above choose their clean-up by the ability that was
    // running.
    miPKAbility = kPKAbilityNone;
    mFlagsB.mbWeaponFaceTarget = false;
    mFlagsB.mbPKMode = false;
    if (mFlagsB.mbBodySnatchTransition)
    {
        mFlagsB.mbBodySnatchTransition = false;
        // The transition had changed the weapon, so the one held before it is brought back.
        _changeWeapon(meWeaponBeforeSnatch);
    }
    if (mpBrainBattle)
        mpBrainBattle->Disengage();
}

// ---- the hand effect ----

void CGameOidZeth::_setupPKEffect()
{
    CVisual::DestroyObject(mpPKEffect);
    // Cleared before the early return, so that a missing archetype does not leave a pointer to the
    // destroyed visual.
    mpPKEffect = nullptr;
    auto* archetype = mpParams ? ObjectReferenceAs<CVisualArchetype>(mpParams->mpPKEffectArchetype) : nullptr;
    if (!archetype)
        return;
    // Two fixed attachments are prepared in advance, one for the alien's own body and one for a
    // snatched body.
    zethPKAttachMatrix(mPKEffectMatrix, mpParams->mPKAttachmentOffset, mpParams->mPKAttachmentRotation);
    zethPKAttachMatrix(mPKEffectSnatchedMatrix, mpParams->mPKAttachOffsetSnatched, mpParams->mPKAttachRotSnatched);
    mpPKEffect = archetype->MakeVisual();
    if (mpPKEffect)
        mpPKEffect->Disable(); // the tick shows it in psychokinesis mode
}
