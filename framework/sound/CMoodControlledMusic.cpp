/*
 * Steps a playing stream between four recordings of increasing index, following the game's mood
 * level. CMoodControlledMusic::Update first runs the current stream's Update, then turns the mood
 * into a target index. The stream picks the neighbour nearer the target, works out at which marker
 * to leave and where to continue, and asks the engine to switch. The change counts only when the
 * engine reports it through EventHook, which makes the pending recording the current one. Pending
 * index, switch flags and cooldown are shared by these steps.
 */
#include "framework/sound/CMoodControlledMusic.h"

#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/PropertyTypeIds.h"
#include "engine/core/property/types/StringProperty.h"
#include "engine/sound/EventStream.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/sound/AudioMarkerHandler.h"
#include "framework/sound/SoundManager.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstddef>

QORV_REGISTER_PLACEABLE(CAudioMultipleStream, CAudioStream)
QORV_REGISTER_PROPERTY_LIST(CAudioMultipleStream)
QORV_REGISTER_PLACEABLE(CMoodControlledMusic, CNamedObject)

CMoodControlledMusic* CMoodControlledMusic::spInstance = nullptr;

namespace {

constexpr float kStepCooldown = 1.0f; // seconds between two steps of the music

// A missing table counts as an empty one, so callers need a single test for both.
uint16_t markerCount(const AudioMarkerHandler* table)
{
    return table ? table->muCount : 0;
}

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CAudioMultipleStream::InitPropertyList()
{
    using namespace Qorv;
    static const char* const kNames[kRecordings] = {"Stream Name 1", "Stream Name 2", "Stream Name 3", "Stream Name 4"};
    static const char* const kMarkers[kRecordings] = {"Audio Marker 1", "Audio Marker 2", "Audio Marker 3",
                                                      "Audio Marker 4"};
    for (unsigned int i = 0; i < kRecordings; ++i)
    {
        // The offset leads to the path inside element i of the array: the start of maFileInfo,
        // plus i whole elements, plus the place of macPath within one.
        Property* name = sPropertyList.AddNewProperty(kPropertyTypeString, kNames[i],
                                                      offsetof(CAudioMultipleStream, maFileInfo) +
                                                          i * sizeof(Sound::StreamFileInfo) +
                                                          offsetof(Sound::StreamFileInfo, macPath));
        if (name && name->GetType() == kPropertyTypeString)
            static_cast<StringProperty*>(name)->SetCapacity(Sound::StreamFileInfo::kPathSize);
        sPropertyList.AddNewAssetProperty(kMarkers[i],
                                          offsetof(CAudioMultipleStream, mapMarkers) + i * sizeof(AudioMarkerHandler*),
                                          "AUDIOMARKERDATA");
    }
}
#pragma GCC diagnostic pop

// ---- CAudioMultipleStream ----

uint32_t CAudioMultipleStream::_onPostStuff()
{
    const uint32_t result = CAudioStream::_onPostStuff();
    // The file entries are fixed up even when the base call failed; its result is returned
    // afterwards.
    for (Qorv::Sound::StreamFileInfo& info : maFileInfo)
        _fixUpStreamFileInfo(&info);
    muRecordingCount = kRecordings;
    return result;
}

void CAudioMultipleStream::_onEnable()
{
    CAudioStream::_onEnable();
    // The hook is set after the base class has been enabled, and only if there is an event.
    // EventHook handles the switching status itself and forwards the others to _eventHook.
    if (!SoundManager::IsQuiet() && GetSoundEvent())
        GetSoundEvent()->SetStatusHook(EventHook, this);
}

void CAudioMultipleStream::_onDisable()
{
    CAudioStream::_onDisable();
    // Drops a switch that is chosen or under way. The current and target indices are kept, so
    // enabling again continues with the same recording, and the next step waits a full cooldown.
    miPendingIndex = -1;
    muSwitchFlags = 0;
    mfCooldown = kStepCooldown;
    muSwitchPosition = 0;
    muCurrentMarker = 0;
}

void CAudioMultipleStream::Update(float dt)
{
    Qorv::Sound::EventStream* event = GetSoundEvent();
    const AudioMarkerHandler* table = muCurrentIndex < kRecordings ? mapMarkers[muCurrentIndex] : nullptr;
    // An empty table has no point to switch at either.
    if (!event || markerCount(table) == 0)
        return;
    // A refused request is repeated on each update, with the recording and switch position chosen
    // earlier.
    if (muSwitchFlags & kSwitchRetry)
        _requestSwitch();
    const uint32_t position = event->GetPlayPosition();
    const Qorv::Sound::EEventStatus status = event->GetStatus();

    // The recording looped when the last marker is passed: the pass stops there,
    // or it would go round the table again from marker 0.
    bool wrapped = false;
    if (muCurrentMarker >= table->muCount)
        muCurrentMarker = 0;
    // Moves to the first marker not yet reached. With markers at 1000, 2000 and 3000, position
    // 1500 gives marker 1; position 3500 passes all three and gives marker 0 with wrapped set.
    while (position >= table->mpPositions[muCurrentMarker])
    {
        if (++muCurrentMarker == table->muCount)
        {
            muCurrentMarker = 0;
            wrapped = true;
            break;
        }
    }

    mfCooldown -= dt;
    if (mfCooldown < 0.0f && miPendingIndex < 0 && miTargetIndex != static_cast<int16_t>(muCurrentIndex))
    {
        // Only a neighbour is ever chosen. From recording 0 with target 3 the steps are 1, 2 and
        // 3, each needing its own switch and cooldown.
        miPendingIndex = static_cast<int16_t>(
            miTargetIndex > static_cast<int16_t>(muCurrentIndex) ? muCurrentIndex + 1 : muCurrentIndex - 1);
        mfCooldown = kStepCooldown;
    }
    // A chosen neighbour stays pending while the event isn't playing, so a later update can still
    // issue the request.
    if ((muSwitchFlags & kSwitchIssued) || status != Qorv::Sound::kEventPlaying || miPendingIndex < 0 ||
        miPendingIndex == static_cast<int16_t>(muCurrentIndex) || miPendingIndex >= static_cast<int16_t>(kRecordings))
        return;

    const bool up = miPendingIndex > static_cast<int16_t>(muCurrentIndex);
    // The current table has, for each marker, the marker at which to continue in the recording
    // above and in the one below. An index beyond the neighbour's own table falls back to 0, and a
    // neighbour without markers starts at position 0.
    muPendingMarker = up ? table->mpUpIndices[muCurrentMarker] : table->mpDownIndices[muCurrentMarker];
    const AudioMarkerHandler* pendingTable = mapMarkers[miPendingIndex];
    if (muPendingMarker >= markerCount(pendingTable))
        muPendingMarker = 0;
    maFileInfo[miPendingIndex].muPosition =
        markerCount(pendingTable) > 0 ? pendingTable->mpPositions[muPendingMarker] : 0;
    // The switch is due at the marker ahead: 2000 for position 1500 in a table of 1000, 2000 and
    // 3000. After the last marker it is due at the start of the loop.
    muSwitchPosition = wrapped ? 0 : table->mpPositions[muCurrentMarker];
    _requestSwitch();
    // Set even if the engine refused, so that no new request is worked out while this one is being
    // retried.
    muSwitchFlags |= kSwitchIssued;
}

// Changes only the retry bit. A missing event or pending index counts as a refusal too, and the
// request is tried again on the next update.
void CAudioMultipleStream::_requestSwitch()
{
    Qorv::Sound::EventStream* event = GetSoundEvent();
    const bool ok = event && miPendingIndex >= 0 && event->SwitchStream(&maFileInfo[miPendingIndex], muSwitchPosition);
    if (ok)
        muSwitchFlags &= static_cast<uint8_t>(~kSwitchRetry);
    else
        muSwitchFlags |= kSwitchRetry;
}

void CAudioMultipleStream::EventHook(Qorv::Sound::Event* event, Qorv::Sound::EEventStatus status, void* user)
{
    auto* stream = static_cast<CAudioMultipleStream*>(user);
    if (status != Qorv::Sound::kEventSwitching)
    {
        _eventHook(event, status, user);
        return;
    }
    // Disabling clears the pending index, so a switch reported after that has nothing to apply.
    if (stream->miPendingIndex < 0)
        return;
    // The index changes here and not at the request, because until the switch happens the markers
    // and play position still belong to the old recording.
    stream->muCurrentIndex = static_cast<uint16_t>(stream->miPendingIndex);
    stream->muCurrentMarker = stream->muPendingMarker;
    stream->muSwitchFlags = 0;
    stream->miPendingIndex = -1;
    stream->muPendingMarker = 0xFFFF;
    // The wait for the next step is counted again from the actual switch, not just from the moment
    // the neighbour was chosen.
    stream->mfCooldown = kStepCooldown;
    if (Qorv::Sound::EventStream* own = stream->GetSoundEvent())
        own->SetStreamInfo(&stream->maFileInfo[stream->muCurrentIndex], stream->miFadeInFrames,
                           stream->miFadeOutFrames);
}

// ---- CMoodControlledMusic ----

CMoodControlledMusic::CMoodControlledMusic()
{
    spInstance = this;
}

CMoodControlledMusic::~CMoodControlledMusic()
{
    // A newer object may have taken over the pointer; destroying the older one must not clear it.
    if (spInstance == this)
        spInstance = nullptr;
}

uint32_t CMoodControlledMusic::_onLink()
{
    const uint32_t result = CNamedObject::_onLink();
    if (result != 0)
        return result;
    void* attached[1] = {};
    CAudioMultipleStream* stream = nullptr;
    // There is room for one attached object, so linking succeeds only if that one is a multiple
    // stream.
    if (CGameObject::GetAttachedList(GetUniqueID(), attached, 1) > 0 && attached[0])
        stream = static_cast<CAudioMultipleStream*>(
            static_cast<CGameObject*>(attached[0])->GetAs(&CAudioMultipleStream::s_ClassInfo));
    if (!stream)
    {
        Qorv::Log::Warning("CMoodControlledMusic", "\"%s\" has no multiple stream attached", GetName());
        return 1;
    }
    SetDefaultStream(stream);
    return 0;
}

void CMoodControlledMusic::_onEnable()
{
    CNamedObject::_onEnable();
    if (!SoundManager::IsQuiet() && mpCurrentStream)
        mpCurrentStream->Enable();
}

void CMoodControlledMusic::_onDisable()
{
    CNamedObject::_onDisable();
    if (!SoundManager::IsQuiet() && mpCurrentStream)
        mpCurrentStream->Disable();
}

void CMoodControlledMusic::Update(float dt)
{
    if (!mpCurrentStream || !IsEnabled())
        return;
    mpCurrentStream->Update(dt);
    // The target stays fixed while a switch is outstanding; the mood is read again once EventHook
    // has cleared the flags.
    if (mpCurrentStream->GetSwitchFlags() & CAudioMultipleStream::kSwitchIssued)
        return;
    const int level = GameSpecific::GetMoodLevel();
    if (level == miLastMoodLevel)
        return;
    const int count = mpCurrentStream->GetRecordingCount();
    // With four recordings, level 6 becomes 3 and level -2 becomes 0. With a count of 0 the level
    // becomes 0, and the test below then leaves the target alone.
    miLastMoodLevel = std::clamp(level, 0, std::max(count - 1, 0));
    if (miLastMoodLevel < count)
        mpCurrentStream->SetTargetIndex(static_cast<int16_t>(miLastMoodLevel));
}

void CMoodControlledMusic::ChangeAudioStream(CAudioMultipleStream* stream)
{
    if (stream == mpCurrentStream)
        return;
    // The old stream is stopped before the pointer moves, as it couldn't be reached afterwards.
    // While this object is disabled only the pointer changes, and _onEnable starts the new stream
    // later. A null stream leaves nothing playing.
    if (IsEnabled() && mpCurrentStream)
        mpCurrentStream->Disable();
    mpCurrentStream = stream;
    if (IsEnabled() && stream)
        stream->Enable();
}
