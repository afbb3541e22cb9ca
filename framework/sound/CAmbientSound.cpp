/*
 * Plays an archetype's sound at a place in the world, either as one loop or repeatedly after
 * random waits. Linking checks that the instance field really holds a sound archetype. Enabling
 * creates a held sound for persistent and looping types, and joins the update manager when a timer
 * or a loop that has not started needs it. PreCollideUpdate counts down and replays, or retries
 * the loop, and disabling undoes what enabling set up. CAmbientSoundArchetype carries the same
 * three settings and builds such objects at run time.
 */
#include "framework/sound/CAmbientSound.h"

#include "engine/core/math/Quat.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "framework/state/GameState.h"
#include "framework/update/CUpdateManager.h"
#include "platform/Log.h"

#include <cstddef>

QORV_DEFINE_RUNTIME_CLASS(CAmbientSound)
QORV_REGISTER_PLACEABLE_FACTORY(CAmbientSound)
QORV_REGISTER_PROPERTY_LIST(CAmbientSound)
QORV_REGISTER_PLACEABLE(CAmbientSoundArchetype, CObjectArchetype)
QORV_REGISTER_PROPERTY_LIST(CAmbientSoundArchetype)

namespace {

// The linker fills an instance field with the object itself; only a sound
// archetype is kept.
CSoundArchetype* asSoundArchetype(void* object)
{
    if (!object)
        return nullptr;
    // The void pointer must hold the address of a CGameObject, because the inner cast can neither
    // check nor adjust it. GetAs then does the type test.
    return static_cast<CSoundArchetype*>(static_cast<CGameObject*>(object)->GetAs(&CSoundArchetype::s_ClassInfo));
}

} // namespace

CAmbientSound::CAmbientSound(const Qorv::Vector3& pos, CSoundArchetype* archetype, float minTime, float timeRange)
    : mPosition(pos), mpArchetype(archetype), mfMinTime(minTime), mfTimeRange(timeRange)
{}

CAmbientSound::CAmbientSound(CSoundArchetype* archetype, float minTime, float timeRange)
    : CAmbientSound(Qorv::Vector3::ZERO, archetype, minTime, timeRange)
{}

CAmbientSound::~CAmbientSound()
{
    _destroySound();
}

void* CAmbientSound::GetAs(const void* classInfo)
{
    // The result is a void pointer to exactly this class, so the caller must cast it to the class
    // it asked for. Other classes are left to the base.
    if (classInfo == &s_ClassInfo)
        return this;
    return CPlacedLocatable::GetAs(classInfo);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CAmbientSound::InitPropertyList()
{
    using namespace Qorv;
    // The field is filled through its byte offset, with no type check, so it may hold another kind
    // of object until _onLink filters it.
    sPropertyList.AddNewProperty(kPropertyTypeInstance, "CSound Archetype", offsetof(CAmbientSound, mpArchetype));
    // The property is found by its name, so this string must match the one just added.
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "CSound Archetype",
                                                 CSoundArchetype::s_ClassInfo.GetName());
    sPropertyList.AddNewProperty(kPropertyTypeFloat, "Random Interval Min. Time", offsetof(CAmbientSound, mfMinTime));
    sPropertyList.AddNewProperty(kPropertyTypeFloat, "Random Interval Time Range",
                                 offsetof(CAmbientSound, mfTimeRange));
}

void CAmbientSoundArchetype::InitPropertyList()
{
    using namespace Qorv;
    // These offsets belong to the archetype class, so they are registered apart from those above
    // even though the names are the same.
    sPropertyList.AddNewProperty(kPropertyTypeInstance, "CSound Archetype",
                                 offsetof(CAmbientSoundArchetype, mpArchetype));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "CSound Archetype",
                                                 CSoundArchetype::s_ClassInfo.GetName());
    sPropertyList.AddNewProperty(kPropertyTypeFloat, "Random Interval Min. Time",
                                 offsetof(CAmbientSoundArchetype, mfMinTime));
    sPropertyList.AddNewProperty(kPropertyTypeFloat, "Random Interval Time Range",
                                 offsetof(CAmbientSoundArchetype, mfTimeRange));
}
#pragma GCC diagnostic pop

void CAmbientSound::GetProvidedRot(Qorv::Quat& rot) const
{
    // The identity rotation: this object keeps a position but no orientation.
    rot = Qorv::Quat{0.0f, 0.0f, 0.0f, 1.0f};
}

uint32_t CAmbientSound::_onPostStuff()
{
    const uint32_t result = CPlacedLocatable::_onPostStuff();
    if (result != 0)
        return result;
    Qorv::Vector3 scale;
    Qorv::Quat rot;
    // Only the position is kept from the placement matrix; scale and rotation are discarded.
    CPlacedLocatable::StuffedMatrixBreakdown(mPosition, scale, rot);
    return 0;
}

uint32_t CAmbientSound::_onLink()
{
    const uint32_t result = CPlacedLocatable::_onLink();
    if (result != 0)
        return result;
    // Replaces the raw object with the filtered pointer, which is null if the object is not a
    // sound archetype. The link then fails with a non-zero result, like a failure of the base
    // class.
    mpArchetype = asSoundArchetype(mpArchetype);
    if (!mpArchetype)
    {
        Qorv::Log::Warning("sound", "ambient sound without a sound archetype removed");
        return static_cast<uint32_t>(-1);
    }
    return 0;
}

int CAmbientSound::_soundType() const
{
    // A missing archetype counts as fire-and-forget, so _onDisable can ask for the type without
    // testing the pointer first.
    return mpArchetype ? mpArchetype->miSoundType : CSoundArchetype::kSoundTypeFireAndForget;
}

void CAmbientSound::_armTimer()
{
    // With a minimum of 5 and a random part of 3.2, the timer starts at 8.2. It is drawn anew
    // after each play, so the waits differ.
    mfReplayTimer = mfMinTime + gLclRandom.frand(mfTimeRange);
}

void CAmbientSound::_activate()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
}

void CAmbientSound::_deactivate()
{
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
}

void CAmbientSound::_destroySound()
{
    if (!mpSound)
        return;
    SoundManager::DestroySound(mpSound);
    // Clearing the pointer lets _onDisable, DeInit and the destructor each call this without
    // destroying the sound twice.
    mpSound = nullptr;
}

// A run-time object whose archetype is missing never links, so it must not play.
void CAmbientSound::_onEnable()
{
    CPlacedLocatable::_onEnable();
    if (!mpArchetype)
        return;
    const int type = _soundType();
    // These two types keep a sound object between plays. Other types hold none and start a new
    // sound each time the timer runs out.
    if (type == CSoundArchetype::kSoundTypePersistent || type == CSoundArchetype::kSoundTypeLooping)
    {
        mpSound = SoundManager::CreatePersistent(mpArchetype);
        if (mpSound)
        {
            // Placed before Play, so that a loop starts at the right position.
            mpSound->Teleport(mPosition, Qorv::Vector3::ZERO);
            // A loop that starts at once needs no updates. One that cannot start is flagged and
            // activated, so PreCollideUpdate can try again.
            if (type == CSoundArchetype::kSoundTypeLooping && !mpSound->Play())
            {
                muAmbientFlags |= kFlagWaitingForLoop;
                _activate();
            }
        }
    }
    // Persistent sounds come here too, so their first play also waits for the timer.
    if (type != CSoundArchetype::kSoundTypeLooping)
    {
        _armTimer();
        _activate();
    }
}

void CAmbientSound::_onDisable()
{
    CPlacedLocatable::_onDisable();
    if (mpSound)
    {
        // A looping sound is in the update manager only while it waits to start, so it is taken
        // out only then. The timed types are always active while enabled and leave at the end of
        // this method.
        if (muAmbientFlags & kFlagWaitingForLoop)
        {
            _deactivate();
            muAmbientFlags &= ~kFlagWaitingForLoop;
        }
        _destroySound();
    }
    if (_soundType() != CSoundArchetype::kSoundTypeLooping)
        _deactivate();
}

void CAmbientSound::DeInit()
{
    // Covers an object that still holds its sound because it was not disabled before.
    _destroySound();
    CPlacedLocatable::DeInit();
}

void CAmbientSound::PreCollideUpdate(float dt)
{
    if (!mpArchetype)
        return;
    if (_soundType() == CSoundArchetype::kSoundTypeLooping)
    {
        // Once the loop plays, the flag is cleared and the updates stop together, so _onDisable
        // does not deactivate the object a second time.
        if ((muAmbientFlags & kFlagWaitingForLoop) && mpSound && mpSound->Play())
        {
            muAmbientFlags &= ~kFlagWaitingForLoop;
            _deactivate();
        }
        return;
    }
    // At most one play happens per update, and the overshoot is dropped: with 0.05 left and a dt
    // of 0.1 the sound plays, and the next wait starts from a full new draw.
    mfReplayTimer -= dt;
    if (mfReplayTimer > 0.0f)
        return;
    // A persistent sound replays its held object. If that could not be created, it is played as
    // fire-and-forget like the other types.
    if (mpSound)
        mpSound->Play();
    else
        SoundManager::PlayFireAndForget(mpArchetype, mPosition, 1.0f);
    _armTimer();
}

void CAmbientSound::Teleport(const Qorv::Vector3& pos)
{
    // Stored even without a held sound, because the next fire-and-forget play starts from this
    // position.
    mPosition = pos;
    if (mpSound)
        mpSound->Teleport(pos, Qorv::Vector3::ZERO);
}

void CAmbientSound::SetControlPos(const Qorv::Vector3& pos)
{
    mPosition = pos;
    // Unlike Teleport, this passes the last frame time along, so the held sound is given a timed
    // move instead of a jump.
    if (mpSound)
        mpSound->MoveToPos(pos, GameState::GetLastFrameTime());
}

CAmbientSoundArchetype::~CAmbientSoundArchetype() = default;

CGameObject* CAmbientSoundArchetype::_makeObject()
{
    // The archetype is filtered here because the new object gets it without linking. If it comes
    // out null, _onEnable leaves the object silent. The object starts at the zero position until
    // it is moved.
    return new CAmbientSound(asSoundArchetype(mpArchetype), mfMinTime, mfTimeRange);
}
