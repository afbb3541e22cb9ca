#pragma once
// Sound categories: groups of events whose volume and pitch the game scales
// together and which it pauses and resumes together. Every event names one
// category by index. A category lists the ids of its events; the device's
// clean-up pass visits only the lists of categories whose active bit is set
// (their list is not empty). Fixed pool, main thread only.
#include "engine/sound/EventID.h"

#include <cstdint>

namespace Qorv {
namespace Sound {

enum ECategoryStatus : uint32_t
{
    kCategoryFree = 0,
    kCategoryPlaying = 3,   // a listed event is playing or muted
    kCategoryAllocated = 4, // idle
};

constexpr uint8_t kNoCategory = 255;

class Category
{
public:
    // Pool. Count is at most 255 (the none index).
    static void InitCategories(uint16_t count, uint16_t eventsPerCategory);
    static void ResetCategories();
    static void ShutdownCategories(); // host teardown
    // Index of the first Free category, reset and Allocated; kNoCategory when none.
    static uint8_t CategoryAllocate();
    static Category* GetCategory(uint8_t index); // null out of range
    static uint16_t GetNumCategories() { return suNumCategories; }
    static uint16_t GetEventsPerCategory() { return suEventsPerCategory; }
    static bool IsActive(uint8_t index);

    void Create(uint8_t kind);
    void Destroy();
    void Reset();

    // A full list drops the id.
    void AddEvent(EventID id);
    // Keeps the order of the others; an id that is not listed changes nothing.
    void RemoveEvent(EventID id);
    void PauseAllEvents();
    void ResumeAllEvents();
    // Playing when a listed event plays or is muted, else Allocated, or Free
    // (fully reset) when the list is empty.
    void UpdateActiveStatus();
    void SetStatus(ECategoryStatus status) { meStatus = status; }

    uint8_t GetIndex() const { return muIndex; }
    uint8_t GetKind() const { return muKind; }
    ECategoryStatus GetStatus() const { return meStatus; }
    uint16_t GetEventCount() const { return muEventCount; }
    EventID GetEvent(uint16_t position) const; // EVENT_ID_NONE beyond the count

    float mfVolume = 1.0f; // scales every event of the category; the game writes it
    float mfPitch = 1.0f;

    static uint32_t svuCategoryActiveBits[8];

private:
    void _setActiveBit(bool set);

    uint8_t muIndex = 0;
    uint8_t muKind = 0;
    ECategoryStatus meStatus = kCategoryFree;
    uint16_t muEventCount = 0;
    EventID* mpEventList = nullptr; // suEventsPerCategory entries, owned by the pool

    static Category* spCategories;
    static EventID* spEventLists;
    static uint16_t suNumCategories;
    static uint16_t suEventsPerCategory;
    static bool sbInitialized;
};

} // namespace Sound
} // namespace Qorv
