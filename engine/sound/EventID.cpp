/*
 * Packed id arrays whose storage and count belong to the caller; a removal keeps the order of the
 * ids that remain.
 */
#include "engine/sound/EventID.h"

namespace Qorv {
namespace Sound {

bool EventIDListAppend(EventID* list, uint16_t& count, uint16_t capacity, EventID id)
{
    if (!list || count >= capacity)
        return false;
    list[count++] = id;
    return true;
}

bool EventIDListRemove(EventID* list, uint16_t& count, EventID id)
{
    if (!list)
        return false;
    for (uint16_t i = 0; i < count; ++i)
    {
        if (list[i] != id)
            continue;
        // Taking B out of A, B, C leaves A, C, C with a count of 2.
        for (uint16_t j = i; j + 1 < count; ++j)
            list[j] = list[j + 1];
        --count;
        return true;
    }
    return false;
}

// Leaves the count to the caller.
void EventIDListClear(EventID* list, uint16_t capacity)
{
    for (uint16_t i = 0; list && i < capacity; ++i)
        list[i] = EVENT_ID_NONE;
}

} // namespace Sound
} // namespace Qorv
