/*
 * Plays a placed cutscene. Loading fills static property slots, the post-stuff step moves them
 * into the new object, and the init step checks the assets and builds the pose. Play makes the
 * object the active one and registers it for updates; each tick then advances the time, fires the
 * events it passed, evaluates the pose and ends the cutscene once the animation has run out. Event
 * scripts may end the cutscene themselves, so spActiveCutscene is compared with this again after
 * they run.
 */
#include "framework/media/CCutscene.h"

#include "engine/core/math/QuatMath.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/gfx/anim/AnimPose.h"
#include "engine/gfx/anim/Animation.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/media/CCutsceneData.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/state/CGameMode.h"
#include "framework/state/GameState.h"
#include "framework/update/CUpdateManager.h"
#include "platform/Log.h"

#include <cstdio>

QORV_REGISTER_PLACEABLE(CCutscene, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CCutscene)
bool CCutscene::sbSkippable = true;
Qorv::Animation* CCutscene::spAnimation = nullptr;
CCutsceneData* CCutscene::spKeyframeData = nullptr;
float CCutscene::sfDuration = 1.0f;
CCutscene* CCutscene::spActiveCutscene = nullptr;

namespace {

constexpr unsigned int kMinTracks = 3;
constexpr size_t kScriptNameSize = 256;

} // namespace

CCutscene::CCutscene() = default;

void CCutscene::InitPropertyList()
{
    using Qorv::BoolProperty;
    using Qorv::FloatProperty;
    using Qorv::Game::AssetProperty;
    sPropertyList.AddNewAssetPropertyAt("Animation", &spAnimation, "ANIM");
    sPropertyList.AddNewAssetPropertyAt("Keyframe Data", &spKeyframeData, "CUTSCENEDATA");
    sPropertyList.AddNewPropertyAt(FloatProperty::kTypeId, "Duration", &sfDuration);
    sPropertyList.AddNewPropertyAt(BoolProperty::kTypeId, "Skippable", &sbSkippable);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CCutscene", "a property type is not registered or a name repeats; not all "
                                        "properties are read");
}

CCutscene::~CCutscene()
{
    // Stops Flush and GetActiveCutscene from handing out a destroyed object.
    if (spActiveCutscene == this)
        spActiveCutscene = nullptr;
}

uint32_t CCutscene::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // The property slots are shared by the whole class, so they are copied here and then put back
    // to their defaults. Without the reset, the next cutscene loaded without a "Duration" would
    // inherit this one's.
    muFlags = sbSkippable ? muFlags | kFlagSkippable : muFlags & ~kFlagSkippable;
    mpAnimation = spAnimation;
    mpKeyframeData = spKeyframeData;
    mfRate = sfDuration;
    sbSkippable = true;
    spAnimation = nullptr;
    spKeyframeData = nullptr;
    sfDuration = 1.0f;
    return 0;
}

uint32_t CCutscene::_onInit()
{
    const uint32_t result = CNamedObject::_onInit();
    if (result != 0)
        return result;
    // SkipToNextKeyframe casts a track to transform keyframes, which relies on type 1 being
    // checked here. A failure leaves mpPose null, and Play then does nothing.
    if (!mpKeyframeData || !mpAnimation || mpAnimation->GetAnimType() != 1 || mpAnimation->GetNumTracks() < kMinTracks)
    {
        Qorv::Log::Warning("CCutscene", "%s needs cutscene data and a transform animation of at least %u tracks",
                           GetName(), kMinTracks);
        return static_cast<uint32_t>(-1);
    }
    SetName(mpKeyframeData->GetName());
    const float duration = mfRate;
    // Fits the animation into the wanted playing time: 12 seconds of animation with a "Duration"
    // of 6 give rate 2, so one second of game time moves mfTime by 2. A duration of zero or less
    // keeps the animation's own speed.
    mfRate = duration > 0.0f ? mpAnimation->GetDuration() / duration : 1.0f;
    const unsigned int span = mpAnimation->GetResultSpan();
    mpPose.reset(Qorv::AnimPose::Create(1, span > kMinTracks ? span : kMinTracks));
    mfTime = 0.0f;
    return mpPose ? 0 : static_cast<uint32_t>(-1);
}

void CCutscene::Play(bool suspendGameplay)
{
    if (spActiveCutscene == this || !mpPose)
        return;
    mbHeld = false;
    CGameMode* mode = GameState::GetGameMode();
    if (mode)
        mode->BeginCutscene();
    spActiveCutscene = this;
    muFlags &= ~kFlagEnded;
    muFlags = suspendGameplay ? muFlags | kFlagSuspendGameplay : muFlags & ~kFlagSuspendGameplay;
    mfTime = 0.0f;
    mfPreviousTime = 0.0f;
    // Events at time 0 lie outside the first span, which excludes its start, and would be lost
    // without this.
    mbFireAtStart = true;
    if ((muFlags & kFlagSuspendGameplay) && mode)
        mode->BeginSuspendGameplay();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
    // The pose is set for time 0 before the script runs, so the bone getters already give the
    // opening pose to the Init script and to callers before the first tick.
    mpAnimation->EvaluateAnim(mpPose.get(), 0.0f);
    _callScript("OnCutscene__%s__Init");
}

void CCutscene::PreCollideUpdate(float dt)
{
    if (mbHeld || spActiveCutscene != this)
        return;
    mfPreviousTime = mfTime;
    mfTime += dt * mfRate;
    // Scripts run before the pose moves, so bones read from them still show the pose of the tick
    // before.
    _fireEvents();
    if (spActiveCutscene != this)
        return; // an event script ended it
    mpAnimation->EvaluateAnim(mpPose.get(), mfTime);
    if (mfTime > mpAnimation->GetDuration())
        EndCutscene(true);
}

// Events are sorted by time: the walk stops at the first later one.
void CCutscene::_fireEvents()
{
    const bool fireAtStart = mbFireAtStart;
    mbFireAtStart = false;
    for (uint32_t i = 0; i < mpKeyframeData->GetEventCount(); ++i)
    {
        const CCutsceneData::SEvent& event = mpKeyframeData->GetEvent(i);
        if (event.mfTime > mfTime)
            break;
        // With a previous time of 1.0 and a time of 1.5, events at 1.2 and 1.5 fire; one at
        // exactly 1.0 fires only if the start flag was set.
        const bool inSpan = event.mfTime > mfPreviousTime || (fireAtStart && event.mfTime == mfPreviousTime);
        if (!inSpan)
            continue;
        _callScript("OnCutscene__%s__%s__%d", mpKeyframeData->GetString(event.muString), event.muNumber);
        if (spActiveCutscene != this)
            return;
    }
}

void CCutscene::EndCutscene(bool runEndScript)
{
    if (spActiveCutscene != this)
        return;
    // The teardown mirrors Play in reverse: updates stop, gameplay resumes, then the game mode
    // leaves the cutscene.
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    CGameMode* mode = GameState::GetGameMode();
    if ((muFlags & kFlagSuspendGameplay) && mode)
        mode->EndSuspendGameplay();
    muFlags |= kFlagEnded;
    spActiveCutscene = nullptr;
    if (mode)
        mode->EndCutscene();
    // The script comes last, when nothing is active any more, so it can start another cutscene
    // without this one's teardown touching it.
    if (runEndScript)
        _callScript("OnCutscene__%s__End");
}

void CCutscene::SkipToNextKeyframe()
{
    const float* times = nullptr;
    unsigned int n = 0;
    if (mpAnimation && mpKeyframeData && mpKeyframeData->GetKeyframeTrack() < mpAnimation->GetNumTracks())
    {
        const auto* track = static_cast<const Qorv::AnimTrackImpl<Qorv::AnimKeyframe>*>(
            mpAnimation->GetTrack(mpKeyframeData->GetKeyframeTrack()));
        times = track->mpTimes;
        n = track->muKeyCount;
    }
    if (!times || n == 0)
        return;
    unsigned int k = 0;
    if (n == 1 || mfTime <= times[0])
    {
        k = 0;
    }
    else if (mfTime >= times[n - 1])
    {
        // Beyond the last key, the jump goes back to it.
        k = n - 1;
    }
    else
    {
        // Binary search keeping times[lo] < mfTime < times[hi] until the two are neighbours. With
        // keys at 0, 2, 5, 9 and a time of 3, lo moves to 1, hi to 2, and the jump goes to 5.
        unsigned int lo = 0;
        unsigned int hi = n - 1;
        while (lo + 1 != hi)
        {
            const unsigned int mid = (lo + hi) / 2;
            if (mfTime == times[mid])
            {
                hi = mid;
                break;
            }
            if (mfTime < times[mid])
                hi = mid;
            else
                lo = mid;
        }
        k = hi;
    }
    // The jump fires nothing; events at the key it lands on fire on the next
    // tick. Standing still keeps whatever was pending (the start of a play).
    if (times[k] != mfTime)
        mbFireAtStart = times[k] > mfTime;
    mfPreviousTime = mfTime;
    mfTime = times[k];
}

void CCutscene::GetBonePos(unsigned int index, Qorv::Vector3& out) const
{
    if (!mpPose || index >= mpPose->GetNumResults())
        return;
    // Track 0 is the root that the other tracks are relative to. With an unrotated root at (10, 0,
    // 0), a bone at (1, 2, 0) comes out at (11, 2, 0).
    const Qorv::AnimKeyframe& root = mpPose->GetKeyframes()[0];
    Qorv::Vector3 rotated;
    Qorv::QuatTransformVector(rotated, mpPose->GetKeyframes()[index].mPosition, root.mRotation);
    out = root.mPosition + rotated;
}

void CCutscene::GetBoneRot(unsigned int index, Qorv::Quat& out) const
{
    if (!mpPose || index >= mpPose->GetNumResults())
        return;
    out = mpPose->GetKeyframes()[0].mRotation * mpPose->GetKeyframes()[index].mRotation;
}

void CCutscene::Flush()
{
    if (spActiveCutscene)
        spActiveCutscene->EndCutscene(true);
}

void CCutscene::_callScript(const char* format, const char* event, uint32_t number)
{
    if (!mpKeyframeData)
        return;
    char name[kScriptNameSize];
    // A null event picks the formats that take the name alone. Data named "intro" with event
    // "door" and number 3 gives "OnCutscene__intro__door__3".
    const int length =
        event ? std::snprintf(name, sizeof name, format, mpKeyframeData->GetName(), event, static_cast<int>(number))
              : std::snprintf(name, sizeof name, format, mpKeyframeData->GetName());
    // A name that does not fit is dropped instead of cut, since a cut name could match some other
    // function.
    if (length < 0 || static_cast<size_t>(length) >= sizeof name)
    {
        Qorv::Log::Warning("CCutscene", "script name for %s is longer than %zu characters", mpKeyframeData->GetName(),
                           sizeof name - 1);
        return;
    }
    // Without arguments; a missing function is no error.
    CScriptCallSeam::Call(name, nullptr, 0);
}
