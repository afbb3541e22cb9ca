/*
 * Keeps each native registration twice: as a receiver record under its event id and as a receiver
 * entry under its data pointer. Registering adds to both chains and removing takes the match from
 * both, so the two must change together. SendEvent walks an id's records with suSendDepth raised;
 * meanwhile removals only mark records and entries and set sbSweepPending, and the outermost send
 * runs the sweep. No send walks the receiver entries, so those are freed at once. The maps are
 * made by the first registration of a receiver or callback, so lookups must cope with null maps.
 */
#include "framework/event/EventRegistry.h"

#include "engine/core/containers/BinTree.h"
#include "engine/core/memory/Memory.h"
#include "platform/Log.h"

#include <cstring>
#include <new>

namespace Qorv {

Memory::Token EventToken(Memory::kScope, "Event Sys", Memory::kCategoryNone, 0);

namespace {

// One native receiver of an event id, in the id's chain (newest first).
struct SReceiverRecord
{
    EventHandler mpHandler;
    void* mpData;
    SReceiverRecord* mpNext;
    bool mbRemoved; // removed during a send; freed when the send ends
};

// What one id owns: its records and a private copy of its callback name. Both may be empty,
// because unregistering the last receiver leaves the entry in the map.
struct SEventEntry
{
    SReceiverRecord* mpReceivers;
    char* mpCallback;
    bool mbRemoved;
};

// One registration of a data pointer, in the data's chain (newest first).
struct SReceiverEntry
{
    EventHandler mpHandler;
    uint64_t muId;
    SReceiverEntry* mpNext;
};

using EventMap = BinTree<uint64_t, SEventEntry*>;
using ReceiverMap = BinTree<void*, SReceiverEntry*>;

EventMap* spEventToReceiver = nullptr;
ReceiverMap* spReceiverMap = nullptr;
// Counts nested sends. A handler of event A that sends event B makes it 2; the end of B brings it
// to 1 without a sweep, because the walk over A still holds record pointers.
uint32_t suSendDepth = 0;
bool sbSweepPending = false;
bool sbEventSendingDisabled = false;

// Builds T with braces, so an aggregate given no arguments, such as SEventEntry, starts with null
// pointers and false flags. Gives null when the allocation fails, and callers must check for that.
template <class T, class... Args>
T* allocate(Args... args)
{
    void* raw = Memory::Malloc(sizeof(T), &EventToken, alignof(T));
    return raw ? new (raw) T{args...} : nullptr;
}

bool ensureMaps()
{
    if (!spEventToReceiver)
        spEventToReceiver = allocate<EventMap>(&EventToken);
    if (!spReceiverMap)
        spReceiverMap = allocate<ReceiverMap>(&EventToken);
    return spEventToReceiver && spReceiverMap;
}

SEventEntry* findEntry(uint64_t id)
{
    SEventEntry* entry = nullptr;
    if (spEventToReceiver)
        spEventToReceiver->Find(id, entry);
    return entry;
}

SEventEntry* findOrCreateEntry(uint64_t id)
{
    if (!ensureMaps())
        return nullptr;
    if (SEventEntry* entry = findEntry(id))
    {
        // An entry removed during a send is still in the map. Clearing its mark keeps the sweep
        // from freeing it along with the new registration; its old records carry their own marks
        // and still go.
        entry->mbRemoved = false;
        return entry;
    }
    SEventEntry* entry = allocate<SEventEntry>();
    if (!entry)
        return nullptr;
    if (!spEventToReceiver->Add(id, entry, false))
    {
        Memory::Free(entry);
        return nullptr;
    }
    return entry;
}

bool hasLiveReceivers(const SEventEntry* entry)
{
    for (const SReceiverRecord* r = entry->mpReceivers; r; r = r->mpNext)
    {
        if (!r->mbRemoved)
            return true;
    }
    return false;
}

// Takes the record out of the entry's chain, or only marks it while a send may be walking it.
void dropRecord(SEventEntry* entry, SReceiverRecord* record)
{
    if (suSendDepth > 0)
    {
        record->mbRemoved = true;
        sbSweepPending = true;
        return;
    }
    // link is the address of the pointer that leads to the record, so the head and a later record
    // are unlinked by the same assignment.
    SReceiverRecord** link = &entry->mpReceivers;
    while (*link && *link != record)
        link = &(*link)->mpNext;
    if (*link)
        *link = record->mpNext;
    Memory::Free(record);
}

// Removes the newest live record of (handler, data) from the id's chain.
void dropFirstRecord(uint64_t id, EventHandler handler, void* data)
{
    SEventEntry* entry = findEntry(id);
    if (!entry)
        return;
    for (SReceiverRecord* r = entry->mpReceivers; r; r = r->mpNext)
    {
        // Marked records are passed over. If the same pair was registered twice and the newer one
        // is already marked, a second removal has to reach the older one.
        if (!r->mbRemoved && r->mpHandler == handler && r->mpData == data)
        {
            dropRecord(entry, r);
            return;
        }
    }
}

// Removes the newest (handler, id) registration from data's chain.
void dropFirstReceiverEntry(void* data, EventHandler handler, uint64_t id)
{
    SReceiverEntry* head = nullptr;
    if (!spReceiverMap || !spReceiverMap->Find(data, head))
        return;
    // head is a local copy of the map's value, so unlinking the first entry changes only the copy.
    // The new head is therefore written back below, or the key removed once the chain is empty.
    SReceiverEntry** link = &head;
    while (*link && !((*link)->mpHandler == handler && (*link)->muId == id))
        link = &(*link)->mpNext;
    if (!*link)
        return;
    SReceiverEntry* gone = *link;
    *link = gone->mpNext;
    Memory::Free(gone);
    if (head)
        spReceiverMap->Add(data, head, true);
    else
        spReceiverMap->Remove(data);
}

void freeEntry(SEventEntry* entry)
{
    for (SReceiverRecord* r = entry->mpReceivers; r;)
    {
        SReceiverRecord* next = r->mpNext;
        Memory::Free(r);
        r = next;
    }
    Memory::Free(entry->mpCallback);
    Memory::Free(entry);
}

// Marks the entry and its records for the sweep after the outermost send; the callback goes now.
void markEntryRemoved(SEventEntry* entry)
{
    for (SReceiverRecord* r = entry->mpReceivers; r; r = r->mpNext)
        r->mbRemoved = true;
    Memory::Free(entry->mpCallback);
    entry->mpCallback = nullptr;
    entry->mbRemoved = true;
    sbSweepPending = true;
}

// Drops the whole entry, or marks it while a send may be walking it.
void dropEntry(uint64_t id, SEventEntry* entry)
{
    if (suSendDepth > 0)
    {
        markEntryRemoved(entry);
        return;
    }
    spEventToReceiver->Remove(id);
    freeEntry(entry);
}

void sweepRecords(SEventEntry* entry)
{
    SReceiverRecord** link = &entry->mpReceivers;
    while (*link)
    {
        SReceiverRecord* r = *link;
        if (r->mbRemoved)
        {
            *link = r->mpNext;
            Memory::Free(r);
        }
        else
            link = &r->mpNext;
    }
}

// After the outermost send: frees what handlers removed during it.
void sweep()
{
    sbSweepPending = false;
    if (!spEventToReceiver)
        return;
    uint32_t removedEntries = 0;
    for (BinTreeIterator<uint64_t, SEventEntry*> it(*spEventToReceiver); !it.IsDone(); it.Advance())
    {
        // This changes the chain inside the entry, not the tree, so the iterator can go on.
        sweepRecords(it.GetValue());
        removedEntries += it.GetValue()->mbRemoved ? 1 : 0;
    }
    // The tree cannot change under its iterator: take removed entries out one walk at a time.
    while (removedEntries-- > 0)
    {
        // Each walk stops right after its one removal and the next starts afresh, so three removed
        // entries take three walks.
        for (BinTreeIterator<uint64_t, SEventEntry*> it(*spEventToReceiver); !it.IsDone(); it.Advance())
        {
            if (it.GetValue()->mbRemoved)
            {
                SEventEntry* entry = it.GetValue();
                spEventToReceiver->Remove(it.GetKey());
                freeEntry(entry);
                break;
            }
        }
    }
}

char* copyName(const char* name)
{
    const unsigned long length = std::strlen(name);
    char* copy = static_cast<char*>(Memory::Malloc(length + 1, &EventToken, 1));
    if (copy)
        std::memcpy(copy, name, length + 1);
    return copy;
}

} // namespace

bool RegisterForEvent(uint64_t id, EventHandler handler, void* data)
{
    SEventEntry* entry = findOrCreateEntry(id);
    SReceiverRecord* record = entry ? allocate<SReceiverRecord>() : nullptr;
    SReceiverEntry* back = record ? allocate<SReceiverEntry>() : nullptr;
    // back is null when any of the three steps above failed, so this one test covers them all.
    // Nothing is linked yet, and only the record may need freeing.
    if (!back)
    {
        Memory::Free(record);
        Log::Error("Events", "no memory to register a receiver for event 0x%llx", static_cast<unsigned long long>(id));
        return false;
    }
    SReceiverEntry* head = nullptr;
    spReceiverMap->Find(data, head);
    *back = SReceiverEntry{handler, id, head};
    // The map comes first because this step can fail. Linking the record cannot, so a failure here
    // leaves both chains as they were.
    if (!spReceiverMap->Add(data, back, true))
    {
        Memory::Free(back);
        Memory::Free(record);
        return false;
    }
    *record = SReceiverRecord{handler, data, entry->mpReceivers, false};
    // Goes in at the head, behind any walk already running on this id: a receiver registered from
    // a handler is first called by the next send.
    entry->mpReceivers = record;
    return true;
}

void UnregisterForEvent(uint64_t id, EventHandler handler, void* data)
{
    // Both calls take the newest match, so the two chains keep the same number of registrations
    // for a triple.
    dropFirstRecord(id, handler, data);
    dropFirstReceiverEntry(data, handler, id);
}

void UnregisterAllReceiversForEvent(uint64_t id)
{
    SEventEntry* entry = findEntry(id);
    if (!entry)
        return;
    // Must run before dropEntry, since the records supply the data and handler to look up. Marked
    // records are skipped because their receiver entries went when they were marked.
    for (SReceiverRecord* r = entry->mpReceivers; r; r = r->mpNext)
    {
        if (!r->mbRemoved)
            dropFirstReceiverEntry(r->mpData, r->mpHandler, id);
    }
    dropEntry(id, entry);
}

void UnregisterAllEventsForReceiver(void* data)
{
    SReceiverEntry* head = nullptr;
    if (!spReceiverMap || !spReceiverMap->Find(data, head))
        return;
    // The key leaves the map before the chain is freed, so the map never holds a freed head; the
    // local head carries the walk.
    spReceiverMap->Remove(data);
    while (head)
    {
        SReceiverEntry* next = head->mpNext;
        dropFirstRecord(head->muId, head->mpHandler, data);
        Memory::Free(head);
        head = next;
    }
}

void SendEvent(uint64_t id, Event& event, const char** scriptCallback)
{
    // Cleared ahead of the early returns, so the caller reads null when sending is disabled or the
    // id has no entry.
    if (scriptCallback)
        *scriptCallback = nullptr;
    // Tested only on entry: a handler that disables sending blocks later sends, but the walk that
    // called it still reaches its remaining receivers.
    if (sbEventSendingDisabled)
        return;
    SEventEntry* entry = findEntry(id);
    if (!entry || entry->mbRemoved)
        return;
    ++suSendDepth;
    for (SReceiverRecord* r = entry->mpReceivers; r;)
    {
        // Records stay allocated while the depth is above zero, so next remains valid even if the
        // handler removes it; its mark is tested when its turn comes.
        SReceiverRecord* next = r->mpNext;
        if (!r->mbRemoved)
            r->mpHandler(event, r->mpData);
        r = next;
    }
    --suSendDepth;
    if (suSendDepth == 0 && sbSweepPending)
        sweep();
    // Read after the handlers: one of them may have replaced or removed the callback.
    if (scriptCallback)
        *scriptCallback = GetScriptCallback(id);
}

bool RegisterScriptCallback(uint64_t id, const char* functionName)
{
    SEventEntry* entry = findOrCreateEntry(id);
    char* copy = entry && functionName ? copyName(functionName) : nullptr;
    if (!entry || (functionName && !copy))
    {
        Log::Error("Events", "no memory for script callback \"%s\"", functionName ? functionName : "");
        return false;
    }
    // The old name is freed only after the copy succeeded. A failure thus keeps the old callback,
    // and functionName may even be the id's current name.
    Memory::Free(entry->mpCallback);
    entry->mpCallback = copy;
    return true;
}

void UnRegisterScriptCallback(uint64_t id)
{
    SEventEntry* entry = findEntry(id);
    if (!entry || entry->mbRemoved)
        return;
    Memory::Free(entry->mpCallback);
    entry->mpCallback = nullptr;
    if (!hasLiveReceivers(entry))
        dropEntry(id, entry);
}

void DisableEventSending()
{
    sbEventSendingDisabled = true;
}

void EnableEventSending()
{
    sbEventSendingDisabled = false;
}

bool IsEventSendingDisabled()
{
    return sbEventSendingDisabled;
}

void FlushEvents()
{
    if (!spEventToReceiver || !spReceiverMap)
        return;
    for (BinTreeIterator<void*, SReceiverEntry*> it(*spReceiverMap); !it.IsDone(); it.Advance())
    {
        for (SReceiverEntry* e = it.GetValue(); e;)
        {
            SReceiverEntry* next = e->mpNext;
            Memory::Free(e);
            e = next;
        }
    }
    spReceiverMap->RemoveAll();
    // A running send still holds an entry and its records, so they are only marked here. Receivers
    // it has not reached are no longer called, and the sweep empties the map of whatever was not
    // registered again.
    if (suSendDepth > 0)
    {
        for (BinTreeIterator<uint64_t, SEventEntry*> it(*spEventToReceiver); !it.IsDone(); it.Advance())
            markEntryRemoved(it.GetValue());
        return;
    }
    for (BinTreeIterator<uint64_t, SEventEntry*> it(*spEventToReceiver); !it.IsDone(); it.Advance())
        freeEntry(it.GetValue());
    spEventToReceiver->RemoveAll();
}

uint32_t GetReceiverCount(uint64_t id)
{
    const SEventEntry* entry = findEntry(id);
    uint32_t count = 0;
    // Marked records do not count: when a handler removes one of three receivers, the result is 2
    // at once, before the sweep.
    for (const SReceiverRecord* r = entry ? entry->mpReceivers : nullptr; r; r = r->mpNext)
        count += r->mbRemoved ? 0 : 1;
    return count;
}

const char* GetScriptCallback(uint64_t id)
{
    const SEventEntry* entry = findEntry(id);
    return entry && !entry->mbRemoved ? entry->mpCallback : nullptr;
}

} // namespace Qorv
