/*
 * Prepares streamed sounds from level data and ties each enabled one to an engine stream event.
 * Post-load moves the shared property values into the object and turns bare names into paths.
 * Enabling fills an event from the object's fields and hands the stream to SoundManager; disabling
 * takes it back before the event is freed. The single and random subclasses then install a status
 * hook, through which the engine's reports run the start and completion agents. Subclass overrides
 * run the base step first, except that a random stream must choose its file before the base enable
 * asks for it.
 */
#include "framework/sound/CAudioStream.h"

#include "engine/core/containers/LoopListPicker.h"
#include "engine/core/containers/RandomListPicker.h"
#include "engine/core/containers/ShuffleListPicker.h"
#include "engine/core/io/FileIO.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/core/system/Agent.h"
#include "engine/core/system/Status.h"
#include "engine/core/text/Language.h"
#include "engine/sound/EventStream.h"
#include "engine/sound/SoundMgr.h"
#include "framework/object/CObjectStreamLink.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/sound/SoundManager.h"
#include "platform/Log.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

QORV_DEFINE_RUNTIME_CLASS(CAudioStream)
QORV_DEFINE_GETAS(CAudioStream, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CAudioStream)
QORV_REGISTER_PLACEABLE(CAudioSingleStream, CAudioStream)
QORV_REGISTER_PROPERTY_LIST(CAudioSingleStream)
QORV_REGISTER_PLACEABLE(CAudioRandomStream, CAudioStream)
QORV_REGISTER_PROPERTY_LIST(CAudioRandomStream)

uint32_t CAudioRandomStream::suTotalNumInstances = 0;

namespace {

// Elements 12 to 14 hold the translation, the only part of a location that post-load keeps.
constexpr Qorv::Matrix4 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Properties read into one storage and copied by post-load. They are put back
// to their defaults there, so an object that omits them does not inherit the
// previous object's values.
struct SShared
{
    bool mbLooping = false;
    bool mbEnable3D = false;
    Qorv::Matrix4 mLocation = kIdentity;
};
SShared sShared;

// Adds a string property that writes straight into a path buffer. The capacity is set to the size
// of that buffer, and the type is checked before the downcast because the list decides which
// property object it returns.
void addName(Qorv::PropertyList& list, const char* name, unsigned int offset)
{
    Qorv::Property* property = list.AddNewProperty(Qorv::kPropertyTypeString, name, offset);
    if (property && property->GetType() == Qorv::kPropertyTypeString)
        static_cast<Qorv::StringProperty*>(property)->SetCapacity(Qorv::Sound::StreamFileInfo::kPathSize);
}

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CAudioStream::InitPropertyList()
{
    using namespace Qorv;
    PropertyList& l = sPropertyList;
    l.AddNewEnumProperty("Stream", offsetof(CAudioStream, muCategory),
                         Qorv::PropertyValues::Count(SoundManager::kCategoryCount));
    // 0 ADPCM, 1 16-bit PCM; 1 marks a stereo file.
    // Any format but 0 is 16-bit PCM; any channel count but 1 is mono.
    l.AddNewEnumProperty("Stream Format", offsetof(CAudioStream, muStreamFormat), Qorv::PropertyValues::Range(0, 1),
                         Qorv::Property::kTakeOthers);
    l.AddNewEnumProperty("Channels", offsetof(CAudioStream, muChannels), Qorv::PropertyValues::Range(0, 1),
                         Qorv::Property::kTakeOthers);
    l.AddNewProperty(kPropertyTypeFloat, "Volume", offsetof(CAudioStream, mfVolume));
    l.AddNewProperty(kPropertyTypeFloat, "Minimum Volume", offsetof(CAudioStream, mfMinVolume));
    l.AddNewProperty(kPropertyTypeInt, "Priority", offsetof(CAudioStream, muPriority));
    l.AddNewProperty(kPropertyTypeInt, "Fade In Frame Count", offsetof(CAudioStream, miFadeInFrames));
    l.AddNewProperty(kPropertyTypeInt, "Fade Out Frame Count", offsetof(CAudioStream, miFadeOutFrames));
    // The next three go to sShared because the object has no field of their form: the two switches
    // become bits of muStreamFlags and the matrix is cut down to the vector mLocation.
    l.AddNewPropertyAt(kPropertyTypeBool, "Looping (DX9)", &sShared.mbLooping);
    l.AddNewPropertyAt(kPropertyTypeBool, "Enable 3D Sound", &sShared.mbEnable3D);
    l.AddNewPropertyAt(kPropertyTypeMatrix, "Location", &sShared.mLocation);
    l.AddNewProperty(kPropertyTypeFloat, "Falloff (Min)", offsetof(CAudioStream, mfFalloffMin));
    l.AddNewProperty(kPropertyTypeFloat, "Falloff (Max)", offsetof(CAudioStream, mfFalloffMax));
}

void CAudioSingleStream::InitPropertyList()
{
    addName(sPropertyList, "Stream_Name", offsetof(CAudioSingleStream, mFileInfo.macPath));
}

void CAudioRandomStream::InitPropertyList()
{
    using namespace Qorv;
    // 0 random, 1 loop, 2 shuffle.
    // Another order makes no picker, which the post-load step refuses by name.
    sPropertyList.AddNewEnumProperty("Creation Order", offsetof(CAudioRandomStream, muCreationOrder),
                                     Qorv::PropertyValues::Range(0, 2), Qorv::Property::kTakeOthers);
    // The table must grow together with kMaxNames: a larger count would compile and leave null
    // names at its end.
    static const char* const kNames[kMaxNames] = {"Stream Name 0", "Stream Name 1", "Stream Name 2", "Stream Name 3",
                                                  "Stream Name 4", "Stream Name 5", "Stream Name 6", "Stream Name 7",
                                                  "Stream Name 8", "Stream Name 9"};
    // Each name lands in its own array element: name 3 is written at the start of maFileInfo plus
    // three whole StreamFileInfo sizes plus the offset of macPath.
    for (unsigned int i = 0; i < kMaxNames; ++i)
        addName(sPropertyList, kNames[i],
                offsetof(CAudioRandomStream, maFileInfo) + i * sizeof(Sound::StreamFileInfo) +
                    offsetof(Sound::StreamFileInfo, macPath));
}
#pragma GCC diagnostic pop

// ---- CAudioStream ----

CAudioStream::CAudioStream() = default;

// The scheduler lets go of the stream before its event is freed, so it does not keep a candidate
// whose event is gone.
CAudioStream::~CAudioStream()
{
    if (mpEvent)
    {
        SoundManager::RemoveStream(this);
        Qorv::Sound::SoundMgr::EventFree(mpEvent);
        mpEvent = nullptr;
    }
}

void CAudioStream::SetStartAgent(Qorv::Agent* agent)
{
    // Handing in the agent already held must change nothing: reset would delete it and keep the
    // dead pointer. Null drops the current agent without running it.
    if (mpStartAgent.get() != agent)
        mpStartAgent.reset(agent);
}

void CAudioStream::SetCompletionAgent(Qorv::Agent* agent)
{
    // The same guard as for the start agent: resetting to the held pointer would delete the agent
    // still in use.
    if (mpCompletionAgent.get() != agent)
        mpCompletionAgent.reset(agent);
}

void CAudioStream::Pause()
{
    // Without an event there is nothing to pause, and the request is not remembered for the next
    // enable.
    if (mpEvent)
        mpEvent->Pause();
}

void CAudioStream::Resume()
{
    if (mpEvent)
        mpEvent->Resume();
}

// Taken out of its slot first: the agent may hand the stream a new one.
void CAudioStream::_runStartAgent()
{
    std::unique_ptr<Qorv::Agent> agent = std::move(mpStartAgent);
    // The local pointer owns the agent now, so it is deleted on return and a repeated report finds
    // an empty slot.
    if (agent)
        agent->Do(this);
}

void CAudioStream::_runCompletionAgent()
{
    // Both the finished and the free status lead here; emptying the slot first makes the second
    // one do nothing unless a new agent was set in between.
    std::unique_ptr<Qorv::Agent> agent = std::move(mpCompletionAgent);
    if (agent)
        agent->Do(this);
}

// Tries the language folder first and then the common one: with language folder FR, THEME becomes
// AUDIO/BGM/FR/THEME.AUD or else AUDIO/BGM/THEME.AUD, before separators are corrected. The result
// replaces the bare name in macPath, and names with separators are refused, so run this once per
// loaded name.
bool CAudioStream::_fixUpStreamFileInfo(Qorv::Sound::StreamFileInfo* info)
{
    if (!info || info->macPath[0] == '\0')
        return false;
    char name[Qorv::Sound::StreamFileInfo::kPathSize];
    // Works on a copy because macPath is also where the result goes. The last byte is forced to
    // zero so that the string searches below stop even if the buffer came without a terminator.
    std::memcpy(name, info->macPath, sizeof(name));
    name[sizeof(name) - 1] = '\0';
    // Level data names files on the host: keep them inside the stream folder.
    if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strstr(name, ".."))
    {
        Qorv::Log::Error("Sound", "stream name \"%s\" is not a file name", name);
        return false;
    }
    char path[Qorv::Sound::StreamFileInfo::kPathSize];
    int length = std::snprintf(path, sizeof(path), "%s/%s/%s%s", spszStreamPath, Qorv::GetCurrentLanguage(), name,
                               spszStreamExtension);
    // snprintf returns the length it wanted to write, so a value equal to the buffer size already
    // means a cut path. That is no error here: the shorter common path is still tried.
    bool localised = length > 0 && static_cast<unsigned int>(length) < sizeof(path);
    if (localised)
    {
        Qorv::FileIO::CorrectFileSeparators(path);
        Qorv::FileIO::StatInfo stat;
        Qorv::Status status;
        Qorv::FileIO::Stat(static_cast<Qorv::FileIO::DeviceId>(0), path, &stat, &status);
        // The call must succeed and also report a zero detail code; otherwise the localised file
        // counts as absent.
        localised = status.Succeeded() && status.Detail() == 0;
    }
    if (!localised)
    {
        // The common path is not checked for existence, so a true result means a usable path, not
        // that the file is there.
        length = std::snprintf(path, sizeof(path), "%s/%s%s", spszStreamPath, name, spszStreamExtension);
        if (length < 0 || static_cast<unsigned int>(length) >= sizeof(path))
        {
            Qorv::Log::Error("Sound", "stream path of \"%s\" is longer than %u characters", name,
                             static_cast<unsigned int>(sizeof(path) - 1));
            return false;
        }
        Qorv::FileIO::CorrectFileSeparators(path);
    }
    Qorv::Status status;
    // If the device gives no name of its own, the plain path is kept. Both buffers are kPathSize
    // long, so the whole array can be copied.
    if (!Qorv::FileIO::GetDeviceSpecificFileName(static_cast<Qorv::FileIO::DeviceId>(0), path, info->macPath,
                                                 sizeof(info->macPath), &status))
    {
        std::memcpy(info->macPath, path, sizeof(path));
    }
    return true;
}

uint32_t CAudioStream::_onPostStuff()
{
    // Checked before anything is copied, so a NaN or infinite element never reaches mLocation.
    if (!Qorv::AllFinite(sShared.mLocation.m, 16))
    {
        Qorv::Log::Warning("CAudioStream", "\"%s\": its \"Location\" is not finite; not placed",
                           CObjectStreamLink::GetCurrentName());
        // The refusal must clear the shared values too, or the next object without a "Location"
        // would be refused for this one's matrix.
        sShared = SShared();
        return static_cast<uint32_t>(-1);
    }
    const uint32_t result = CNamedObject::_onPostStuff();
    // The flags are assigned, not added: a looping 3D stream gets 0x1 | 0x2 = 0x3, and bits set
    // earlier, such as kFlagManualStart, are lost. Code that wants those bits has to set them
    // after post-load.
    muStreamFlags = (sShared.mbLooping ? uint32_t(kFlagLooping) : 0u) | (sShared.mbEnable3D ? uint32_t(kFlag3D) : 0u);
    mLocation = Qorv::Vector3(sShared.mLocation.m[12], sShared.mLocation.m[13], sShared.mLocation.m[14]);
    sShared = SShared();
    // A failure of the base step is returned only here, after the shared values have been reset.
    return result;
}

// Builds the event completely before the scheduler hears of the stream. When sound is quiet or not
// initialised, or no event can be had, the object still counts as enabled but holds no new event
// and is not registered.
void CAudioStream::_onEnable()
{
    CNamedObject::_onEnable();
    if (SoundManager::IsQuiet() || !SoundManager::IsInitialized())
        return;
    // A loop has to become a candidate again after being pushed out, so it stays registered; the
    // bit is not removed on disable.
    if (muStreamFlags & kFlagLooping)
        muStreamFlags |= kFlagStaysRegistered;
    using Qorv::Sound::Event;
    uint16_t flags = 0;
    if (muStreamFlags & kFlagLooping)
        flags |= Event::kFlagLoop;
    if (muStreamFlags & kFlag3D)
        flags |= Event::kFlagPositional;
    if (muChannels == 1)
        flags |= Event::kFlagStereo;
    if (muStreamFlags & kFlagManualStart)
        flags |= Event::kFlagHold;
    // An event may still be held from an earlier enable, since _onDisable keeps it while
    // SoundManager is quiet; it is then reused instead of taking a second one from the pool.
    if (!mpEvent)
        mpEvent = Qorv::Sound::EventStream::FromEvent(
            Qorv::Sound::SoundMgr::EventStreamAllocate(static_cast<uint8_t>(muCategory), flags, nullptr));
    if (!mpEvent)
        return;
    // A reused event still carries the flags of its last use, so they are written again even
    // though a new one was allocated with them.
    mpEvent->muFlags = flags;
    // GetStreamFileInfo is virtual: a random stream answers with the file at muCurrentIndex, which
    // must be chosen by now.
    mpEvent->SetStreamInfo(GetStreamFileInfo(), miFadeInFrames, miFadeOutFrames);
    if (muStreamFlags & kFlag3D)
    {
        mpEvent->SetFalloff(mfFalloffMin, mfFalloffMax);
        mpEvent->SetPos(mLocation);
        mpEvent->SetMinVolume(mfMinVolume);
    }
    mpEvent->mfVolume = mfVolume;
    mpEvent->muStreamFormat = muStreamFormat;
    // Cleared on each enable, so HasStarted speaks of this run and not the one before.
    muStarted = 0;
    // Comes last because the scheduler may act on the stream from here on and needs a filled
    // event.
    SoundManager::AddStream(this);
}

void CAudioStream::_onDisable()
{
    CNamedObject::_onDisable();
    if (SoundManager::IsQuiet() || !mpEvent)
        return;
    SoundManager::RemoveStream(this);
    Qorv::Sound::EventStream* event = mpEvent;
    // The member is cleared before the event is freed, so a completion agent run by the free
    // status already sees a stream without an event.
    mpEvent = nullptr;
    Qorv::Sound::SoundMgr::EventFree(event);
}

// Has to follow the base enable, which obtains the event; without one there is nothing to hook.
void CAudioStream::_installHook()
{
    if (mpEvent)
        mpEvent->SetStatusHook(_eventHook, this);
}

void CAudioStream::_eventHook(Qorv::Sound::Event*, Qorv::Sound::EEventStatus status, void* user)
{
    auto* stream = static_cast<CAudioStream*>(user);
    switch (status)
    {
        case Qorv::Sound::kEventPlaying:
            // The agent runs before muStarted is set, so HasStarted is still false inside it.
            stream->_runStartAgent();
            stream->muStarted = 1;
            break;
        case Qorv::Sound::kEventFinished:
        case Qorv::Sound::kEventFree:
            stream->_runCompletionAgent();
            break;
        case Qorv::Sound::kEventMuted:
            // A voice line nobody hears any more is given up.
            if (stream->GetAs(&CAudioRandomStream::s_ClassInfo))
                stream->Disable();
            break;
        default:
            break;
    }
}

// ---- CAudioSingleStream ----

uint32_t CAudioSingleStream::_onPostStuff()
{
    // The base result is passed on first, so the name is only expanded for an object the base
    // accepted.
    const uint32_t result = CAudioStream::_onPostStuff();
    if (result != 0)
        return result;
    // A name that cannot be a file leaves an event that never loads: refuse it now.
    if (!_fixUpStreamFileInfo(&mFileInfo))
    {
        Qorv::Log::Warning("CAudioSingleStream", "\"%s\" names no stream file", GetName());
        return static_cast<uint32_t>(-1);
    }
    return 0;
}

void CAudioSingleStream::_onEnable()
{
    CAudioStream::_onEnable();
    _installHook();
}

// ---- CAudioRandomStream ----

CAudioRandomStream::CAudioRandomStream() = default;

CAudioRandomStream::~CAudioRandomStream()
{
    delete mpPicker;
}

// Accepts names only as an unbroken run from slot 0, so that a picker index below muValidNames is
// also a valid array index. With slots 0 to 2 filled and the rest empty, muValidNames is 3; with
// 0, 1 and 3 filled, slot 2 sets gap and slot 3 causes the refusal. A name that cannot be turned
// into a path counts as empty.
uint32_t CAudioRandomStream::_onPostStuff()
{
    const uint32_t result = CAudioStream::_onPostStuff();
    if (result != 0)
        return result;
    muValidNames = 0;
    bool gap = false;
    for (Qorv::Sound::StreamFileInfo& info : maFileInfo)
    {
        if (!_fixUpStreamFileInfo(&info))
        {
            gap = true;
            continue;
        }
        if (gap)
        {
            Qorv::Log::Warning("CAudioRandomStream", "\"%s\" has a gap in its stream names", GetName());
            return static_cast<uint32_t>(-1);
        }
        ++muValidNames;
    }
    // Drops the picker of an earlier post-load, so running this step again does not leak it.
    delete mpPicker;
    mpPicker = nullptr;
    if (muCreationOrder == 0)
        mpPicker = new Qorv::RandomListPicker();
    else if (muCreationOrder == 1)
        mpPicker = new Qorv::LoopListPicker();
    else if (muCreationOrder == 2)
        mpPicker = new Qorv::ShuffleListPicker();
    // The tests run left to right, so SetSize is reached only with a picker and at least two
    // names. The message tells a short list from a missing or unwilling picker.
    if (muValidNames < 2 || !mpPicker || !mpPicker->SetSize(muValidNames))
    {
        Qorv::Log::Warning("CAudioRandomStream", "\"%s\" has %s", GetName(),
                           muValidNames < 2 ? "fewer than two stream names" : "no creation order it can pick by");
        return static_cast<uint32_t>(-1);
    }
    mpPicker->Reset();
    return 0;
}

void CAudioRandomStream::_onEnable()
{
    if (mpPicker)
    {
        // Takes the current choice and then advances the picker for the next enable. An index
        // outside the accepted names falls back to file 0.
        const unsigned int choice = mpPicker->GetCurrent();
        muCurrentIndex = static_cast<uint8_t>(choice < muValidNames ? choice : 0);
        mpPicker->GetNext();
    }
    // The base enable reads the chosen file, so the index above must be set before this call.
    CAudioStream::_onEnable();
    _installHook();
    muRandomFlags |= kRandomEnabled;
}

void CAudioRandomStream::_onDisable()
{
    CAudioStream::_onDisable();
    if ((muRandomFlags & kRandomCounted) && suTotalNumInstances > 0)
        --suTotalNumInstances;
    muRandomFlags &= ~kRandomEnabled;
}

bool CAudioRandomStream::StartCountedLine(const Qorv::Vector3& at)
{
    if (suTotalNumInstances >= 1)
    {
        muRandomFlags &= static_cast<uint8_t>(~kRandomCounted);
        return false;
    }
    muRandomFlags |= kRandomCounted;
    ++suTotalNumInstances;
    // The position is stored before Enable, because enabling copies mLocation into the event of a
    // 3D stream.
    mLocation = at;
    Enable();
    return true;
}
