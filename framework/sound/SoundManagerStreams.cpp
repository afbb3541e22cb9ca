// SoundManager: the stream scheduler. The engine has three disc streams; the
// enabled CAudioStreams compete for them per category and priority.
#include "engine/sound/DisableInterrupt.h"
#include "engine/sound/EventStream.h"
#include "engine/sound/Listener.h"
#include "framework/sound/CAudioStream.h"
#include "framework/sound/CListener.h"
#include "framework/sound/CMoodControlledMusic.h"
#include "framework/sound/SoundManager.h"

#include <algorithm>
#include <vector>

// Moves streams from a candidate list through a queuing array, where their data loads, to a
// playing array, and from there back to the candidates or on to Disable. StreamUpdate drives this:
// it starts queued streams that are ready, picks the strongest audible candidate per category and
// retires playing streams that end or go out of reach. Manual-start streams are passed over by
// that selection and go through PreloadStream and StartStream instead. Retired streams wait on one
// of two deferred lists, so neither the candidate list nor Disable is touched while the arrays are
// being walked.
SoundManager::SStreamArray SoundManager::saQueuingStreams;
SoundManager::SStreamArray SoundManager::saPlayingStreams;
int SoundManager::siStreamPriorityLockLevel = SoundManager::kNoStreamPriority;
uint32_t SoundManager::suStreamPriorityLockCounter = 0;

namespace {

using StreamList = std::vector<CAudioStream*>;

// Built on first use, so a call made during static initialisation still finds a constructed list.
StreamList& streamList()
{
    static StreamList sList;
    return sList;
}
StreamList& deferredAddList()
{
    static StreamList sList;
    return sList;
}
StreamList& deferredDisableList()
{
    static StreamList sList;
    return sList;
}

bool contains(const StreamList& list, const CAudioStream* stream)
{
    return std::find(list.begin(), list.end(), stream) != list.end();
}

void erase(StreamList& list, const CAudioStream* stream)
{
    list.erase(std::remove(list.begin(), list.end(), stream), list.end());
}

void pushUnique(StreamList& list, CAudioStream* stream)
{
    if (!contains(list, stream))
        list.push_back(stream);
}

int findStream(const SoundManager::SStreamArray& array, const CAudioStream* stream)
{
    for (unsigned int i = 0; i < array.muCount; ++i)
        if (array.maTuples[i].mpStream == stream)
            return static_cast<int>(i);
    return -1;
}

bool has(const CAudioStream* stream, uint32_t flag)
{
    return (stream->muStreamFlags & flag) != 0;
}

// New entries start at -1, meaning no retry is under way. A full array takes nothing and gives no
// sign, so QueueStream checks for room first.
void append(SoundManager::SStreamArray& array, CAudioStream* stream)
{
    if (array.muCount < SoundManager::kNumStreamSlots)
        array.maTuples[array.muCount++] = {stream, -1};
}

// The array's last entry takes the place of the removed one.
void removeAt(SoundManager::SStreamArray& array, unsigned int index)
{
    // Needs a valid index. With three entries, removing index 0 moves entry 2 there and leaves
    // two, so a loop that removes must look at the same index again.
    array.maTuples[index] = array.maTuples[--array.muCount];
}

// Given up or ended: a candidate again next update, or disabled at the end of this one.
void retire(CAudioStream* stream)
{
    pushUnique(has(stream, CAudioStream::kFlagStaysRegistered) ? deferredAddList() : deferredDisableList(), stream);
}

bool categoryPaused(const CAudioStream* stream)
{
    // The range check comes first because muCategory is a plain number that may name no category;
    // such a stream counts as not paused.
    return stream->muCategory < SoundManager::kCategoryCount &&
           SoundManager::GetPauseCount(static_cast<SoundManager::ESoundCategory>(stream->muCategory)) != 0;
}

} // namespace

bool SoundManager::IsStreamCandidate(const CAudioStream* stream)
{
    return contains(streamList(), stream) || contains(deferredAddList(), stream);
}

void SoundManager::AddStream(CAudioStream* stream)
{
    if (sbIsQuiet || !stream)
        return;
    pushUnique(streamList(), stream);
}

void SoundManager::RemoveStream(CAudioStream* stream)
{
    if (!stream)
        return;
    // Stopped while still in its array, since StopStream searches the arrays to choose between
    // Stop and KillNow. In quiet mode that call does nothing, but the pointer still leaves every
    // list below.
    StopStream(stream);
    const int queued = findStream(saQueuingStreams, stream);
    if (queued >= 0)
        removeAt(saQueuingStreams, static_cast<unsigned int>(queued));
    const int playing = findStream(saPlayingStreams, stream);
    if (playing >= 0)
        removeAt(saPlayingStreams, static_cast<unsigned int>(playing));
    erase(streamList(), stream);
    erase(deferredAddList(), stream);
    erase(deferredDisableList(), stream);
}

bool SoundManager::PreloadStream(CAudioStream* stream)
{
    if (sbIsQuiet || !stream || !contains(streamList(), stream))
        return false;
    if (QueueStream(stream))
    {
        // From here the queuing array holds the stream; left among the candidates, it could be
        // picked a second time.
        erase(streamList(), stream);
        return true;
    }
    if (!has(stream, CAudioStream::kFlagStaysRegistered))
    {
        // RemoveStream also erases the stream from deferredDisableList, so the push has to come
        // after it.
        RemoveStream(stream);
        pushUnique(deferredDisableList(), stream);
    }
    return false;
}

bool SoundManager::StartStream(CAudioStream* stream)
{
    if (sbIsQuiet || !stream || categoryPaused(stream))
        return false;
    Qorv::Sound::DisableInterrupt guard;
    // Not queued, without an event and still loading all give the same false, so a caller that
    // retries has to know that the stream is queued.
    const int index = findStream(saQueuingStreams, stream);
    Qorv::Sound::EventStream* event = stream->GetSoundEvent();
    if (index < 0 || !event || event->GetStatus() != Qorv::Sound::kEventReady)
        return false;
    event->muFlags &= static_cast<uint16_t>(~Qorv::Sound::Event::kFlagHold);
    PlayStream(stream);
    removeAt(saQueuingStreams, static_cast<unsigned int>(index));
    return true;
}

void SoundManager::PlayStream(CAudioStream* stream)
{
    if (sbIsQuiet || !stream || !stream->GetSoundEvent())
        return;
    Qorv::Sound::DisableInterrupt guard;
    stream->GetSoundEvent()->Start();
    append(saPlayingStreams, stream);
}

bool SoundManager::QueueStream(CAudioStream* stream)
{
    if (sbIsQuiet || !stream || !stream->GetSoundEvent())
        return false;
    const bool manual = has(stream, CAudioStream::kFlagManualStart);
    const auto category = static_cast<ESoundCategory>(stream->muCategory);
    const uint32_t priority = stream->muPriority;
    // An automatic stream must beat its category outright: against a current priority of 4,
    // another 4 is refused and a 5 goes on. The cast keeps the comparison signed, so that priority
    // 0 beats the -1 of an empty category.
    if (!manual && GetCurrentStreamPriority(category) >= static_cast<int>(priority))
        return false;
    int playingVictim = -1;
    if (saPlayingStreams.muCount == kNumStreamSlots)
    {
        // Only when all three slots are taken may a stream of another category have to make room.
        playingVictim = FindLowestPriorityStream(saPlayingStreams);
        if (playingVictim >= 0 && priority <= saPlayingStreams.maTuples[playingVictim].mpStream->muPriority && manual)
            return false;
    }
    // The queued stream of the same category is the one to replace; the weakest of the others is
    // considered only when the queue is full.
    int queueVictim = FindStreamIndexByType(saQueuingStreams, category);
    if (queueVictim < 0 && saQueuingStreams.muCount == kNumStreamSlots)
        queueVictim = FindLowestPriorityStream(saQueuingStreams);
    if (queueVictim >= 0 && priority <= saQueuingStreams.maTuples[queueVictim].mpStream->muPriority && manual)
        return false;

    Qorv::Sound::DisableInterrupt guard;
    if (queueVictim >= 0)
    {
        CAudioStream* queued = saQueuingStreams.maTuples[queueVictim].mpStream;
        // A manual-start stream keeps its slot. Others are killed, and return to the candidates if
        // they stay registered.
        if (!has(queued, CAudioStream::kFlagManualStart))
        {
            if (queued->GetSoundEvent())
                queued->GetSoundEvent()->KillNow();
            RemoveStreamFromArray(saQueuingStreams, queueVictim, false);
        }
    }
    const int sameCategory = FindStreamIndexByType(saPlayingStreams, category);
    // The stream playing in the same category goes first, even if one in another category has a
    // lower priority.
    const int evict = sameCategory >= 0 ? sameCategory : playingVictim;
    if (evict >= 0)
    {
        CAudioStream* playing = saPlayingStreams.maTuples[evict].mpStream;
        if (!has(playing, CAudioStream::kFlagManualStart))
        {
            if (playing->GetSoundEvent())
                playing->GetSoundEvent()->KillNow();
            RemoveStreamFromArray(saPlayingStreams, evict, false);
        }
    }
    // Every slot still held by a manual-start stream: not queued, and saying so
    // lets the caller keep it as a candidate or disable it.
    if (saQueuingStreams.muCount == kNumStreamSlots)
        return false;
    append(saQueuingStreams, stream);
    // A failed preload still counts as queued. _updateQueuingStreams then tries again once per
    // update, up to 255 times, before giving the stream up. The new entry is the last one, as
    // append has just put it there.
    if (!stream->GetSoundEvent()->PreLoad())
        saQueuingStreams.maTuples[saQueuingStreams.muCount - 1].miRetry = 255;
    return true;
}

void SoundManager::StopStream(CAudioStream* stream)
{
    if (sbIsQuiet || !stream || !stream->GetSoundEvent())
        return;
    // The entry stays in its array either way. RemoveStream takes it out itself; otherwise
    // _managePlayingStreams drops a playing one once its event reports finished or free.
    if (findStream(saPlayingStreams, stream) >= 0)
        stream->GetSoundEvent()->Stop();
    else if (findStream(saQueuingStreams, stream) >= 0)
        stream->GetSoundEvent()->KillNow();
}

void SoundManager::KillCurrentStream(ESoundCategory category)
{
    if (sbIsQuiet)
        return;
    // Looks only at playing streams; one still queued in the category is left to load.
    const int index = FindStreamIndexByType(saPlayingStreams, category);
    if (index < 0)
        return;
    CAudioStream* stream = saPlayingStreams.maTuples[index].mpStream;
    removeAt(saPlayingStreams, static_cast<unsigned int>(index));
    if (stream->GetSoundEvent())
        stream->GetSoundEvent()->KillNow();
}

void SoundManager::RemoveAllStreams()
{
    streamList().clear();
    deferredAddList().clear();
    for (SStreamArray* array : {&saQueuingStreams, &saPlayingStreams})
    {
        for (unsigned int i = 0; i < array->muCount; ++i)
        {
            CAudioStream* stream = array->maTuples[i].mpStream;
            if (stream->GetSoundEvent())
                stream->GetSoundEvent()->KillNow();
            // Joining the pending list means a stream already waiting there is disabled once, not
            // twice. Streams that were only candidates are forgotten without a call to Disable.
            pushUnique(deferredDisableList(), stream);
        }
        array->muCount = 0;
    }
    StreamList disable;
    disable.swap(deferredDisableList());
    for (CAudioStream* stream : disable)
        stream->Disable();
}

void SoundManager::LockStreamPriorityLevel(unsigned int level)
{
    // Nested locks keep the highest level until the last one goes: locking 5 and then 3 leaves the
    // floor at 5, one unlock still leaves 5, and the second brings back -1.
    if (static_cast<int>(level) > siStreamPriorityLockLevel)
        siStreamPriorityLockLevel = static_cast<int>(level);
    ++suStreamPriorityLockCounter;
}

void SoundManager::UnlockStreamPriorityLevel()
{
    if (suStreamPriorityLockCounter == 0)
        return;
    if (--suStreamPriorityLockCounter == 0)
        siStreamPriorityLockLevel = kNoStreamPriority;
}

int SoundManager::GetCurrentStreamPriority(ESoundCategory category)
{
    // A queued stream answers before a playing one, so a newcomer has to beat the stream that is
    // waiting to take over the category.
    int index = FindStreamIndexByType(saQueuingStreams, category);
    if (index >= 0)
        return static_cast<int>(saQueuingStreams.maTuples[index].mpStream->muPriority);
    index = FindStreamIndexByType(saPlayingStreams, category);
    if (index >= 0)
        return static_cast<int>(saPlayingStreams.maTuples[index].mpStream->muPriority);
    return kNoStreamPriority;
}

int SoundManager::FindStreamIndexByType(const SStreamArray& array, ESoundCategory category)
{
    for (unsigned int i = 0; i < array.muCount; ++i)
        if (array.maTuples[i].mpStream->muCategory == static_cast<uint32_t>(category))
            return static_cast<int>(i);
    return -1;
}

int SoundManager::FindLowestPriorityStream(const SStreamArray& array)
{
    int found = -1;
    // Priorities of 10000 and above are never found, so -1 can come back from an array that is not
    // empty; callers test for it. On a tie the first entry wins: 4, 2, 2 gives index 1.
    uint32_t lowest = 10000;
    for (unsigned int i = 0; i < array.muCount; ++i)
    {
        if (array.maTuples[i].mpStream->muPriority < lowest)
        {
            lowest = array.maTuples[i].mpStream->muPriority;
            found = static_cast<int>(i);
        }
    }
    return found;
}

void SoundManager::RemoveStreamFromArray(SStreamArray& array, int index, bool noReadd)
{
    if (index < 0 || static_cast<unsigned int>(index) >= array.muCount)
        return;
    // The pointer is copied first because removeAt overwrites the slot.
    CAudioStream* stream = array.maTuples[index].mpStream;
    removeAt(array, static_cast<unsigned int>(index));
    if (has(stream, CAudioStream::kFlagStaysRegistered) && !noReadd)
        pushUnique(deferredAddList(), stream);
}

// Highest priority first, nulls last. Equal priorities give false both ways, which is what makes
// the insertion sort in _manageStreamList leave them in order.
bool SoundManager::_sortStreamsArray(const CAudioStream* a, const CAudioStream* b)
{
    if (!a)
        return false;
    if (!b)
        return true;
    return a->muPriority > b->muPriority;
}

bool SoundManager::_isStreamAudible(const CAudioStream* stream)
{
    // Distance matters only to a 3D stream that may fade to nothing; one with a minimum volume is
    // heard everywhere.
    if (!has(stream, CAudioStream::kFlag3D) || stream->mfMinVolume > 0.0f)
        return true;
    // Compared squared, which saves the square root. With a falloff of 10 the reach is 100, and a
    // listener offset by (6, 8, 0) gives 36 + 64 = 100, just audible.
    const float reach = stream->mfFalloffMax * stream->mfFalloffMax;
    for (CListener* listener : sapListeners)
    {
        // With no active listener, a 3D stream without a minimum volume is inaudible.
        if (!listener || !listener->GetEngineListener() || !listener->GetEngineListener()->IsActive())
            continue;
        Qorv::Vector3 position;
        listener->GetProvidedPos(position);
        const Qorv::Vector3 d = position - stream->mLocation;
        if (d.x * d.x + d.y * d.y + d.z * d.z <= reach)
            return true;
    }
    return false;
}

void SoundManager::StreamUpdate(float dt)
{
    if (sbIsQuiet)
        return;
    if (CMoodControlledMusic* mood = CMoodControlledMusic::spInstance)
        mood->Update(dt);
    // The order decides when a stream can compete again. One given up by the queue pass is merged
    // back below and competes in this same update; one evicted or retired by the later passes
    // waits for the next.
    _updateQueuingStreams();
    for (CAudioStream* stream : deferredAddList())
        pushUnique(streamList(), stream);
    deferredAddList().clear();
    _manageStreamList();
    _managePlayingStreams();
    StreamList disable;
    // Swapped into a local first, so that Disable can lead back to calls that change the deferred
    // list without disturbing this loop.
    disable.swap(deferredDisableList());
    for (CAudioStream* stream : disable)
        stream->Disable();
}

void SoundManager::_updateQueuingStreams()
{
    for (unsigned int i = 0; i < saQueuingStreams.muCount;)
    {
        // This refers to the slot itself, which removeAt fills with another entry; the stream is
        // therefore copied out and retired before the removal.
        SStreamRetryTuple& tuple = saQueuingStreams.maTuples[i];
        CAudioStream* stream = tuple.mpStream;
        Qorv::Sound::EventStream* event = stream->GetSoundEvent();
        if (tuple.miRetry > 0)
        {
            // One attempt per update. At 1 the count drops to 0 and a last preload is tried; if
            // that fails too, the stream is retired. After a success the stream starts in a later
            // update at the earliest, since the ready test is in the other branch.
            --tuple.miRetry;
            if (event && event->PreLoad())
                tuple.miRetry = -1;
            else if (tuple.miRetry <= 0)
            {
                retire(stream);
                removeAt(saQueuingStreams, i);
                continue;
            }
        }
        else if (event && !has(stream, CAudioStream::kFlagManualStart) && !categoryPaused(stream) &&
                 event->GetStatus() == Qorv::Sound::kEventReady)
        {
            PlayStream(stream);
            removeAt(saQueuingStreams, i);
            continue;
        }
        ++i;
    }
}

void SoundManager::_manageStreamList()
{
    CAudioStream* best[kCategoryCount] = {};
    StreamList& list = streamList();
    for (size_t i = 0; i < list.size();)
    {
        CAudioStream* stream = list[i];
        // These stay in the list without competing: a manual stream waits for its caller and a
        // paused one for its category. The range check also protects the index into best.
        if (has(stream, CAudioStream::kFlagManualStart) || categoryPaused(stream) ||
            stream->muCategory >= kCategoryCount)
        {
            ++i;
            continue;
        }
        bool drop = false;
        if (!_isStreamAudible(stream))
        {
            // A registered stream stays listed while out of reach, so it can compete again when a
            // listener comes near.
            if (has(stream, CAudioStream::kFlagStaysRegistered))
                StopStream(stream);
            else
                drop = true;
        }
        else if (static_cast<int>(stream->muPriority) < siStreamPriorityLockLevel)
            drop = true;
        else if (!best[stream->muCategory] || stream->muPriority > best[stream->muCategory]->muPriority)
            best[stream->muCategory] = stream;
        else
            drop = true;
        // Being dropped only means losing this round for a registered stream. With the floor at 5,
        // priority 4 is dropped and 5 competes; between equals, the one listed first keeps the
        // category.
        if (drop && !has(stream, CAudioStream::kFlagStaysRegistered))
        {
            // The erase moves the next stream to this position, so the index stays.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            pushUnique(deferredDisableList(), stream);
            continue;
        }
        ++i;
    }
    // One per category: an insertion sort keeps equal priorities in category
    // order, as a stable sort would, without the temporary buffer it allocates.
    for (int i = 1; i < kCategoryCount; ++i)
        for (int j = i; j > 0 && _sortStreamsArray(best[j], best[j - 1]); --j)
            std::swap(best[j], best[j - 1]);
    for (CAudioStream* stream : best)
    {
        if (!stream)
            continue;
        // The walk is over best, not the list, so erasing here and in RemoveStream does not upset
        // it.
        if (QueueStream(stream))
            erase(list, stream);
        else if (!has(stream, CAudioStream::kFlagStaysRegistered))
        {
            RemoveStream(stream);
            pushUnique(deferredDisableList(), stream);
        }
    }
}

void SoundManager::_managePlayingStreams()
{
    for (unsigned int i = 0; i < saPlayingStreams.muCount;)
    {
        CAudioStream* stream = saPlayingStreams.maTuples[i].mpStream;
        Qorv::Sound::EventStream* event = stream->GetSoundEvent();
        if (!event)
        {
            // Without an event there is no status to judge by, so the entry is left in place.
            ++i;
            continue;
        }
        bool done = false;
        if (has(stream, CAudioStream::kFlag3D) && stream->mfMinVolume <= 0.0f && !_isStreamAudible(stream))
        {
            StopStream(stream);
            done = true;
        }
        // Read after the possible StopStream, so it shows the event's state as that call left it.
        const Qorv::Sound::EEventStatus status = event->GetStatus();
        if (status == Qorv::Sound::kEventFinished || status == Qorv::Sound::kEventFree)
            done = true;
        // The status test keeps an event that is already paused from being paused again on every
        // update.
        if (categoryPaused(stream) && status != Qorv::Sound::kEventPaused)
            event->Pause();
        if (done)
        {
            retire(stream);
            removeAt(saPlayingStreams, i);
            continue;
        }
        ++i;
    }
}
