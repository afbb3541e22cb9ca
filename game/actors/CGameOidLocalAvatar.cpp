/*
 * Keeps the state that every player-driven avatar shares, whichever form it takes. Damage,
 * scripted changes and regeneration each alter mfHealth and then pass through _settleHealth, which
 * chooses between the upper limit, the one-health bonus and Die. Die raises the dead flag, which
 * stops regeneration and refuses new EMP times until ResetAvatar clears it. Regeneration, the EMP
 * and the boundary effect run on separate timers, advanced by the dt handed to their update
 * methods. Input and rumble look up the controlling player on each call, so an avatar nobody
 * drives reads neutral values. The zone callbacks work the other way round: one avatar registers
 * them, but they set a bit on the alien that walked in.
 */
#include "game/actors/CGameOidLocalAvatar.h"

#include <cmath>

#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/Quat.h"
#include "framework/camera/CView.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/event/CGameEvent.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZone.h"
#include "framework/visual/CVisual.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CVibration.h"
#include "game/state/QexPhysics.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidLocalAvatar)
QORV_DEFINE_GETAS(CGameOidLocalAvatar, CGameOidAvatar)

EventDefinition CGameOidLocalAvatar::sEMPOffEvent("EMPOff", CGameOidLocalAvatar::s_ClassInfo);
EventDefinition CGameOidLocalAvatar::sEMPOnEvent("EMPOn", CGameOidLocalAvatar::s_ClassInfo);
const char* CGameOidLocalAvatar::mpAnimEventId_FOOTSTEP = nullptr;
const char* CGameOidLocalAvatar::mpAnimEventId_LAND = nullptr;

namespace {

// The bonus that keeps a local avatar alive with one health.
constexpr CInventoryManager::EUnlockable kLocalAvatarInvulnerableUnlockable =
    static_cast<CInventoryManager::EUnlockable>(3);

// The alien behind a trigger-zone event's body, or null.
CGameOidLocalAvatar* LocalAvatarZoneZeth(const Qorv::Event& event)
{
    // The type test must come first, since the cast on the next step is only valid for a trigger
    // event.
    if (event.muType != CTriggerEvent::TriggerEventType())
        return nullptr;
    CRigidBodyOwner* owner = static_cast<const CTriggerEvent&>(event).mpBodyOwner;
    // Owners of other kinds are turned away here because the downcast below is unchecked; AsAlien
    // then drops the saucer and the mech.
    if (!owner || owner->GetRigidBodyOwnerType() != kRigidBodyOwnerAvatar)
        return nullptr;
    return CGameOidLocalAvatar::AsAlien(static_cast<CGameOidAvatar*>(owner));
}

// Tells the alien behind the event that it entered or left the avatar's action zone.
void LocalAvatarZoneFlag(const Qorv::Event& event, void* avatar, bool inside)
{
    // The void pointer has to be the CGameOidLocalAvatar pointer that _makeActionZone registered.
    // With several base classes, a pointer to another base could hold a different address and the
    // cast back would be wrong.
    const auto zone = static_cast<CGameOidLocalAvatar*>(avatar)->GetActionZoneFlag();
    if (zone == CGameOidLocalAvatar::kZoneNone)
        return;
    if (CGameOidLocalAvatar* zeth = LocalAvatarZoneZeth(event))
        zeth->SetZoneFlag(zone, inside);
}

} // namespace

CGameOidLocalAvatar::CGameOidLocalAvatar(bool disableWhenDeactivated) : CGameOidAvatar(disableWhenDeactivated)
{}

CGameOidLocalAvatar::~CGameOidLocalAvatar()
{
    // Removes every receiver of the two events, whoever registered it, so listeners need not sign
    // off before the avatar goes.
    Qorv::UnregisterAllReceiversForEvent(MakeEventID(sEMPOffEvent));
    Qorv::UnregisterAllReceiversForEvent(MakeEventID(sEMPOnEvent));
    // The riding listener leaves its car as a member, before the base goes.
}

void CGameOidLocalAvatar::Die(EInflictorType inflictor)
{
    CGameOidAvatar::Die(inflictor);
    // Raised before the EMP ends, so an _onEMPEffectOff override that asks for a new EMP time is
    // refused by SetEMPEffect.
    muStateFlags |= kStateFlagDead;
    if (mbEMPActive)
        _endEMP();
    // Drops what the fatal hit left below zero, and any health remaining when Die is called
    // directly: 10 health less 25 damage is -15 on entry and 0 here.
    mfHealth = 0.0f;
}

void CGameOidLocalAvatar::ResetAvatar()
{
    muStateFlags &= ~kStateFlagDead;
    // The regeneration countdown is not touched, so a delay begun before death goes on running
    // down after the reset.
    mfHealth = mfMaxHealth;
}

void CGameOidLocalAvatar::Respawn(const Qorv::Vector3& pos, float yaw, ERespawnType)
{
    ResetAvatar();
    Qorv::Quat rot;
    Qorv::muBuildQuatFromYaw(rot, yaw);
    _doTeleport(pos, rot, Qorv::Vector3(0.0f, 0.0f, 0.0f));
}

// ---- health ----

void CGameOidLocalAvatar::_settleHealth(EInflictorType inflictor)
{
    if (mfHealth <= 0.0f)
    {
        // Further hits on a dead avatar end here, so Die does not run again for the same death.
        if (IsAvatarDead())
            return;
        // With the bonus, a blow of 40 against 5 health gives -35 and then 1, and Die is not
        // called.
        if (CInventoryManager::Instance()->IsUnlockableSelected(kLocalAvatarInvulnerableUnlockable))
            mfHealth = 1.0f;
        else
            Die(inflictor);
    }
    else if (mfHealth > mfMaxHealth)
    {
        mfHealth = mfMaxHealth;
    }
}

void CGameOidLocalAvatar::ModifyHealth(float delta, EInflictorType inflictor)
{
    // Unlike _takeDamage this leaves the regeneration countdown alone, so a negative delta hurts
    // without delaying healing.
    mfHealth += delta;
    _settleHealth(inflictor);
}

void CGameOidLocalAvatar::_takeDamage(float amount, EDamageAction, EDamageType, const Qorv::Vector3&,
                                      EInflictorType inflictor)
{
    // Each hit restarts the full delay rather than adding to it, even when the amount is 0.
    mfRegenCountdown = mfRegenDelay;
    mfHealth -= amount;
    _settleHealth(inflictor);
}

void CGameOidLocalAvatar::UpdateHealthRegen(float dt)
{
    // The dead stay at 0 until they are reset.
    if (IsAvatarDead())
        return;
    mfRegenCountdown -= dt;
    if (mfRegenCountdown > 0.0f)
        return;
    // Held at 0 so the countdown does not drift ever further below zero. The tick that crosses
    // zero heals for its whole dt: with 0.01 s left and a dt of 0.03, the gain is the rate times
    // 0.03.
    mfRegenCountdown = 0.0f;
    mfHealth += mfRegenRate * dt;
    _settleHealth(kInflictorNone);
}

// ---- EMP ----

void CGameOidLocalAvatar::_endEMP()
{
    // Time and flag are cleared before the hook, so an override that starts a new EMP from it does
    // not have its values wiped afterwards.
    mfEMPTime = 0.0f;
    mbEMPActive = false;
    _onEMPEffectOff();
}

void CGameOidLocalAvatar::SetEMPEffect(float seconds)
{
    if (std::isnan(seconds))
    {
        // A NaN time would never run down.
        Qorv::Log::Warning("CGameOidLocalAvatar", "\"%s\": an EMP time that is not a number is ignored", GetName());
        return;
    }
    // Tested before the dead check, so clearing works on a dead avatar too. Without a running EMP
    // no "EMPOff" is sent.
    if (seconds == 0.0f)
    {
        if (mbEMPActive)
            _endEMP();
        return;
    }
    if (IsAvatarDead())
        return;
    // Replaces the remaining time instead of extending it: 5 s left and a new time of 2 gives 2.
    // It is stored before the hook, so an override already reads the new value.
    mfEMPTime = seconds;
    if (!mbEMPActive)
    {
        _onEMPEffectOn();
        mbEMPActive = true;
    }
}

void CGameOidLocalAvatar::ManageEMPEffect(float dt)
{
    if (!mbEMPActive)
        return;
    // The lasting marker must be caught before the subtraction. Otherwise -1 less dt would be
    // below zero and the EMP would end on its first tick.
    if (mfEMPTime == kEMPUntilCleared)
    {
        _updateEMPVFX(dt);
        return;
    }
    mfEMPTime -= dt;
    if (mfEMPTime <= 0.0f)
    {
        // Same order as in _endEMP: the state is settled first, so the hook may start another EMP.
        mbEMPActive = false;
        mfEMPTime = 0.0f;
        _onEMPEffectOff();
        return;
    }
    _updateEMPVFX(dt);
}

void CGameOidLocalAvatar::_sendEMPEvent(const EventDefinition& definition)
{
    const uint64_t id = MakeEventID(definition);
    CGameEvent event(static_cast<CGameObject*>(this), id);
    const char* callback = nullptr;
    // Besides reaching the receivers, the send can hand back a script callback name; when it does,
    // that function is called with the avatar as its only argument.
    Qorv::SendEvent(id, event, &callback);
    if (callback)
    {
        const SScriptArg args[] = {SScriptArg::Object(static_cast<CGameObject*>(this))};
        CScriptCallSeam::Call(callback, args, 1);
    }
}

void CGameOidLocalAvatar::_onEMPEffectOn()
{
    _sendEMPEvent(sEMPOnEvent);
}

void CGameOidLocalAvatar::_onEMPEffectOff()
{
    _sendEMPEvent(sEMPOffEvent);
}

// ---- controller ----

void CGameOidLocalAvatar::_vibrationPlay(const CVibration* vibration)
{
    const CLocalPlayer* player = GetLocalPlayer();
    if (vibration && player)
        ProtoControls::PlayVibration(player->GetLocalPlayerIndex(), *vibration);
}

void CGameOidLocalAvatar::_vibrationPlaySequence(const CVibrationSequence* sequence)
{
    const CLocalPlayer* player = GetLocalPlayer();
    if (sequence && player)
        ProtoControls::PlayVibrationSequence(player->GetLocalPlayerIndex(), *sequence);
}

bool CGameOidLocalAvatar::_checkAction(ProtoControls::EActions action) const
{
    const CLocalPlayer* player = GetLocalPlayer();
    return player && ProtoControls::CheckAction(player->GetLocalPlayerIndex(), action);
}

float CGameOidLocalAvatar::_getAnalogValue(unsigned axis) const
{
    const CLocalPlayer* player = GetLocalPlayer();
    return player ? ProtoControls::GetAnalogValue(player->GetLocalPlayerIndex(), axis) : 0.0f;
}

// ---- pointer ----

void CGameOidLocalAvatar::PointerScreenPoint(bool valid, int x, int y, float w, float h, bool clamp, float margin,
                                             float& sx, float& sy)
{
    // The negated comparisons also catch NaN sizes, so the divisions below never see a zero or
    // invalid extent.
    if (!valid || !(w > 0.0f) || !(h > 0.0f))
    {
        sx = 0.5f;
        sy = 0.5f;
        return;
    }
    if (clamp)
    {
        const int left = static_cast<int>(w * margin);
        // The extra 1 keeps the result on the last pixel inside the margin. For w = 640 and margin
        // 0.1 the range is 64 to 575, so x = 700 becomes 575 and sx about 0.898. Without clamp, sx
        // and sy can fall outside 0 to 1.
        const int right = static_cast<int>(w - w * margin) - 1;
        const int top = static_cast<int>(h * margin);
        const int bottom = static_cast<int>(h - h * margin) - 1;
        x = x < left ? left : (x > right ? right : x);
        y = y < top ? top : (y > bottom ? bottom : y);
    }
    sx = static_cast<float>(x) / w;
    sy = static_cast<float>(y) / h;
}

bool CGameOidLocalAvatar::_getPointerWorldPosition(float depth, Qorv::Vector3* out, bool clamp, float margin) const
{
    const CLocalPlayer* player = GetLocalPlayer();
    const CView* view = player ? player->GetView() : nullptr;
    if (!view || !out)
        return false;
    int x = 0;
    int y = 0;
    // Without a valid pointer the call still goes on and answers with the point under the screen
    // centre, so true does not mean that a pointer was present.
    const bool valid = ProtoControls::GetPointerValue(player->GetLocalPlayerIndex(), &x, &y);
    const Qorv::Vector4& viewport = view->GetViewport();
    float sx = 0.5f;
    float sy = 0.5f;
    PointerScreenPoint(valid, x, y, viewport.z, viewport.w, clamp, margin, sx, sy);
    return view->GetWorldCoords(Qorv::Vector3(sx, sy, depth), *out);
}

// ---- out of bounds ----

void CGameOidLocalAvatar::_setupOutOfBoundEffect(CEffectArchetype* effect, float interval)
{
    mpOutOfBoundEffect = effect;
    mfOutOfBoundInterval = interval;
}

void CGameOidLocalAvatar::_removeOutOfBoundEffect()
{
    // The null effect is what switches the feature off, since ManageOutOfBoundEffect returns on it
    // before touching the timer.
    mpOutOfBoundEffect = nullptr;
    mfOutOfBoundInterval = -1.0f;
}

unsigned char CGameOidLocalAvatar::NearFadeAlpha(float distance, float nearDistance, float farDistance)
{
    // Equal (or crossed) distances leave no span to fade over: a step at near.
    if (!(farDistance > nearDistance))
        return distance < nearDistance ? 0 : 255;
    // With near 1 and far 3, a distance of 1.5 gives 255 * 0.5 / 2 = 63.75, cut to 63. The clamp
    // that follows is needed because converting an out-of-range float to unsigned char is
    // undefined.
    float alpha = 255.0f * (distance - nearDistance) / (farDistance - nearDistance);
    alpha = alpha < 0.0f ? 0.0f : alpha > 255.0f ? 255.0f : alpha;
    return static_cast<unsigned char>(alpha);
}

void CGameOidLocalAvatar::ManageOutOfBoundEffect(float dt, const CCollisionMaterial* material, const Qorv::Vector3& pos,
                                                 const Qorv::Vector3& heading)
{
    if (!mpOutOfBoundEffect)
        return;
    if (!material || material->GetId() != QexPhysics::GetInvisibleBoundaryMaterialID())
    {
        // Leaving the boundary rearms the effect, so the next contact need not wait out an
        // interval, provided the interval is below this value.
        mfOutOfBoundTimer = kOutOfBoundsTimerAway;
        return;
    }
    mfOutOfBoundTimer += dt;
    if (mfOutOfBoundTimer <= mfOutOfBoundInterval)
        return;
    // Reset before the visual is made, so a failed MakeVisual is retried only after another
    // interval, not on every tick.
    mfOutOfBoundTimer = 0.0f;
    CVisual* visual = mpOutOfBoundEffect->MakeVisual();
    if (!visual)
        return;
    Qorv::Quat rot;
    Qorv::muBuildQuatFromYaw(rot, Qorv::muGetYawFromHeadingVec(heading));
    visual->SetControlPosRot(pos, rot);
    visual->Enable();
    // No pointer to the visual is kept here, so it has to be set to finish by itself; a CEffect
    // has its own switch for that and other visuals use the general call.
    if (auto* effect = static_cast<CEffect*>(visual->GetAs(&CEffect::s_ClassInfo)))
        effect->SetFireAndForget(true);
    else
        visual->DoFireAndForget();
}

// ---- trigger zones ----

void CGameOidLocalAvatar::_makeActionZone(const Qorv::Vector3& at, float radius)
{
    // A second call keeps the existing zone and ignores the new place and radius; call
    // _destroyActionZone first to change them.
    if (mpEntryZone || !PhysicsManager::gpWorld)
        return;
    mpEntryZone = new CTriggerZone(at, Qorv::Quat(), Qorv::Vector3(radius, 1.0f, 1.0f), kTriggerZoneSphere, 15,
                                   static_cast<ETriggerZoneMotionType>(1));
    // Both registrations carry this raw pointer, and _destroyActionZone must pass the same
    // function and pointer to remove them.
    Qorv::RegisterForEvent(mpEntryZone->GetEnterEventID(), EnterZoneCallback, this);
    Qorv::RegisterForEvent(mpEntryZone->GetLeaveEventID(), ExitZoneCallback, this);
}

void CGameOidLocalAvatar::_destroyActionZone()
{
    if (!mpEntryZone)
        return;
    // Has to precede the destruction, because the event ids are read from the zone itself.
    Qorv::UnregisterForEvent(mpEntryZone->GetEnterEventID(), EnterZoneCallback, this);
    Qorv::UnregisterForEvent(mpEntryZone->GetLeaveEventID(), ExitZoneCallback, this);
    CGameObject::DestroyObject(mpEntryZone);
    // Makes a repeated call harmless and lets _makeActionZone build a new zone.
    mpEntryZone = nullptr;
}

void CGameOidLocalAvatar::EnterZoneCallback(Qorv::Event& event, void* avatar)
{
    LocalAvatarZoneFlag(event, avatar, true);
}

void CGameOidLocalAvatar::ExitZoneCallback(Qorv::Event& event, void* avatar)
{
    LocalAvatarZoneFlag(event, avatar, false);
}

// A member of CPlayer, defined with the avatar it reads: CPlayer's room sits below the actors.
Qorv::Vector3 CPlayer::GetCharacterPos() const
{
    // Without a current avatar the answer is the origin, which a caller cannot tell from an avatar
    // standing there.
    Qorv::Vector3 pos(0.0f, 0.0f, 0.0f);
    if (mpCurrentAvatar)
        mpCurrentAvatar->GetProvidedPos(pos);
    return pos;
}
