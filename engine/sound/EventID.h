#pragma once
// Names a pooled sound event: bit 31 set for a stream event, clear for an SFX
// event; bits 16 to 30 the index in that pool. The low 16 bits are carried but
// never compared.
#include <cstdint>

namespace Qorv {
namespace Sound {

struct EventID
{
    static constexpr uint32_t kStreamBit = 0x80000000u;
    static constexpr uint32_t kCompareMask = 0xFFFF0000u;
    static constexpr uint16_t kMaxIndex = 0x7FFF;

    uint32_t muValue;

    static constexpr EventID Make(bool stream, uint16_t index)
    {
        return EventID{(stream ? kStreamBit : 0u) | (uint32_t(index & kMaxIndex) << 16)};
    }

    bool IsStream() const { return (muValue & kStreamBit) != 0; }
    uint16_t GetIndex() const { return uint16_t((muValue >> 16) & kMaxIndex); }

    bool operator==(EventID o) const { return (muValue & kCompareMask) == (o.muValue & kCompareMask); }
    bool operator!=(EventID o) const { return !(*this == o); }
};

// An SFX id with index 0x7FFF.
constexpr EventID EVENT_ID_NONE{0x7FFF0000u};

// Id lists of categories and emitters: only the first count entries mean
// anything. Append drops the id (false) when the list holds capacity entries.
// Remove takes out the first equal entry, moving the later ones down one place
// (the slot behind the new end keeps its old value); false when none is equal.
bool EventIDListAppend(EventID* list, uint16_t& count, uint16_t capacity, EventID id);
bool EventIDListRemove(EventID* list, uint16_t& count, EventID id);
void EventIDListClear(EventID* list, uint16_t capacity);

} // namespace Sound
} // namespace Qorv
