/*
 * Turns the loaded properties of a sound description into flags and keeps track of the sounds made
 * from it. After loading, _onPostStuff calls ComputeFlags, whose results CSound and the live list
 * depend on, so it must run before the first sound is made. Each CSound then reports its creation
 * and destruction here, which maintains the instance count, the list of replaceable sounds and an
 * optional lock. Making and destroying sounds is left to the sound manager.
 */
#include "framework/sound/CSoundArchetype.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/sound/Event.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "framework/sound/CSound.h"
#include "framework/sound/CSoundLock.h"
#include "framework/sound/SoundManager.h"

#include <cmath>
#include <cstddef>

QORV_DEFINE_RUNTIME_CLASS(CSoundArchetype)
QORV_SHARED_DEFINITION(CSoundArchetype)
QORV_REGISTER_PROPERTY_LIST(CSoundArchetype)

CSoundArchetype::SShared CSoundArchetype::sShared;

// A match returns the address of the whole archetype, which is what GetArchetype relies on when it
// casts the result back.
void* CSoundArchetype::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    if (void* found = CNamedObject::GetAs(classInfo))
        return found;
    return CBaseSoundArchetype::GetAs(classInfo);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CSoundArchetype::InitPropertyList()
{
    using namespace Qorv;
    // Properties added with an offset are stored in the archetype being loaded; those added with
    // an address go to the shared record. ComputeFlags takes whatever that record holds when it
    // runs, so it has to run before another archetype's values are read.
    PropertyList& l = sPropertyList;
    // 0 fire-and-forget, 1 persistent, 2 looping.
    // Another sound type sets no flag, another channel output changes none.
    l.AddNewEnumProperty("Sound Type", offsetof(CSoundArchetype, miSoundType), Qorv::PropertyValues::Range(0, 2),
                         Qorv::Property::kTakeOthers);
    l.AddNewEnumProperty("Category", offsetof(CSoundArchetype, muCategory),
                         Qorv::PropertyValues::Count(SoundManager::kCategoryCount));
    l.AddNewPropertyAt(kPropertyTypeBool, "Enable 3D Sound", &sShared.mbEnable3D);
    l.AddNewProperty(kPropertyTypeBool, "No Doppler", offsetof(CSoundArchetype, mbNoDoppler));
    l.AddNewProperty(kPropertyTypeFloat, "Falloff (Min)", offsetof(CSoundArchetype, mfFalloffMin));
    l.AddNewProperty(kPropertyTypeFloat, "Falloff (Max)", offsetof(CSoundArchetype, mfFalloffMax));
    l.AddNewProperty(kPropertyTypeBool, "Disable Panning", offsetof(CSoundArchetype, mbDisablePanning));
    l.AddNewEnumPropertyAt("Channel Output", &sShared.miChannelOutput, Qorv::PropertyValues::Range(0, 2),
                           Qorv::Property::kTakeOthers);
    l.AddNewProperty(kPropertyTypeInt, "Max Instances", offsetof(CSoundArchetype, miMaxInstances));
    l.AddNewPropertyAt(kPropertyTypeBool, "Max Instances- Replace Oldest Sound", &sShared.mbReplaceOldest);
    l.AddNewProperty(kPropertyTypeFloat, "Random Pitch Range (Low)", offsetof(CSoundArchetype, mfPitchLow));
    l.AddNewProperty(kPropertyTypeFloat, "Random Pitch Range (High)", offsetof(CSoundArchetype, mfPitchHigh));
    l.AddNewProperty(kPropertyTypeInt, "Priority", offsetof(CSoundArchetype, miPriority));
    l.AddNewProperty(kPropertyTypeFloat, "Attack Time (sec)", offsetof(CSoundArchetype, mfAttack));
    l.AddNewProperty(kPropertyTypeFloat, "Decay Time (sec)", offsetof(CSoundArchetype, mfDecay));
    l.AddNewProperty(kPropertyTypeFloat, "Sustain Time (sec)", offsetof(CSoundArchetype, mfSustainTime));
    l.AddNewProperty(kPropertyTypeFloat, "Sustain Level", offsetof(CSoundArchetype, mfSustainLevel));
    l.AddNewProperty(kPropertyTypeFloat, "Release Time (sec)", offsetof(CSoundArchetype, mfRelease));
    l.AddNewProperty(kPropertyTypeFloat, "Noise Volume Rate", offsetof(CSoundArchetype, mfNoiseVolumeRate));
    l.AddNewProperty(kPropertyTypeFloat, "Noise Volume Amplitude", offsetof(CSoundArchetype, mfNoiseVolumeAmplitude));
    l.AddNewProperty(kPropertyTypeFloat, "Noise Pitch Rate", offsetof(CSoundArchetype, mfNoisePitchRate));
    l.AddNewProperty(kPropertyTypeFloat, "Noise Pitch Amplitude", offsetof(CSoundArchetype, mfNoisePitchAmplitude));
    l.AddNewProperty(kPropertyTypeFloat, "DSP Effect Contribution", offsetof(CSoundArchetype, mfDSPContribution));
    l.AddNewProperty(kPropertyTypeInt, "Chance to Play", offsetof(CSoundArchetype, miChanceToPlay));
}
#pragma GCC diagnostic pop

CSoundArchetype* CSoundArchetype::GetArchetype(const char* name)
{
    if (!name || !CObjectRegistry::spCurrentManager)
        return nullptr;
    CNamedObject* object = CObjectRegistry::spCurrentManager->GetObjectByName(name);
    // GetAs does the type check: a name that belongs to another kind of object gives null instead
    // of a wrong cast.
    return object ? static_cast<CSoundArchetype*>(object->GetAs(&s_ClassInfo)) : nullptr;
}

CBaseSound* CSoundArchetype::CreateBaseSound()
{
    CSound* sound = SoundManager::CreatePersistent(this);
    // The base part can lie at another address than the sound itself, so the result must not be
    // cast blindly to CSound.
    return sound ? static_cast<CBaseSound*>(sound) : nullptr;
}

void CSoundArchetype::CreateFireAndForget()
{
    // The caller gets no handle, so it cannot stop or move the sound through this call.
    SoundManager::PlayFireAndForget(this);
}

uint32_t CSoundArchetype::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    // When the base class fails, the flags are not computed and its error code is passed on.
    if (result != 0)
        return result;
    ComputeFlags();
    return 0;
}

// Works in two stages: the properties become muFlags and the two feature switches, then muFlags
// and the properties become the engine's event flags. A looping archetype with channel output 1
// gets 0x2 | 0x8 = 0xA, and from that the event's loop flag and 0x04. Only the channel bits are
// cleared first; the others add up over repeated calls.
void CSoundArchetype::ComputeFlags()
{
    if (miSoundType == kSoundTypeFireAndForget)
        muFlags |= kFlagFireAndForget;
    else if (miSoundType == kSoundTypeLooping)
        muFlags |= kFlagLooping;
    if (sShared.miChannelOutput == 0)
        muFlags &= ~(kFlagChannelOutput1 | kFlagChannelOutput2);
    else if (sShared.miChannelOutput == 1)
        muFlags = (muFlags & ~kFlagChannelOutput2) | kFlagChannelOutput1;
    else if (sShared.miChannelOutput == 2)
        muFlags = (muFlags & ~kFlagChannelOutput1) | kFlagChannelOutput2;
    // These exact values are the authoring tool's "no envelope".
    mbHasEnvelope =
        !(mfAttack == 0.1f && mfDecay == 0.1f && mfSustainTime <= -1.0f && mfSustainLevel >= 1.0f && mfRelease == 0.1f);
    // One value above zero is enough, so a rate without an amplitude also makes CSound copy the
    // noise settings to its event.
    mbHasNoise = mfNoisePitchAmplitude > 0.0f || mfNoisePitchRate > 0.0f || mfNoiseVolumeAmplitude > 0.0f ||
                 mfNoiseVolumeRate > 0.0f;
    // A spread under 0.1 counts as a fixed pitch: 0.95 to 1.0 leaves the flag off, and the sounds
    // play at 0.95.
    if (std::fabs(mfPitchHigh - mfPitchLow) >= 0.1f)
        muFlags |= kFlagRandomPitch;
    if (sShared.mbReplaceOldest)
        muFlags |= kFlagReplaceOldest;
    using Qorv::Sound::Event;
    uint16_t flags = 0;
    if (muFlags & kFlagLooping)
        flags |= Event::kFlagLoop;
    if (muFlags & kFlagChannelOutput2)
        flags |= 0x02;
    if (muFlags & kFlagChannelOutput1)
        flags |= 0x04;
    if (miSoundType == kSoundTypeFireAndForget)
        flags |= Event::kFlagAutoCull;
    if (mbNoDoppler)
        flags |= Event::kFlagNoDoppler;
    // The shared switch makes an archetype of any category positional; the 3D and voice categories
    // are positional without it.
    if (sShared.mbEnable3D || muCategory == SoundManager::kCategory3D || muCategory == SoundManager::kCategoryVoice)
        flags |= Event::kFlagPositional;
    muEventFlags = flags;
}

namespace {

// Asked again at each creation and destruction, so the flags and the limit must not change while
// sounds are live: with the limit set to 0 in between, OnSoundDestroyed would skip the removal.
bool keepsLiveList(const CSoundArchetype& archetype)
{
    const uint32_t flags = archetype.GetFlags();
    return (flags & CSoundArchetype::kFlagFireAndForget) && archetype.miMaxInstances != 0 &&
           (flags & CSoundArchetype::kFlagReplaceOldest);
}

} // namespace

void CSoundArchetype::OnSoundCreated(CSound* sound)
{
    ++muInstanceCount;
    if (keepsLiveList(*this))
    {
        sound->mArchetypeNode.SetData(sound);
        // New sounds go to the back, which keeps the oldest at the head for AttemptFreeSound.
        mLiveList.PushBack(&sound->mArchetypeNode);
    }
    if (mpLock)
        mpLock->OnSoundCreated(sound);
}

void CSoundArchetype::OnSoundDestroyed(CSound* sound)
{
    // The count is unsigned and would wrap below zero, so each creation may be matched by one call
    // only. CSound ensures this by clearing its archetype pointer after the call.
    --muInstanceCount;
    if (keepsLiveList(*this) && mLiveList.IsInList(&sound->mArchetypeNode))
        mLiveList.Remove(&sound->mArchetypeNode);
    if (mpLock)
        mpLock->OnSoundDestroyed(sound);
}

// Does not compare the instance count with the limit; deciding that a place is needed is up to the
// caller.
bool CSoundArchetype::AttemptFreeSound()
{
    if (!keepsLiveList(*this) || mLiveList.IsEmpty())
        return false;
    SoundManager::DestroySound(static_cast<CSound*>(mLiveList.GetHead()->GetData()));
    return true;
}
