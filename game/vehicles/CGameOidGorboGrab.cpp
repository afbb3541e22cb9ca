// The mech's right hand: choosing and highlighting what it may grab or throw
// at, the grab and its miss, eating a caught human, and the throw that leads
// a moving target along a ballistic arc, with its fallback and the drop.
#include "game/vehicles/CGameOidGorbo.h"

#include <algorithm>
#include <cmath>

#include "engine/collision/PhysicsManager.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/system/CallTrace.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/event/CGameEvent.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/object/ObjectReference.h"
#include "framework/render/CEffectShaders.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CGameOidProp.h"
#include "game/props/CParamBlockProp.h"
#include "game/state/CInventoryManager.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CVibration.h"
#include "game/vehicles/CGameOidGorboTargeting.h"
#include "game/vehicles/CParamBlockGorbo.h"

namespace {

// Inventory item 24: humans eaten.
constexpr unsigned int kGrabItemHumansEaten = 24;
// The AI event under which a designer type counts its eaten.
constexpr unsigned int kGrabEventEaten = 6;
// The share of the lowest throw speed spent along the line of sight.
constexpr float kGrabMinThrowCosine = 0.9f;

// Null for no object, for one that is not a CAnimObject and for a model without graphics, so
// callers need a single check.
Qorv::GfxObject* grabGfx(CLocatable* locatable)
{
    auto* anim = locatable ? static_cast<CAnimObject*>(locatable->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
    return anim ? anim->GetGfxObject() : nullptr;
}

// The name handed to the pick-up script. The human test comes first, so a human is never reported
// as a club.
const char* grabCarryType(const CGameOidProp* prop)
{
    if (prop->GetGameOidType() == CGameOid::kTagAIHuman)
        return "human";
    return prop->IsBigGorboClubObject() ? "club" : "other";
}

} // namespace

// Splits the speed into a part along the aim line and a limit for the upward part, then solves for
// the meeting time. With speed 20, cosine 0.8 and gravity 10, along is 16 and the limit 12. A
// still target 32 away is met after 2 seconds with a lift of 10, so the throw works. Gravity is
// passed as a positive downward pull, and the outputs are written only on success.
bool TestThrow(const Qorv::Vector3& target, const Qorv::Vector3& targetVelocity, const Qorv::Vector3& origin,
               float speed, float cosine, float gravity, Qorv::Vector3& outDirection, float& outSpeed)
{
    const float along = speed * cosine;
    const float liftLimit = speed * std::sqrt(std::max(0.0f, 1.0f - cosine * cosine));
    const Qorv::Vector3 d = target - origin;
    const Qorv::Vector3 n = Qorv::VectorNormalisedOrZ(d);
    // The target's velocity is split into a, its speed away from the thrower, and p, its drift
    // across the line of sight.
    const float a = Qorv::Dot(n, targetVelocity);
    const Qorv::Vector3 p = targetVelocity - n * a;
    const float across = Qorv::VectorLength(p);
    // A target drifting faster than the throw travels can't be led. The test also keeps the square
    // root below from a negative value.
    if (across > along)
        return false;
    // A target that keeps its distance (closing speed 0) is never reached.
    const float closing = std::sqrt(along * along - across * across) - a;
    if (!(closing > 0.0f))
        return false;
    // Matching the drift uses up part of the speed. In the example above a drift of 9.6 leaves
    // 12.8 for closing, so the time grows to 2.5 seconds, the lift to 12.5, and the throw is
    // refused.
    const float t = Qorv::VectorLength(d) / closing;
    // Half of gravity times the flight time is the upward speed whose rise is just cancelled by
    // the fall at the moment of meeting.
    const float lift = gravity * t * 0.5f;
    if (lift > liftLimit)
        return false;
    const Qorv::Vector3 m = Qorv::VectorNormalisedOrZ(d + targetVelocity * t);
    // The aim is at where the target will be at time t, with the lift added on top. The resulting
    // speed therefore differs from the one passed in, and callers must use outSpeed.
    const Qorv::Vector3 w = m * along + Qorv::Vector3(0.0f, lift, 0.0f);
    outSpeed = Qorv::VectorLength(w);
    outDirection = Qorv::VectorNormalisedOrZ(w);
    return true;
}

// ---- targeting and the highlight ----

void CGameOidGorbo::_updateGrabThrowTargeting(float dt)
{
    // While the hand is busy the choice is frozen, so the target present when a throw starts is
    // still the one read at the release.
    if (mFlags.mbGrabObject || mFlags.mbThrowing || mFlags.mbGrabHuman || !mpTargeting || !mpParams)
        return;
    const CParamBlockGorbo& pb = *mpParams;
    // True with an empty hand: the search is then for something to pick up, otherwise for
    // something to throw at.
    const bool carryMode = mpCarriedProp == nullptr;
    STargetingParams params;
    float range = 0.0f;
    if (carryMode)
    {
        params.mfConeCosine = pb.mfTargetConeAngle;
        params.mfConeForgiveness = pb.mfTargetConeForgiveness;
        params.mfAngleDistancePriority = pb.mfTargetAngleDistancePriority;
        range = pb.mfTargetRangeLimit;
    }
    else
    {
        params.mfConeCosine = pb.mfThrowTargetConeAngle;
        params.mfConeForgiveness = pb.mfThrowTargetConeForgiveness;
        params.mfAngleDistancePriority = pb.mfThrowTargetAngleDistancePriority;
        range = pb.mfThrowTargetRangeLimit;
    }
    mpTargeting->mbCarryMode = carryMode;
    // Keeps the prop in the hand from being chosen as its own target.
    mpTargeting->SetIgnoredObject(mpCarriedProp);
    const CLocalPlayer* player = GetLocalPlayer();
    mpTargeting->ManageTargeting(params, range, player ? player->GetLocalPlayerIndex() : 0, mPosition, mfHeadingYaw,
                                 _gorboAction(ProtoControls::ACTION_RESERVED_5), kTargetPointDefault, false);
    _changeHighlightedTarget(mpTargeting->GetTarget(kTargetSlotAny));
    // Comes last, so colours and flashes set just above already count in this tick's step.
    mZapColor.Update(dt);
}

// Follows the target and its model separately, since the model can change while the target stays.
// Passing null takes the highlight off both.
void CGameOidGorbo::_changeHighlightedTarget(CGameOid* target)
{
    if (target && mpParams)
    {
        const CParamBlockGorbo& pb = *mpParams;
        const float* colour = mpCarriedProp ? pb.mafThrowTargetColor : pb.mafGrabTargetColor;
        const float* blink = mpCarriedProp ? pb.mafThrowTargetBlinkColor : pb.mafGrabTargetBlinkColor;
        mZapColor.SetZapBrightness(Qorv::FloatColor(colour[0], colour[1], colour[2], colour[3]));
        mZapColor.SetZapNoiseBrightness(Qorv::FloatColor(blink[0], blink[1], blink[2], blink[3]));
    }
    if (target != mpHighlightedTarget)
    {
        SetHighlightedTarget(target);
        // The flash restarts only when the target changes; this method runs on each targeting
        // update and would otherwise restart it constantly.
        mZapColor.Attack(false);
    }
    CAnimObject* anim = target ? target->GetAnimOb() : nullptr;
    if (static_cast<CLocatable*>(anim) != mpTrackedLocatable)
    {
        // Only the shader this mech gave is taken back: another may tint it too.
        Qorv::GfxObject* old = grabGfx(mpTrackedLocatable);
        // Ownership is told by address: the shader is this mech's if its data points at
        // mZapColor's current colour.
        if (old && old->GetEffectShaderData() == &mZapColor.GetCurrentColor())
            old->ClearEffectShader();
        SetTrackedLocatable(anim);
    }
    Qorv::GfxObject* gfx = grabGfx(mpTrackedLocatable);
    // A model already tinted by someone else is left alone. As this is tried again on each
    // targeting update, the highlight appears once the other shader is gone.
    if (gfx && !gfx->GetEffectShader())
        gfx->SetEffectShader(&CColorAddShader::GetInstance(), const_cast<Qorv::Color*>(&mZapColor.GetCurrentColor()));
    if (mpTrackedLocatable && mZapColor.GetState() == CZapColorCalculator::kIdle)
        mZapColor.Attack(true);
}

// The flag makes repeated calls harmless and means a shader is cleared only if it was put on here.
// Without a model the method returns early and the flag stays as it was.
void CGameOidGorbo::_highlightCarriedObject(bool on)
{
    Qorv::GfxObject* gfx = mpCarriedProp ? grabGfx(mpCarriedProp->GetAnimOb()) : nullptr;
    if (!gfx)
        return;
    if (on && !mFlags.mbCarriedHighlighted)
    {
        gfx->SetEffectShader(&CColorAddShader::GetInstance(), const_cast<Qorv::Color*>(&mZapColor.GetCurrentColor()));
        mFlags.mbCarriedHighlighted = true;
    }
    else if (!on && mFlags.mbCarriedHighlighted)
    {
        gfx->ClearEffectShader();
        mFlags.mbCarriedHighlighted = false;
    }
}

// ---- the grab and eating ----

bool CGameOidGorbo::_tryPickup()
{
    CGameOid* target = mpTargeting ? mpTargeting->GetTarget(kTargetSlotAny) : nullptr;
    auto* prop = target ? static_cast<CGameOidProp*>(target->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    if (!prop || !prop->IsCarryableByBigGorbo() || prop->IsDead())
        return false;
    // The highlight must let go before the prop becomes the carried one. Done later, it would
    // recognise the carried shader as its own by the shared colour address and strip it, while the
    // flag still said it was on.
    _changeHighlightedTarget(nullptr);
    SetCarriedProp(prop);
    mFlags.mbCarrying = false; // the grab animation hands it over
    _highlightCarriedObject(true);
    return true;
}

// Starts one of three grabs, told apart by flags: a miss sets mbGrabObject alone, a human sets
// mbGrabHuman, and another prop sets mbGrabObject with mbGrabbedProp. The camera choice reads that
// last pair, so a miss doesn't bring up the throw camera. A miss also sends no event and rolls no
// voice.
void CGameOidGorbo::_doGrabAction()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_doGrabAction");
    mFlags.mbAttackBusy = true;
    if (!_tryPickup())
    {
        mFlags.mbGrabObject = true;
        mFlags.mbGrabbedProp = false;
        return;
    }
    CGameOidProp* prop = mpCarriedProp;
    if (prop->GetGameOidType() == kTagAIHuman)
        mFlags.mbGrabHuman = true;
    else
        mFlags.mbGrabbedProp = mFlags.mbGrabObject = true;
    const uint64_t id = MakeEventID(sPickedUpObjectEvent);
    CGameEvent event(static_cast<CGameObject*>(this), id);
    const char* callback = nullptr;
    Qorv::SendEvent(id, event, &callback);
    // The callback name is filled in while the event is sent; if it stays null, no script is
    // called.
    if (callback)
    {
        const CScriptCallSeam::SArg args[] = {CScriptCallSeam::SArg::Object(static_cast<CGameObject*>(this)),
                                              CScriptCallSeam::SArg::Object(prop),
                                              CScriptCallSeam::SArg::String(grabCarryType(prop))};
        CScriptCallSeam::Call(callback, args, 3);
    }
    _rollAttackVoice();
}

// Needs a prop in the hand, as mpCarriedProp is used straight away.
void CGameOidGorbo::_doEatHuman()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_doEatHuman");
    auto* human = static_cast<CGameOidAIHuman*>(mpCarriedProp->GetAs(&CGameOidAIHuman::s_ClassInfo));
    // Seconds become milliseconds, so 1.5 gives 1500. A negative delay is raised to 0 first,
    // because converting a negative float to an unsigned integer is undefined.
    mClubEatTimer.Start(mpParams ? static_cast<uint32_t>(std::max(0.0f, mpParams->mfEatAcceptDelay) * 1000.0f) : 0u);
    // The designer type is read before the body goes.
    const int designerType = mpCarriedProp->GetDesignerType();
    if (human)
    {
        Qorv::Vector3 at;
        human->GetProvidedPos(at);
        // The damage equals the human's whole remaining health and is credited to the mech's
        // player.
        human->TakeDamage(human->GetHealth(), kDamageActionMelee, kDamageGorboEat, at,
                          static_cast<EInflictorType>(GetPlayerId()));
        human->ExtractBrain(this);
    }
    // Killing it may already have let it go.
    _dropCarry();
    if (CInventoryManager::IsInited())
    {
        CInventoryManager* inventory = CInventoryManager::Instance();
        inventory->IncrementItemCount(CInventoryManager::InventoryItemSpec(
            static_cast<CInventoryManager::EInventoryItemGeneral>(kGrabItemHumansEaten)));
        // Type 0 and values past the table are left out of the count by type; the general count
        // above has already gone up for them.
        if (designerType > 0 && designerType < static_cast<int>(CInventoryManager::kDesignerTypes))
            inventory->IncrementItemCount(CInventoryManager::InventoryItemSpec(
                static_cast<CInventoryManager::EDesignerType>(designerType),
                static_cast<CInventoryManager::EAIEventType>(kGrabEventEaten)));
    }
    if (mpParams)
        _vibrationPlay(ObjectReferenceAs<CVibration>(mpParams->mpEatVib));
}

// ---- throwing and dropping ----

void CGameOidGorbo::_doThrowAction()
{
    // Begins the throw but keeps the prop: mpCarriedProp stays set until _doGorboThrow lets it go.
    // From here mbThrowing takes over from mbCarrying in holding the throw camera and in stopping
    // new targeting.
    Qorv::CallTrace::Record("CGameOidGorbo::_doThrowAction");
    mFlags.mbCarrying = false;
    mFlags.mbThrowing = mFlags.mbAttackBusy = true;
    _rollAttackVoice();
    if (!mpParams)
        return;
    _vibrationPlay(ObjectReferenceAs<CVibration>(mpParams->mpThrowReleaseVib));
    if (CLocalPlayer* player = GetLocalPlayer())
        player->FreezeCameraControlTemporarily(mpParams->mfThrowCameraFreezeTime);
}

void CGameOidGorbo::_doGorboThrow()
{
    Qorv::CallTrace::Record("CGameOidGorbo::_doGorboThrow");
    if (!mpCarriedProp)
        return;
    CGameOidProp* prop = mpCarriedProp;
    const float maxSpeed = mpParams ? mpParams->mfMaxThrowSpeed : 0.0f;
    const float maxAngle = mpParams ? mpParams->mfMaxThrowAngle : 0.0f;
    CGameOid* target = mpTargeting ? mpTargeting->GetTarget(kTargetSlotAny) : nullptr;
    auto* targetProp = target ? static_cast<CGameOidProp*>(target->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr;
    Qorv::Vector3 direction;
    float speed = maxSpeed;
    // With no prop as target the throw goes where the torso faces, at the greatest angle and
    // speed.
    if (!targetProp)
        Qorv::muFromSphericalToVec(direction, mfTorsoYaw, maxAngle, 1.0f);
    else
    {
        Qorv::Vector3 at;
        Qorv::Vector3 velocity;
        Qorv::Vector3 from;
        targetProp->GetTargetPoint(at, kTargetPointDefault);
        targetProp->GetVelocity(velocity);
        prop->GetProvidedPos(from);
        // The sign is turned because TestThrow expects the pull as a positive number.
        const float g = -PhysicsManager::GetGravity();
        const float minSpeed = mpParams ? mpParams->mfMinThrowSpeed : 0.0f;
        // The gentle, flat throw is tried first and the strongest one only if that fails. With a
        // lowest speed of 10, the first try has 9 along the line and about 4.4 for lift.
        if (!TestThrow(at, velocity, from, minSpeed, kGrabMinThrowCosine, g, direction, speed) &&
            !TestThrow(at, velocity, from, maxSpeed, std::cos(maxAngle), g, direction, speed))
        {
            // Neither arc reaches, so the prop is thrown towards the target's present place
            // without leading it. Yaw is measured from +Z towards +X: an offset of 3 in both gives
            // 45 degrees.
            const Qorv::Vector3 d = at - from;
            Qorv::muFromSphericalToVec(direction, std::atan2(d.x, d.z), maxAngle, 1.0f);
            speed = maxSpeed;
        }
    }
    prop->GorboThrow(direction, speed, GetPlayerId());
    if (auto* archetype = mpParams ? ObjectReferenceAs<CEffectArchetype>(mpParams->mpThrownEffectArchetype) : nullptr)
        if (CVisual* visual = archetype->MakeVisual())
        {
            auto* effect = static_cast<CEffect*>(visual->GetAs(&CEffect::s_ClassInfo));
            if (effect)
            {
                Qorv::Vector3 at;
                prop->GetProvidedPos(at);
                effect->SetControlPos(at);
                effect->Enable();
                prop->SetThrownEffect(effect);
            }
            else
                CVisual::DestroyObject(visual);
        }
    // Follows the release and the effect; from here on the hand is empty, including for whoever
    // receives the throw event below.
    _clearCarryTarget();
    if (mpParams)
        if (auto* sound = ObjectReferenceAs<CSoundArchetype>(mpParams->mpThrowSoundRef))
            SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
    _sendClassEvent(sThrowEvent);
}

// Lets the prop go and clears the carrying flag with it, so the camera choice no longer sees a
// carried object.
void CGameOidGorbo::_dropCarry()
{
    _dropCarriedProp();
    mFlags.mbCarrying = false;
}

void CGameOidGorbo::_clearCarryTarget()
{
    if (!mpCarriedProp)
        return;
    mpCarriedProp->RemoveListener(this);
    // Has to run while mpCarriedProp is still set, since the shader is reached through it.
    _highlightCarriedObject(false);
    // Reset here as well, because the call above leaves the flag alone when the prop has no model;
    // left on, it would keep the next prop from being highlighted.
    mFlags.mbCarriedHighlighted = false;
    mpCarriedProp = nullptr;
}
