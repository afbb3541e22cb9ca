/*
 * Animates a head visual above a base visual by scaling it through six states. Loading prepares
 * the archetype's times and distance and requires both visual archetypes; _onInit then makes the
 * two visuals, places them and derives durations and rates. While the trigger is enabled it is
 * registered for updates, and PreCollideUpdate hands the result of the distance test to
 * UpdateHead, where the state changes and the scale is written. Moving the trigger moves both
 * visuals with it.
 */
#include "game/missions/CStoryMissionTrigger.h"

#include <cmath>
#include <cstddef>

#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CStoryMissionTriggerArchetype, CMissionTriggerArchetype)
QORV_REGISTER_PROPERTY_LIST(CStoryMissionTriggerArchetype)
QORV_REGISTER_PLACEABLE(CStoryMissionTrigger, CMissionTrigger)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CStoryMissionTriggerArchetype::InitPropertyList()
{
    using T = CStoryMissionTriggerArchetype;
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Plosk Head Visual Archetype", offsetof(T, mpHeadArchetype));
    // The property is found by its name, so this string must match the one it was added under.
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Plosk Head Visual Archetype",
                                                 CVisualArchetype::s_ClassInfo.GetName());
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Plosk Head Vertical Offset", offsetof(T, mfHeadOffset));
    l.AddNewProperty(Qorv::kPropertyTypeInstance, "Plosk Base Visual Archetype", offsetof(T, mpBaseArchetype));
    Qorv::Game::InstanceProperty::SetObjectClass(l, "Plosk Base Visual Archetype",
                                                 CVisualArchetype::s_ClassInfo.GetName());
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Plosk Base Vertical Offset", offsetof(T, mfBaseOffset));
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Show Head Distance", offsetof(T, mfShowHeadDistance));
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Expand/Shrink Time (sec)", offsetof(T, mfExpandTime));
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Overscale Ratio", offsetof(T, mfOverscaleRatio));
    l.AddNewProperty(Qorv::kPropertyTypeFloat, "Overscale Time (sec)", offsetof(T, mfOverscaleTime));
    if (!l.AllAdded())
        Qorv::Log::Error("CStoryMissionTriggerArchetype", "not every property could be registered");
}
#pragma GCC diagnostic pop

// ---- Archetype ----

uint32_t CStoryMissionTriggerArchetype::_onPostStuff()
{
    const uint32_t result = CMissionTriggerArchetype::_onPostStuff();
    if (result != 0)
        return result;
    // Squared once here so that IsPlayerNear can compare squared lengths without a root: 10
    // becomes 100. A second pass would square it again, to 10000.
    mfShowHeadDistance *= mfShowHeadDistance;
    // SetupHead divides by both times, so neither may stay at zero. The negated test also catches
    // a NaN, which "<= 0" would let through.
    if (!(mfExpandTime > 0.0f))
        mfExpandTime = 1.0f;
    if (!(mfOverscaleTime > 0.0f))
        mfOverscaleTime = 1.0f;
    return 0;
}

uint32_t CStoryMissionTriggerArchetype::_onLink()
{
    const uint32_t result = CMissionTriggerArchetype::_onLink();
    if (result != 0)
        return result;
    // Each field is overwritten with what its reference resolves to, so the test below covers a
    // missing reference as well as one that did not resolve.
    mpHeadArchetype = ObjectReferenceAs<CVisualArchetype>(mpHeadArchetype);
    mpBaseArchetype = ObjectReferenceAs<CVisualArchetype>(mpBaseArchetype);
    if (!mpHeadArchetype || !mpBaseArchetype)
    {
        Qorv::Log::Error("CStoryMissionTriggerArchetype", "%s: the head and base visual archetypes are required",
                         GetName());
        return static_cast<uint32_t>(-1);
    }
    return 0;
}

CGameObject* CStoryMissionTriggerArchetype::_makeObject()
{
    return new CStoryMissionTrigger();
}

// ---- Trigger ----

CStoryMissionTrigger::CStoryMissionTrigger() : muStateStart(CGameTimer::GetMilliseconds())
{}

CStoryMissionTrigger::~CStoryMissionTrigger()
{
    // Both visuals belong to this trigger. The pointers are still null if _onInit failed before
    // making them.
    CVisual::DestroyObject(mpHead);
    CVisual::DestroyObject(mpBase);
}

uint32_t CStoryMissionTrigger::_onInit()
{
    const uint32_t result = CMissionTrigger::_onInit();
    if (result != 0)
        return result;
    // The static cast relies on GetAs having checked the runtime class. An archetype of another
    // class ends in the error below instead of being read with the wrong layout.
    mpStoryArchetype = mpArchetype ? static_cast<CStoryMissionTriggerArchetype*>(
                                         mpArchetype->GetAs(&CStoryMissionTriggerArchetype::s_ClassInfo))
                                   : nullptr;
    if (!mpStoryArchetype)
    {
        Qorv::Log::Error("CStoryMissionTrigger",
                         "%s: \"Mission Trigger Archetype Ref\" must name a story mission "
                         "trigger archetype",
                         GetName());
        return static_cast<uint32_t>(-1);
    }
    if (mpStoryArchetype->mpHeadArchetype)
        mpHead = mpStoryArchetype->mpHeadArchetype->MakeVisual();
    if (mpStoryArchetype->mpBaseArchetype)
        mpBase = mpStoryArchetype->mpBaseArchetype->MakeVisual();
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    GetProvidedPos(pos);
    GetProvidedRot(rot);
    // Any placement made during the base class's initialisation found no visuals to move, so they
    // are placed now from the current position and rotation.
    _placeHeadAndBase(pos, rot);
    SetupHead();
    return 0;
}

void CStoryMissionTrigger::SetupHead()
{
    // Looks the archetype up itself, so it also works when called before _onInit has stored it.
    if (!mpStoryArchetype && mpArchetype)
        mpStoryArchetype = static_cast<CStoryMissionTriggerArchetype*>(
            mpArchetype->GetAs(&CStoryMissionTriggerArchetype::s_ClassInfo));
    if (!mpStoryArchetype)
        return;
    muExpandDuration = CGameTimer::SecondsToMilliseconds(mpStoryArchetype->mfExpandTime);
    muOverscaleDuration = CGameTimer::SecondsToMilliseconds(mpStoryArchetype->mfOverscaleTime);
    muStateDuration = muExpandDuration;
    // Rates are per second, while UpdateHead counts milliseconds and multiplies by 0.001. An
    // expand time of 0.5 gives 500 ms and a rate of 2, so 250 ms into expanding the scale is 2 *
    // 0.001 * 250 = 0.5.
    mfExpandRate = 1.0f / mpStoryArchetype->mfExpandTime;
    mfOverscaleRate = 1.0f / mpStoryArchetype->mfOverscaleTime;
}

// The offsets are added along y whatever the rotation, so a tilted trigger turns its visuals
// without swinging them sideways. Until the story archetype is known there are no offsets, and the
// call does nothing.
void CStoryMissionTrigger::_placeHeadAndBase(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    if (!mpStoryArchetype)
        return;
    if (mpHead)
        mpHead->SetControlPosRot(Qorv::Vector3(pos.x, pos.y + mpStoryArchetype->mfHeadOffset, pos.z), rot);
    if (mpBase)
        mpBase->SetControlPosRot(Qorv::Vector3(pos.x, pos.y + mpStoryArchetype->mfBaseOffset, pos.z), rot);
}

void CStoryMissionTrigger::SetControlPos(const Qorv::Vector3& pos)
{
    CMissionTrigger::SetControlPos(pos);
    // Only the position was passed in, but the visuals take both values together, so the rotation
    // is read back.
    Qorv::Quat rot;
    GetProvidedRot(rot);
    _placeHeadAndBase(pos, rot);
}

void CStoryMissionTrigger::SetControlRot(const Qorv::Quat& rot)
{
    CMissionTrigger::SetControlRot(rot);
    Qorv::Vector3 pos;
    GetProvidedPos(pos);
    _placeHeadAndBase(pos, rot);
}

void CStoryMissionTrigger::SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    CMissionTrigger::SetControlPosRot(pos, rot);
    _placeHeadAndBase(pos, rot);
}

void CStoryMissionTrigger::_onEnable()
{
    CMissionTrigger::_onEnable();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
    if (mpBase)
        mpBase->Enable();
    // A hidden head stays disabled here; UpdateHead enables it when it starts to expand.
    if (mpHead && meHeadState != kHeadHidden)
        mpHead->Enable();
}

void CStoryMissionTrigger::_onDisable()
{
    // State and start time are kept. An animation interrupted here is measured against the clock
    // at the next update, and ends at once if its duration has passed by then.
    CMissionTrigger::_onDisable();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    if (mpBase)
        mpBase->Disable();
    if (mpHead)
        mpHead->Disable();
}

bool CStoryMissionTrigger::IsPlayerNear() const
{
    if (!mpStoryArchetype)
        return false;
    const CLocalPlayer* player = CPlayerManager::GetLocalPlayer(0);
    // A missing player or avatar, or another avatar mode, counts as not near, so a head that is
    // shown then begins to leave.
    if (!player || player->GetAvatarMode() != CPlayer::kAvatarModeZeth || !player->GetLocalAvatar())
        return false;
    Qorv::Vector3 mine, theirs;
    GetProvidedPos(mine);
    player->GetLocalAvatar()->GetProvidedPos(theirs);
    const float dx = theirs.x - mine.x, dy = theirs.y - mine.y, dz = theirs.z - mine.z;
    // Both sides are squared. With a distance of 10, an offset of (6, 0, 8) gives 100, which is
    // not below 100: exactly at the distance is not near.
    return dx * dx + dy * dy + dz * dz < mpStoryArchetype->mfShowHeadDistance;
}

// The time step is ignored: the head works from clock readings, not from summed steps.
void CStoryMissionTrigger::PreCollideUpdate(float)
{
    UpdateHead(IsPlayerNear());
}

// Sets state, duration and start together, since elapsed time only makes sense against its own
// state. Shown and hidden are entered without it because they read neither time.
void CStoryMissionTrigger::_enter(EHeadState state, uint32_t duration, uint32_t now)
{
    meHeadState = state;
    muStateDuration = duration;
    muStateStart = now;
}

void CStoryMissionTrigger::UpdateHead(bool near)
{
    const uint32_t now = CGameTimer::GetMilliseconds();
    // Unsigned subtraction stays right when the millisecond counter wraps: a start of 0xFFFFFFF0
    // and a now of 0x10 give 32.
    const uint32_t t = now - muStateStart;
    const float ms = static_cast<float>(t);
    const float ratio = mpStoryArchetype ? mpStoryArchetype->mfOverscaleRatio : 0.0f;
    float scale = 1.0f;
    // Only the shown and hidden states look at "near", so a started animation runs to its end. A
    // player who leaves while the head expands still sees it swell and settle before it goes.
    switch (meHeadState)
    {
        case kHeadShown:
            if (!near)
                _enter(kHeadOvershootOut, muOverscaleDuration, now);
            break;
        case kHeadExpanding:
            scale = mfExpandRate * 0.001f * ms;
            // A late frame overshoots the end: 520 ms of 500 would give 1.04. The scale is set to
            // exactly 1, where the swelling begins, and the extra 20 ms are dropped because the
            // next state starts at now.
            if (t >= muStateDuration)
            {
                _enter(kHeadOvershootIn, muOverscaleDuration, now);
                scale = 1.0f;
            }
            break;
        case kHeadShrinking:
            scale = 1.0f - mfExpandRate * 0.001f * ms;
            if (t >= muStateDuration)
            {
                // Past the end the formula goes negative, 520 ms of 500 giving -0.04, so the scale
                // is set to 0 and the visual is switched off.
                meHeadState = kHeadHidden;
                scale = 0.0f;
                if (mpHead)
                    mpHead->Disable();
            }
            break;
        case kHeadOvershootIn:
        case kHeadOvershootOut:
            // Half a sine wave: nothing extra at the start, the full ratio halfway, nothing again
            // at the end. With ratio 0.25 and 0.25 s the rate is 4, so 125 ms gives sin(pi / 2)
            // and a scale of 1.25.
            scale = 1.0f + ratio * std::sin(mfOverscaleRate * Qorv::kPi * 0.001f * ms);
            if (t >= muStateDuration)
            {
                if (meHeadState == kHeadOvershootIn)
                    meHeadState = kHeadShown;
                else
                {
                    _enter(kHeadShrinking, muExpandDuration, now);
                    scale = 1.0f;
                }
            }
            break;
        case kHeadHidden:
            if (near)
            {
                // While the head stays hidden the scale keeps the default 1 from above, unseen on
                // a disabled visual. Expanding must therefore set 0 itself, or the head would
                // appear at full size for one frame.
                _enter(kHeadExpanding, muExpandDuration, now);
                scale = 0.0f;
                if (mpHead)
                    mpHead->Enable();
            }
            break;
    }
    mfHeadScale = scale;
    if (mpHead)
        mpHead->SetVisualScale(Qorv::Vector3(scale, scale, scale));
}
