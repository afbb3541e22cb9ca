/*
 * Turns events raised during animation updates into sounds, effects and notifications at a later
 * point of the frame. The static callback puts type, name pointer and id into a record on the
 * current handler's queue; ProcessEvents takes the queue, looks each id up and acts on the object
 * it finds. The handle table behind the ids belongs to no handler, so ids stay valid when a full
 * flush deletes the handler and a later load makes a new one.
 */
#include "framework/anim/CAnimEventHandler.h"

#include <vector>

#include "engine/core/math/Vector3.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/CObjectRegistry.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "platform/Log.h"

CAnimEventHandler* CAnimEventHandler::spAnimEventHandler = nullptr;

namespace {

// Slot index in the low bits, a generation above: an id outlives its object
// harmlessly, since the slot's next owner gets another generation.
constexpr uint32_t kIndexBits = 20;
// 20 bits of index and 12 of generation fill the 32-bit id: the first slot in generation 1 has the
// id 0x100001.
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1u;
constexpr uint32_t kGenerationMask = 0xFFFu;

// A null object marks a released slot, whose index then waits in FreeSlots.
struct SInstanceSlot
{
    CLocatable* mpObject = nullptr;
    uint32_t muGeneration = 1;
};

std::vector<SInstanceSlot>& Slots()
{
    static std::vector<SInstanceSlot> slots;
    return slots;
}

std::vector<uint32_t>& FreeSlots()
{
    static std::vector<uint32_t> free;
    return free;
}

// Registering and unregistering both walk this list; a type added here also needs a branch in
// ProcessEvents.
const Qorv::AnimEventType kHandledTypes[] = {Qorv::kAnimEventSound, Qorv::kAnimEventEffect, Qorv::kAnimEventNotify};

} // namespace

uint32_t CAnimEventHandler::AcquireInstanceId(CLocatable* object)
{
    std::vector<SInstanceSlot>& slots = Slots();
    std::vector<uint32_t>& free = FreeSlots();
    uint32_t index;
    if (!free.empty())
    {
        index = free.back();
        free.pop_back();
    }
    else
    {
        // Ids store index + 1, so the last index that fits is kIndexMask - 1; beyond it the caller
        // gets 0, meaning no id.
        if (slots.size() >= kIndexMask)
            return 0;
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[index].mpObject = object;
    // Index 0 with generation 0 would be id 0, the "none" id: slots are numbered from 1.
    return (slots[index].muGeneration << kIndexBits) | (index + 1u);
}

void CAnimEventHandler::ReleaseInstanceId(uint32_t id)
{
    std::vector<SInstanceSlot>& slots = Slots();
    // For low bits of 0 the subtraction wraps round, which is why they are tested before the index
    // is used.
    const uint32_t index = (id & kIndexMask) - 1u;
    // The lookup also rejects a stale id, so releasing twice cannot put a slot on the free list
    // twice.
    if ((id & kIndexMask) == 0 || index >= slots.size() || LookupInstanceId(id) == nullptr)
        return;
    if (spAnimEventHandler)
        spAnimEventHandler->InvalidateInstanceId(id);
    slots[index].mpObject = nullptr;
    // The new generation makes the old id fail its lookup. Generations run from 1 to 4095 and then
    // start at 1 again, so a slot repeats an id only after 4095 releases.
    slots[index].muGeneration = (slots[index].muGeneration + 1u) & kGenerationMask;
    if (slots[index].muGeneration == 0)
        slots[index].muGeneration = 1;
    FreeSlots().push_back(index);
}

CLocatable* CAnimEventHandler::LookupInstanceId(uint32_t id)
{
    const std::vector<SInstanceSlot>& slots = Slots();
    const uint32_t index = (id & kIndexMask) - 1u;
    if ((id & kIndexMask) == 0 || index >= slots.size())
        return nullptr;
    const SInstanceSlot& slot = slots[index];
    return slot.muGeneration == (id >> kIndexBits) ? slot.mpObject : nullptr;
}

CAnimEventHandler::CAnimEventHandler()
{
    spAnimEventHandler = this;
}

CAnimEventHandler::~CAnimEventHandler()
{
    // Clearing the queue may move records to the spares, so the spares are freed after it.
    _clearQueue();
    while (muSpareCount > 0)
        Qorv::Memory::Free(mapSpare[--muSpareCount]);
    if (spAnimEventHandler == this)
        spAnimEventHandler = nullptr;
}

void CAnimEventHandler::PreLoadStream(bool fullLoad)
{
    if (!fullLoad)
        return;
    // Runs on every full load, even when a handler already exists.
    Qorv::CAnimEventIdStore::PreLoadStream();
    if (spAnimEventHandler)
        return;
    // The constructor stores the new object in spAnimEventHandler, and FlushLevel deletes it
    // through that pointer.
    auto* handler = new CAnimEventHandler();
    if (handler)
        handler->RegisterAnimHandlers();
}

void CAnimEventHandler::FlushLevel(bool fullFlush)
{
    if (spAnimEventHandler)
        spAnimEventHandler->_clearQueue();
    if (!fullFlush)
        return;
    if (spAnimEventHandler)
    {
        // The callbacks are withdrawn before the handler goes, and the name store is flushed last
        // because queued records point into it.
        spAnimEventHandler->UnregisterAnimHandlers();
        delete spAnimEventHandler;
    }
    Qorv::CAnimEventIdStore::FlushLevel();
}

void CAnimEventHandler::RegisterAnimHandlers()
{
    for (Qorv::AnimEventType type : kHandledTypes)
        Qorv::AnimEventManager::RegisterForType(type, &CAnimEventHandler::AnimEventHandler);
}

void CAnimEventHandler::UnregisterAnimHandlers()
{
    for (Qorv::AnimEventType type : kHandledTypes)
        Qorv::AnimEventManager::UnregisterForType(type, &CAnimEventHandler::AnimEventHandler);
}

void CAnimEventHandler::AnimEventHandler(Qorv::AnimEventType type, char* name, unsigned int instanceId)
{
    CAnimEventHandler* handler = spAnimEventHandler;
    if (!handler)
        return;
    EventRecord* record = handler->_takeRecord();
    if (!record)
        return;
    record->meType = type;
    // Only the pointer is kept, so the text must outlive the queued record.
    record->mpName = name;
    record->muInstanceId = instanceId;
    if (!handler->mQueue.PushBack(record))
    {
        handler->_releaseRecord(record);
        Qorv::Log::Warning("CAnimEventHandler", "no list node for an animation event; it is dropped");
    }
}

CAnimEventHandler::EventRecord* CAnimEventHandler::_takeRecord()
{
    if (muSpareCount > 0)
        return mapSpare[--muSpareCount];
    // The memory is raw: the caller must set all three fields.
    return static_cast<EventRecord*>(
        Qorv::Memory::Malloc(sizeof(EventRecord), nullptr, Qorv::Memory::ObjectAlignment<EventRecord>()));
}

void CAnimEventHandler::_releaseRecord(EventRecord* record)
{
    // With 32 spares held, the next record is freed instead.
    if (muSpareCount < kSpareRecords)
        mapSpare[muSpareCount++] = record;
    else
        Qorv::Memory::Free(record);
}

void CAnimEventHandler::_clearQueue()
{
    using List = Qorv::LinkedList<EventRecord>;
    // The records go back first, while the nodes still lead to them.
    for (List::Node* node = mQueue.GetHead(); node; node = List::GetNext(node))
        _releaseRecord(node->data);
    mQueue.Clear();
}

void CAnimEventHandler::InvalidateInstanceId(uint32_t id)
{
    using List = Qorv::LinkedList<EventRecord>;
    for (List::Node* node = mQueue.GetHead(); node;)
    {
        // Read first, because Remove may take the current node away.
        List::Node* next = List::GetNext(node);
        if (node->data->muInstanceId == id)
        {
            EventRecord* record = node->data;
            mQueue.Remove(node);
            _releaseRecord(record);
        }
        node = next;
    }
}

CSoundArchetype* CAnimEventHandler::GetSoundArchetypeByName(const char* name)
{
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    CNamedObject* object = registry && name ? registry->GetObjectByName(name) : nullptr;
    // GetAs asks for the class, so a name that belongs to another kind of object gives null.
    return object ? static_cast<CSoundArchetype*>(object->GetAs(&CSoundArchetype::s_ClassInfo)) : nullptr;
}

CEffectArchetype* CAnimEventHandler::GetEffectArchetypeByName(const char* name)
{
    CObjectRegistry* registry = CObjectRegistry::spCurrentManager;
    CNamedObject* object = registry && name ? registry->GetObjectByName(name) : nullptr;
    return object ? static_cast<CEffectArchetype*>(object->GetAs(&CEffectArchetype::s_ClassInfo)) : nullptr;
}

CAnimObject* CAnimEventHandler::GetAnimObjectByInstanceID(uint32_t id)
{
    CLocatable* object = LookupInstanceId(id);
    return object ? static_cast<CAnimObject*>(object->GetAs(&CAnimObject::s_ClassInfo)) : nullptr;
}

void CAnimEventHandler::ProcessEvents()
{
    // Handling may queue or withdraw records (an effect made here, an object
    // destroyed): the queue is taken whole first. A handler that runs this
    // again meanwhile finds the member empty and takes into a vector of its own.
    std::vector<EventRecord*> records;
    // Borrows the vector kept from the last run to reuse its capacity.
    records.swap(mTaken);
    records.clear();
    records.reserve(static_cast<size_t>(mQueue.GetCount()));
    using List = Qorv::LinkedList<EventRecord>;
    for (List::Node* node = mQueue.GetHead(); node; node = List::GetNext(node))
        records.push_back(node->data);
    mQueue.Clear();
    for (EventRecord* record : records)
    {
        // Looked up only when the record's turn comes, so an object whose id was released while an
        // earlier record was handled is skipped.
        CLocatable* object = LookupInstanceId(record->muInstanceId);
        if (object)
        {
            Qorv::Vector3 position;
            object->GetProvidedPos(position);
            if (record->meType == Qorv::kAnimEventSound)
            {
                if (CSoundArchetype* sound = GetSoundArchetypeByName(record->mpName))
                    SoundManager::PlayFireAndForget(sound, position, 1.0f);
            }
            else if (record->meType == Qorv::kAnimEventEffect)
            {
                CEffectArchetype* archetype = GetEffectArchetypeByName(record->mpName);
                CVisual* visual = archetype ? archetype->MakeVisual() : nullptr;
                // A visual that FromVisual does not accept as an effect is destroyed below instead
                // of being left behind.
                auto* effect = CEffect::FromVisual(visual);
                if (effect)
                {
                    effect->SetPos(position);
                    effect->Enable();
                    effect->SetFireAndForget(true);
                }
                else
                    CVisual::DestroyObject(visual);
            }
            else if (record->meType == Qorv::kAnimEventNotify)
            {
                // Sounds and effects need only a position, but a notification needs a CAnimObject;
                // for other locatables it is dropped.
                if (CAnimObject* animated = GetAnimObjectByInstanceID(record->muInstanceId))
                    animated->HandleAnimNotificationEvent(record->mpName);
            }
        }
        // A full flush run by a handler deletes this handler: the record is then freed.
        if (spAnimEventHandler == this)
            _releaseRecord(record);
        else
            Qorv::Memory::Free(record);
    }
    records.clear();
    // A nested run may have left its own vector in mTaken; the one with the larger capacity is
    // kept.
    if (spAnimEventHandler == this && records.capacity() > mTaken.capacity())
        records.swap(mTaken);
}
