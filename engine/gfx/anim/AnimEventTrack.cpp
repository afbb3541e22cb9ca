/*
 * Reads the timed events of an animation, finds those inside a time window and passes them on by
 * type. Read shares each name through CAnimEventIdStore when a store exists and has room;
 * otherwise the event owns its copy. A leaf asks CheckForEvent for the events of a time step and
 * gives them to AnimEventManager::Trigger. For names to be shared, the store must be created
 * before tracks are read.
 */
#include "engine/gfx/anim/AnimEventTrack.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/memory/Memory.h"
#include "platform/Log.h"

#include <cstring>

namespace Qorv {

namespace {

// The reason goes to the log: the asset reader only says the record failed.
bool TrackFail(const char* what, uint32_t value)
{
    Log::Error("AnimEventTrack", "ANIM event track %s (%u)", what, value);
    return false;
}

Memory::Token sAetMemoryToken(Memory::kScope, "AnimEventTrack", Memory::kCategoryNone, 0);
Memory::Token sAnimEventIdStoreMemoryToken(Memory::kScope, "AnimEventIdStore", Memory::kCategoryNone, 0);

} // namespace

AnimEventManager::Callback AnimEventManager::sCallbackManager[3] = {};
CAnimEventIdStore* CAnimEventIdStore::spAnimEventIdStore = nullptr;

AnimEventTrack* AnimEventTrack::Create()
{
    return new AnimEventTrack();
}

AnimEventTrack::~AnimEventTrack()
{
    // Names held by the store are skipped, since other events may share them and the store frees
    // them itself.
    for (uint32_t i = 0; i < muCount; ++i)
        if (mpEvents[i].mbOwnsName)
            Memory::Free(mpEvents[i].mpName);
    Memory::Free(mpEvents);
}

// Because this is noexcept, a null result makes the new expression yield null without running the
// constructor. Create relies on that to report a lack of memory.
void* AnimEventTrack::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &sAetMemoryToken, alignof(AnimEventTrack));
}

void AnimEventTrack::operator delete(void* block)
{
    Memory::Free(block);
}

void AnimEventTrack::RemoveRef()
{
    if (--muRefCount == 0)
        delete this;
}

// Call this once on a fresh track: the capacity starts at 0 here, while events are appended at
// muCount.
bool AnimEventTrack::Read(SerialData& data)
{
    uint32_t version = 0;
    uint32_t count = 0;
    if (!data.ReadU32(version) || !data.ReadU32(count))
        return TrackFail("cut short in its header", 0);
    if (version != kVersion)
        return TrackFail("has an unknown version", version);
    if (count == 0)
        return true;
    // The array grows with the records read, so a count beyond the data
    // fails at the stream's end rather than reserving memory for it.
    uint32_t capacity = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (i == capacity)
        {
            // Starts with at most 16 events, then doubles up to the count: for 40 events the
            // capacities are 16, 32 and 40.
            capacity = capacity == 0 ? (count < 16 ? count : 16) : (capacity * 2 < count ? capacity * 2 : count);
            void* grown = Memory::Realloc(mpEvents, sizeof(AnimEvent) * capacity, &sAetMemoryToken, alignof(AnimEvent));
            if (!grown)
                return TrackFail("finds no memory for its events", count);
            mpEvents = static_cast<AnimEvent*>(grown);
        }
        AnimEvent event{0.0f, kAnimEventSound, nullptr, false};
        uint32_t type = 0;
        uint32_t length = 0;
        // A length of 0xFFFFFFFF is refused because length + 1 would wrap to 0, leaving no room
        // for the name or its terminator.
        if (!data.ReadF32(event.mfTime) || !data.ReadU32(type) || !data.ReadU32(length) || length == 0xFFFFFFFFu)
            return TrackFail("is cut short at event", i);
        // The number is kept unchecked; Trigger ignores types above kAnimEventNotify.
        event.meType = static_cast<AnimEventType>(type);
        char* name = static_cast<char*>(Memory::Malloc(length + 1, &sAetMemoryToken, 4));
        if (!name)
            return TrackFail("finds no memory for the name of event", i);
        if (length > 0 && !data.ReadBytes(name, length))
        {
            Memory::Free(name);
            return TrackFail("is cut short in the name of event", i);
        }
        name[length] = '\0';
        CAnimEventIdStore* store = CAnimEventIdStore::Instance();
        // When an equal text is already stored, the fresh copy is freed and the event takes the
        // stored pointer, so equal names compare equal by address.
        if (char* stored = store ? store->Find(name) : nullptr)
        {
            Memory::Free(name);
            event.mpName = stored;
        }
        else
        {
            event.mpName = name;
            // Without a store, or with a full one, the event keeps its own copy, and receivers
            // cannot match that name by pointer.
            event.mbOwnsName = !store || !store->Add(name);
        }
        // The count rises only once the event is complete, so after a failure the destructor sees
        // whole events only.
        mpEvents[muCount++] = event;
    }
    return true;
}

bool AnimEventTrack::CheckForEvent(float lo, float hi, AnimEventType& type, char*& name, int& iterator) const
{
    // Each remaining event is tested, so the events need not be sorted by time.
    for (int i = iterator < 0 ? 0 : iterator; i < static_cast<int>(muCount); ++i)
    {
        const AnimEvent& event = mpEvents[i];
        // Excluding lo and including hi lets adjoining windows share a bound: an event at 2.0 is
        // found in (1.0, 2.0] but not again in (2.0, 3.0].
        if (event.mfTime > lo && event.mfTime <= hi)
        {
            type = event.meType;
            name = event.mpName;
            iterator = i + 1;
            return true;
        }
    }
    return false;
}

void AnimEventManager::RegisterForType(AnimEventType type, Callback callback)
{
    // Each type has one slot, so a later registration replaces the earlier one.
    if (type <= kAnimEventNotify)
        sCallbackManager[type] = callback;
}

void AnimEventManager::UnregisterForType(AnimEventType type, Callback callback)
{
    if (type <= kAnimEventNotify && sCallbackManager[type] == callback)
        sCallbackManager[type] = nullptr;
}

void AnimEventManager::Trigger(AnimEventType type, char* name, unsigned int instanceId)
{
    if (type <= kAnimEventNotify && sCallbackManager[type])
        sCallbackManager[type](type, name, instanceId);
}

void* CAnimEventIdStore::operator new(size_t size) noexcept
{
    return Memory::Malloc(size, &sAnimEventIdStoreMemoryToken, alignof(CAnimEventIdStore));
}

void CAnimEventIdStore::operator delete(void* block)
{
    Memory::Free(block);
}

void CAnimEventIdStore::PreLoadStream()
{
    if (!spAnimEventIdStore)
        spAnimEventIdStore = new CAnimEventIdStore();
}

void CAnimEventIdStore::FlushLevel()
{
    // Interned names die with the store, so events that share them must not be used for their
    // names afterwards.
    delete spAnimEventIdStore;
    spAnimEventIdStore = nullptr;
}

CAnimEventIdStore::~CAnimEventIdStore()
{
    for (int i = miCount - 1; i >= 0; --i)
        Memory::Free(mapNames[i]);
    miCount = 0;
}

char* CAnimEventIdStore::Find(const char* text) const
{
    for (int i = miCount - 1; i >= 0; --i)
        if (std::strcmp(mapNames[i], text) == 0)
            return mapNames[i];
    return nullptr;
}

bool CAnimEventIdStore::Add(char* text)
{
    if (miCount >= miCapacity)
        return false;
    mapNames[miCount++] = text;
    return true;
}

} // namespace Qorv
