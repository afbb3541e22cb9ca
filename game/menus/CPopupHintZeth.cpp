/*
 * Measures what the on-foot alien and its camera do, and turns that into yes-or-no answers for the
 * pop-up hints. A goal hint resets its measure in OnHintStarted and is then polled through
 * OnHintUpdate, so the start call has to come first; a self-showing hint is polled through
 * TriggerHint and keeps any timer between polls. Figures loaded through the property lists are
 * converted in _onPostStuff to the units the polls compare in. Most hints poll the alien's state,
 * but the throw hint waits for an event and so has a subscription to manage.
 */
#include "game/menus/CPopupHintZeth.h"

#include <cmath>
#include <cstddef>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "framework/camera/CCamera.h"
#include "framework/event/EventRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/menus/PopupHintAvatars.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/ProtoControls.h"
#include "game/weapons/CWeapon.h"
#include "platform/Log.h"

// Each class with an InitPropertyList at the end of the file also has a property-list row here;
// the two have to be kept in step.
QORV_REGISTER_PLACEABLE(CPopupHint_Movement, CPopupHint)
QORV_REGISTER_PROPERTY_LIST(CPopupHint_Movement)
QORV_REGISTER_PLACEABLE(CPopupHint_CameraYaw, CPopupHint)
QORV_REGISTER_PROPERTY_LIST(CPopupHint_CameraYaw)
QORV_REGISTER_PLACEABLE(CPopupHint_ZethJump, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_ZethJetpack, CPopupHint)
QORV_REGISTER_PROPERTY_LIST(CPopupHint_ZethJetpack)
QORV_REGISTER_PLACEABLE(CPopupHint_WeaponSelector, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_DeepProbe, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_PKCarry, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_PKThrow, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_PKMenuActivate, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_PKHypnotize, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_PKBodySnatch, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_IonMine, CPopupHint)
QORV_REGISTER_PROPERTY_LIST(CPopupHint_IonMine)
QORV_REGISTER_PLACEABLE(CPopupHint_PKBrainBattle, CPopupHint)
QORV_REGISTER_PLACEABLE(CPopupHint_Transmogrify, CPopupHint)
QORV_REGISTER_PROPERTY_LIST(CPopupHint_Transmogrify)
QORV_REGISTER_PLACEABLE(CPopupHint_WiiMoteSensor, CPopupHint)
QORV_REGISTER_PROPERTY_LIST(CPopupHint_WiiMoteSensor)
QORV_REGISTER_PLACEABLE(CPopupHint_ZethZapperFire, CPopupHint)

using PopupHintAvatars::ActiveZeth;
using PopupHintAvatars::Zeth;

namespace {

constexpr float kHintDegreesToRadians = 0.01745329f;
constexpr float kHintPi = 3.14159265f;
// Seconds, the same unit as the dt handed to TimerCrosses with it.
constexpr float kHintBrainBattleDelay = 0.55f;

// Brings a yaw back into -pi to pi by at most one full turn, which is enough for inputs within
// three pi of zero. For example, 3.5 becomes about -2.78. The difference of two wrapped yaws is at
// most two pi in size, so it fits.
float hintWrapYaw(float yaw)
{
    if (yaw > kHintPi)
        return yaw - 2.0f * kHintPi;
    if (yaw < -kHintPi)
        return yaw + 2.0f * kHintPi;
    return yaw;
}

// The yaw of the player's camera in a slot; false for no camera.
bool hintCameraYaw(int slot, float& yaw)
{
    CLocalPlayer* player = PopupHintAvatars::Player();
    // On each failure path yaw is left untouched, so a caller keeps the value it had.
    if (!player || slot == CLocalPlayer::kCameraNone)
        return false;
    const CCamera* camera = player->GetCamera(slot);
    if (!camera)
        return false;
    // The heading runs from the camera towards the point it looks at; swapping the operands would
    // turn it by half a circle.
    const Qorv::Vector3 heading = camera->mData.mLookAt - camera->mData.mPosition;
    yaw = hintWrapYaw(Qorv::muGetYawFromHeadingVec(heading));
    return true;
}

// False without an alien, so the mode goals below need no null test of their own.
bool hintZethMode(int mode)
{
    const CGameOidZeth* zeth = Zeth();
    return zeth && zeth->GetZethMode() == mode;
}

// Compares the index of the weapon in hand, and is false without an alien.
bool hintZethWeapon(int weapon)
{
    const CGameOidZeth* zeth = Zeth();
    return zeth && zeth->GetCurrentWeaponIndex() == weapon;
}

// The offset has to be that of a float member, to match the float type id given to the row.
// Failure is logged under the owner's name and not reported to the caller.
void hintAddFloat(Qorv::PropertyList& list, const char* label, std::size_t offset, const char* owner)
{
    list.AddNewProperty(Qorv::FloatProperty::kTypeId, label, static_cast<unsigned int>(offset));
    if (!list.AllAdded())
        Qorv::Log::Warning(owner, "a property type is not registered or a name repeats; not all properties are read");
}

} // namespace

// ---- movement ----

uint32_t CPopupHint_Movement::_onPostStuff()
{
    // The base class goes first, and a nonzero result from it is passed on before the figure is
    // converted.
    const uint32_t result = CPopupHint::_onPostStuff();
    if (result != 0)
        return result;
    // Squared in place so that OnHintUpdate needs no square root: a loaded 10 is kept as 100.
    // Running this twice on one value would square it again.
    mfDistanceMoved *= mfDistanceMoved;
    return 0;
}

void CPopupHint_Movement::OnHintStarted()
{
    // Clears the total from any earlier showing before the new starting point is taken.
    mfMeasure = 0.0f;
    if (const CGameOidZeth* zeth = Zeth())
    {
        zeth->GetProvidedPos(mLastPosition);
        mLastPosition.y = 0.0f;
    }
}

bool CPopupHint_Movement::OnHintUpdate(float)
{
    const CGameOidZeth* zeth = Zeth();
    if (!zeth)
        return false;
    Qorv::Vector3 position;
    zeth->GetProvidedPos(position);
    // Height is ignored, so jumping on the spot adds nothing. A step of 3 in x and 4 in z adds 9 +
    // 16 = 25.
    const float dx = position.x - mLastPosition.x;
    const float dz = position.z - mLastPosition.z;
    mfMeasure += dx * dx + dz * dz;
    mLastPosition = Qorv::Vector3(position.x, 0.0f, position.z);
    // The test is strict, so even a distance of 0 needs some movement first.
    return mfMeasure > mfDistanceMoved;
}

// ---- camera yaw ----

uint32_t CPopupHint_CameraYaw::_onPostStuff()
{
    const uint32_t result = CPopupHint::_onPostStuff();
    if (result != 0)
        return result;
    // Yaws are in radians, so the loaded degrees are converted once: 90 becomes about 1.571.
    mfYawTurnAmount *= kHintDegreesToRadians;
    return 0;
}

void CPopupHint_CameraYaw::OnHintStarted()
{
    const CLocalPlayer* player = PopupHintAvatars::Player();
    if (!player)
        return;
    // The slot is remembered with the yaw, because a yaw only compares with another from the same
    // camera.
    miCameraSlot = player->GetCurrentCameraType();
    hintCameraYaw(miCameraSlot, mfStartYaw);
}

bool CPopupHint_CameraYaw::OnHintUpdate(float)
{
    const CLocalPlayer* player = PopupHintAvatars::Player();
    if (!player)
        return false;
    const int slot = player->GetCurrentCameraType();
    // A different camera may face another way without the player having turned anything, so the
    // new camera's yaw becomes the baseline and this poll never meets the goal.
    if (slot != miCameraSlot)
    {
        miCameraSlot = slot;
        hintCameraYaw(slot, mfStartYaw);
        return false;
    }
    float yaw = 0.0f;
    if (!hintCameraYaw(slot, yaw))
        return false;
    // The difference is wrapped again so that crossing the seam at pi counts as a small turn. From
    // 3.0 to -3.0 the raw difference is -6.0, which wraps to about 0.28. Turning left or right
    // counts alike.
    return std::fabs(hintWrapYaw(yaw - mfStartYaw)) > mfYawTurnAmount;
}

// ---- jump and jetpack ----

void CPopupHint_ZethJump::OnHintStarted()
{
    const CGameOidZeth* zeth = Zeth();
    // A jump already under way must not count, so the hint arms at once only if the alien is not
    // jumping.
    mbArmed = zeth && !zeth->GetFlagsB().mbInJumpAnim;
}

bool CPopupHint_ZethJump::OnHintUpdate(float)
{
    const CGameOidZeth* zeth = Zeth();
    if (!zeth)
        return false;
    const bool jumping = zeth->GetFlagsB().mbInJumpAnim;
    // Waits for the jump in progress to end. The poll that arms the hint still returns false, and
    // a later jump is the one that can meet the goal.
    if (!mbArmed)
    {
        mbArmed = !jumping;
        return false;
    }
    // The ground state keeps the fall speed positive downward.
    const float verticalSpeed = -zeth->GetAvatarGroundState().mfFallSpeed;
    // Rising does not count. A fall speed of 5 gives a vertical speed of -5 and passes during a
    // jump; walking off a ledge fails for want of the jump animation.
    return jumping && verticalSpeed < 0.0f;
}

void CPopupHint_ZethJetpack::OnHintStarted()
{
    // Counts down from the tuned time, which is itself left alone so that the hint can start
    // again.
    mfRemaining = mfJetpackTime;
    if (const CGameOidZeth* zeth = Zeth())
        mfLastFuel = zeth->GetJetpackFuel();
}

bool CPopupHint_ZethJetpack::OnHintUpdate(float dt)
{
    const CGameOidZeth* zeth = Zeth();
    if (!zeth)
        return false;
    const float fuel = zeth->GetJetpackFuel();
    bool met = false;
    // Falling fuel is the sign that the jetpack burns. Polls with steady or rising fuel pause the
    // countdown without restarting it, so separate bursts add up: with 2 s to go, bursts of 1.5 s
    // and 0.5 s meet the goal.
    if (fuel < mfLastFuel)
    {
        mfRemaining -= dt;
        met = mfRemaining <= 0.0f;
    }
    // Updated on rising fuel as well, so that burning after a refill is seen as a drop from the
    // new level.
    mfLastFuel = fuel;
    return met;
}

// ---- goals by mode and weapon ----

bool CPopupHint_WeaponSelector::OnHintUpdate(float)
{
    const CLocalPlayer* player = PopupHintAvatars::Player();
    // Goes through the player's local avatar instead of Zeth(), so the goal is not tied to the
    // alien.
    const CGameOidLocalAvatar* avatar = player ? player->GetLocalAvatar() : nullptr;
    return avatar && avatar->IsWeaponSelectorActive();
}

bool CPopupHint_DeepProbe::OnHintUpdate(float)
{
    return hintZethWeapon(CGameOidZeth::kWeaponDeepProbe);
}

bool CPopupHint_PKCarry::OnHintUpdate(float)
{
    return hintZethMode(CGameOidZeth::kModePKCarry);
}

bool CPopupHint_PKMenuActivate::OnHintUpdate(float)
{
    return hintZethMode(CGameOidZeth::kModePKTarget);
}

bool CPopupHint_PKHypnotize::OnHintUpdate(float)
{
    return hintZethMode(CGameOidZeth::kModePKHypnotize);
}

bool CPopupHint_PKBodySnatch::OnHintUpdate(float)
{
    return hintZethMode(CGameOidZeth::kModePKBodySnatch);
}

// ---- throw ----

CPopupHint_PKThrow::~CPopupHint_PKThrow()
{
    // The alien may outlive the hint: its throw must not reach a freed receiver.
    if (mbSubscribed)
        Qorv::UnregisterAllEventsForReceiver(this);
}

void CPopupHint_PKThrow::OnHintStarted()
{
    // Drops a subscription left from an earlier start, so the hint is never registered twice and a
    // later unsubscribe uses the matching id.
    _unsubscribe();
    mbThrown = false;
    const CGameOidZeth* zeth = Zeth();
    if (!zeth)
        return;
    // The id is made from this particular alien and is kept, because unsubscribing needs the same
    // id even if Zeth() has changed by then.
    muThrowEvent = zeth->MakeEventID(CGameOidZeth::sPKThrowEvent);
    mbSubscribed = Qorv::RegisterForEvent(muThrowEvent, _onThrow, this);
}

bool CPopupHint_PKThrow::OnHintUpdate(float)
{
    // Set by _onThrow between polls, so a throw is noticed however short it is.
    return mbThrown;
}

void CPopupHint_PKThrow::OnHintCompleted()
{
    // With no alien the subscription is left in place here; the next OnHintStarted or the
    // destructor removes it.
    if (mbSubscribed && Zeth())
        _unsubscribe();
}

void CPopupHint_PKThrow::_onThrow(Qorv::Event&, void* data)
{
    // data is the this pointer given to RegisterForEvent, so the cast is valid only while both
    // sides use the same class.
    auto* hint = static_cast<CPopupHint_PKThrow*>(data);
    hint->mbThrown = true;
    // One throw is enough, so listening stops at once. The flag stays set for the next
    // OnHintUpdate.
    hint->_unsubscribe();
}

void CPopupHint_PKThrow::_unsubscribe()
{
    if (!mbSubscribed)
        return;
    // Event id, callback and receiver repeat those of the registration.
    Qorv::UnregisterForEvent(muThrowEvent, _onThrow, this);
    mbSubscribed = false;
}

// ---- self-triggering ----

bool CPopupHint_IonMine::TriggerHint(float dt)
{
    if (!hintZethWeapon(CGameOidZeth::kWeaponIonMine))
    {
        // Cleared, not paused, so the ion mine must be held without a break for the whole wait.
        mfTimer = 0.0f;
        return false;
    }
    return PopupHintAvatars::TimerCrosses(mfTimer, dt, mfTimeBeforeDisplay);
}

bool CPopupHint_PKBrainBattle::TriggerHint(float dt)
{
    const CGameOidZeth* zeth = Zeth();
    // A missing alien is treated as normal mode, which takes the reset path below.
    const int mode = zeth ? zeth->GetZethMode() : CGameOidZeth::kModeNormal;
    // Moving straight from one of these three modes to another keeps the timer running; any other
    // mode clears it.
    if (mode != CGameOidZeth::kModePKHypnotize && mode != CGameOidZeth::kModePKTransmogrify &&
        mode != CGameOidZeth::kModePKBodySnatch)
    {
        mfTimer = 0.0f;
        return false;
    }
    return PopupHintAvatars::TimerCrosses(mfTimer, dt, kHintBrainBattleDelay);
}

uint32_t CPopupHint_Transmogrify::_onPostStuff()
{
    const uint32_t result = CPopupHint::_onPostStuff();
    if (result != 0)
        return result;
    // Percent becomes a fraction, 20 becoming 0.2, to match the ratio used in TriggerHint.
    mfWeaponPercentage *= 0.01f;
    return 0;
}

bool CPopupHint_Transmogrify::TriggerHint(float)
{
    CGameOidZeth* zeth = Zeth();
    if (!zeth)
        return false;
    const int index = zeth->GetCurrentWeaponIndex();
    // Weapons outside these three never trigger the hint, however empty they are.
    if (index != CGameOidZeth::kWeaponDisintegrator && index != CGameOidZeth::kWeaponIonMine &&
        index != CGameOidZeth::kWeaponZombieGun)
        return false;
    CWeapon* weapon = zeth->GetCurrentWeapon();
    // One minus the empty ratio is the share left. With a threshold of 0.2, an empty ratio of 0.85
    // leaves 0.15 and triggers; 0.5 leaves 0.5 and does not.
    return weapon && 1.0f - weapon->GetEmptyRatio() <= mfWeaponPercentage;
}

bool CPopupHint_WiiMoteSensor::TriggerHint(float dt)
{
    // Finding the pointer again, or having no active alien, restarts the wait from zero.
    if (!ActiveZeth() || !ProtoControls::PointerIsLost(0))
    {
        mfTimer = 0.0f;
        return false;
    }
    return PopupHintAvatars::TimerCrosses(mfTimer, dt, mfTimeBeforeDisplay);
}

bool CPopupHint_ZethZapperFire::TriggerHint(float)
{
    const CGameOidZeth* zeth = ActiveZeth();
    // No timer here: the answer is true on each poll while the zapper is the weapon in hand.
    return zeth && zeth->GetCurrentWeaponIndex() == CGameOidZeth::kWeaponZapper;
}

// ---- property lists: the CPopupHint rows come first in each record ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CPopupHint_Movement::InitPropertyList()
{
    // offsetof on a class with virtual methods is only conditionally supported, hence the GCC
    // warning switched off around this block.
    hintAddFloat(sPropertyList, "Completion: Distance Moved", offsetof(CPopupHint_Movement, mfDistanceMoved),
                 "CPopupHint_Movement");
}

void CPopupHint_CameraYaw::InitPropertyList()
{
    hintAddFloat(sPropertyList, "Completion: Yaw Turn Amount", offsetof(CPopupHint_CameraYaw, mfYawTurnAmount),
                 "CPopupHint_CameraYaw");
}

void CPopupHint_ZethJetpack::InitPropertyList()
{
    hintAddFloat(sPropertyList, "Completion: Jetpack Time", offsetof(CPopupHint_ZethJetpack, mfJetpackTime),
                 "CPopupHint_ZethJetpack");
}

void CPopupHint_IonMine::InitPropertyList()
{
    hintAddFloat(sPropertyList, "Trigger: Time Before Display", offsetof(CPopupHint_IonMine, mfTimeBeforeDisplay),
                 "CPopupHint_IonMine");
}

void CPopupHint_Transmogrify::InitPropertyList()
{
    hintAddFloat(sPropertyList, "Trigger: Weapon Percentage", offsetof(CPopupHint_Transmogrify, mfWeaponPercentage),
                 "CPopupHint_Transmogrify");
}

void CPopupHint_WiiMoteSensor::InitPropertyList()
{
    hintAddFloat(sPropertyList, "Trigger: Time Before Display", offsetof(CPopupHint_WiiMoteSensor, mfTimeBeforeDisplay),
                 "CPopupHint_WiiMoteSensor");
}
#pragma GCC diagnostic pop
