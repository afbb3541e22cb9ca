/*
 * Keeps a fixed pool of sound categories, each holding a list of event ids, a status, a volume and
 * a pitch. InitCategories allocates one block of ids and gives each category an equal slice of it.
 * Adding and removing events keeps a shared bit array in step, so IsActive can answer without
 * visiting the category. Events are held by id and looked up at each use, so an id that no longer
 * finds an event is skipped.
 */
#include "engine/sound/Category.h"

#include "engine/sound/Event.h"
#include "engine/sound/SoundPool.h"
#include "platform/Log.h"

namespace Qorv {
namespace Sound {

// One bit per index: 8 words of 32 cover all 256 values of a uint8_t, so IsActive needs no range
// check. Index 37 is bit 5 of word 1.
uint32_t Category::svuCategoryActiveBits[8] = {};
Category* Category::spCategories = nullptr;
EventID* Category::spEventLists = nullptr;
uint16_t Category::suNumCategories = 0;
uint16_t Category::suEventsPerCategory = 0;
bool Category::sbInitialized = false;

void Category::InitCategories(uint16_t count, uint16_t eventsPerCategory)
{
    ShutdownCategories();
    // Indexes must stay below kNoCategory, which CategoryAllocate returns when no category is
    // free.
    if (count > kNoCategory)
    {
        Log::Error("sound", "Category::InitCategories: %u categories, at most %u", count, kNoCategory);
        count = kNoCategory;
    }
    spCategories = BuildPool<Category>(count);
    spEventLists = BuildIdLists(count, eventsPerCategory);
    // Missing event lists are an error only when both counts are nonzero; otherwise there are no
    // ids to store.
    if (!spCategories || (count && eventsPerCategory && !spEventLists))
    {
        Log::Error("sound", "Category::InitCategories: no memory for %u categories", count);
        ShutdownCategories();
        return;
    }
    suNumCategories = count;
    suEventsPerCategory = eventsPerCategory;
    // With 16 events per category, category 3 owns entries 48 to 63.
    for (uint16_t i = 0; i < count; ++i)
        spCategories[i].mpEventList = spEventLists ? spEventLists + uint32_t(i) * eventsPerCategory : nullptr;
    // Needs the counts and list pointers set above, since it walks the categories and clears each
    // list.
    ResetCategories();
    sbInitialized = true;
}

void Category::ResetCategories()
{
    for (uint16_t i = 0; i < suNumCategories; ++i)
    {
        // The index comes first, because Reset clears the active bit that belongs to it.
        spCategories[i].muIndex = uint8_t(i);
        spCategories[i].Reset();
    }
}

void Category::ShutdownCategories()
{
    ReleasePool(spCategories, suNumCategories);
    Memory::Free(spEventLists);
    spEventLists = nullptr;
    suNumCategories = 0;
    suEventsPerCategory = 0;
    for (uint32_t& word : svuCategoryActiveBits)
        word = 0;
    sbInitialized = false;
}

uint8_t Category::CategoryAllocate()
{
    for (uint16_t i = 0; i < suNumCategories; ++i)
    {
        Category& category = spCategories[i];
        if (category.meStatus != kCategoryFree)
            continue;
        category.Reset();
        // Must follow Reset, which sets the status to free.
        category.meStatus = kCategoryAllocated;
        return uint8_t(i);
    }
    return kNoCategory;
}

Category* Category::GetCategory(uint8_t index)
{
    return index < suNumCategories ? &spCategories[index] : nullptr;
}

bool Category::IsActive(uint8_t index)
{
    return (svuCategoryActiveBits[index / 32] & (1u << (index % 32))) != 0;
}

void Category::Create(uint8_t kind)
{
    muKind = kind;
    meStatus = kCategoryAllocated;
    // Empties the list without touching its entries; the readers stop at this count.
    muEventCount = 0;
    _setActiveBit(false);
    mfVolume = 1.0f;
    mfPitch = 1.0f;
}

void Category::Destroy()
{
    meStatus = kCategoryFree;
    Reset();
}

void Category::Reset()
{
    muKind = 0;
    meStatus = kCategoryFree;
    muEventCount = 0;
    EventIDListClear(mpEventList, suEventsPerCategory);
    mfVolume = 1.0f;
    mfPitch = 1.0f;
    _setActiveBit(false);
}

void Category::AddEvent(EventID id)
{
    // A failed append leaves the active bit as it was.
    if (EventIDListAppend(mpEventList, muEventCount, suEventsPerCategory, id))
        _setActiveBit(true);
}

void Category::RemoveEvent(EventID id)
{
    if (EventIDListRemove(mpEventList, muEventCount, id) && muEventCount == 0)
        _setActiveBit(false);
}

void Category::PauseAllEvents()
{
    for (uint16_t i = 0; i < muEventCount; ++i)
    {
        if (Event* event = Event::GetEvent(mpEventList[i]))
            event->Pause();
    }
}

void Category::ResumeAllEvents()
{
    for (uint16_t i = 0; i < muEventCount; ++i)
    {
        if (Event* event = Event::GetEvent(mpEventList[i]))
            event->Resume();
    }
}

void Category::UpdateActiveStatus()
{
    for (uint16_t i = 0; i < muEventCount; ++i)
    {
        if (mpEventList[i] == EVENT_ID_NONE)
            continue;
        Event* event = Event::GetEvent(mpEventList[i]);
        // One playing or muted event is enough to make the category playing, so the search stops
        // there.
        if (event && (event->GetStatus() == kEventPlaying || event->GetStatus() == kEventMuted))
        {
            meStatus = kCategoryPlaying;
            return;
        }
    }
    // Events that are all silent for now keep the category allocated. With none left, Reset frees
    // the slot for CategoryAllocate and drops the kind, volume and pitch.
    if (muEventCount != 0)
        meStatus = kCategoryAllocated;
    else
        Reset();
}

EventID Category::GetEvent(uint16_t position) const
{
    return position < muEventCount ? mpEventList[position] : EVENT_ID_NONE;
}

void Category::_setActiveBit(bool set)
{
    const uint32_t bit = 1u << (muIndex % 32);
    if (set)
        svuCategoryActiveBits[muIndex / 32] |= bit;
    else
        svuCategoryActiveBits[muIndex / 32] &= ~bit;
}

} // namespace Sound
} // namespace Qorv
