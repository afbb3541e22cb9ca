#pragma once
// The game's receiver of animation events. It never acts inside the
// animation update: each event is queued and, once per frame after
// rendering, plays the named sound archetype at the animated object, makes a
// fire-and-forget effect from the named effect archetype there, or passes a
// notification text to the object. Records name their object by an instance
// id from a handle table, never by its address: an object that loses its
// state machine withdraws its queued records, and a stale id finds nothing.
// Any locatable that plays animations with events (an animated object, an
// animated decoration) takes an id; notifications reach animated objects only.
#include <cstdint>
#include <vector>

#include "engine/core/containers/LinkedList.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/anim/AnimEventTrack.h"

class CAnimObject;
class CEffectArchetype;
class CLocatable;
class CSoundArchetype;

class CAnimEventHandler
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::NewToken)

    struct EventRecord
    {
        Qorv::AnimEventType meType;
        char* mpName; // in the level's event name store
        uint32_t muInstanceId;
    };

    CAnimEventHandler();
    virtual ~CAnimEventHandler();
    CAnimEventHandler(const CAnimEventHandler&) = delete;
    CAnimEventHandler& operator=(const CAnimEventHandler&) = delete;

    // Game hooks: a full load prepares the name store and makes the handler;
    // every flush drops the queue, a full flush also the handler and the store.
    static void PreLoadStream(bool fullLoad);
    static void FlushLevel(bool fullFlush);

    static bool HasInstance() { return spAnimEventHandler != nullptr; }
    static CAnimEventHandler* Instance() { return spAnimEventHandler; }

    // The callback of the three event types: queues a record on the handler.
    static void AnimEventHandler(Qorv::AnimEventType type, char* name, unsigned int instanceId);

    // Handles and frees the queued records in arrival order; after rendering.
    void ProcessEvents();
    // Withdraws every queued record of the instance.
    void InvalidateInstanceId(uint32_t id);
    unsigned int GetQueuedCount() const { return static_cast<unsigned int>(mQueue.GetCount()); }

    virtual CSoundArchetype* GetSoundArchetypeByName(const char* name);
    virtual CEffectArchetype* GetEffectArchetypeByName(const char* name);
    virtual CAnimObject* GetAnimObjectByInstanceID(uint32_t id);
    virtual void RegisterAnimHandlers();
    virtual void UnregisterAnimHandlers();

    // The handle table of animated locatables: ids are never 0 and a
    // released id is not handed out again for a long while.
    static uint32_t AcquireInstanceId(CLocatable* object);
    // Withdraws the id's queued records, when a handler exists, and frees the id.
    static void ReleaseInstanceId(uint32_t id);
    static CLocatable* LookupInstanceId(uint32_t id);

private:
    // Handled and withdrawn records are kept for the next events, up to
    // kSpareRecords: a steady stream of events (footsteps) allocates none.
    static constexpr unsigned int kSpareRecords = 32;

    EventRecord* _takeRecord();
    void _releaseRecord(EventRecord* record);
    void _clearQueue();

    Qorv::LinkedList<EventRecord> mQueue;
    EventRecord* mapSpare[kSpareRecords] = {};
    unsigned int muSpareCount = 0;
    // The queue taken whole by ProcessEvents; its capacity is kept between frames.
    std::vector<EventRecord*> mTaken;

    static CAnimEventHandler* spAnimEventHandler;
};
