#include "engine/core/memory/Region.h"

#include <cstring>

namespace Qorv {
namespace Memory {

Region* Region::spFirstRegion = nullptr;
uint32_t Region::suNumRegions = 0;

namespace {

// Address lookup: the address space is cut into 64 MiB spans and each span
// that regions touch gets a row of 1,024 granules of 64 KiB. A granule holds
// 1 + the list index of the one region in it, kShared when several regions
// meet there (searched in the list), or 0 for none.
constexpr uint32_t kGranuleShift = 16;
constexpr uint32_t kSpanShift = 26;
constexpr uint32_t kGranulesPerSpan = 1u << (kSpanShift - kGranuleShift);
constexpr uint32_t kMaxSpans = 32; // a power of two
constexpr uint8_t kShared = 0xFF;
constexpr uint32_t kMaxIndexed = kShared - 1;

struct Span
{
    uintptr_t key; // address >> kSpanShift, plus 1; 0 is an empty slot
    uint8_t granules[kGranulesPerSpan];
};

Span saSpans[kMaxSpans];
Region* spaIndexed[kMaxIndexed];
// Set when a region did not fit in the table; lookups then fall back to the list.
bool sbUnindexed;

uint32_t SpanSlot(uintptr_t key)
{
    return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 59) & (kMaxSpans - 1);
}

Span* FindSpan(uintptr_t key, bool create)
{
    for (uint32_t probe = 0, slot = SpanSlot(key); probe < kMaxSpans; ++probe, slot = (slot + 1) & (kMaxSpans - 1))
    {
        Span& span = saSpans[slot];
        if (span.key == key + 1)
            return &span;
        if (span.key == 0)
        {
            if (!create)
                return nullptr;
            span.key = key + 1;
            return &span;
        }
    }
    return nullptr;
}

bool IndexRegion(uint32_t index, uintptr_t start, uintptr_t end)
{
    if (index >= kMaxIndexed)
        return false;
    for (uintptr_t granule = start >> kGranuleShift; granule <= (end - 1) >> kGranuleShift; ++granule)
    {
        Span* span = FindSpan(granule >> (kSpanShift - kGranuleShift), true);
        if (!span)
            return false;
        uint8_t& cell = span->granules[granule & (kGranulesPerSpan - 1)];
        cell = cell == 0 ? uint8_t(index + 1) : kShared;
    }
    return true;
}

Region* SearchList(Region* first, const uint8_t* p);

void CopyText(char* destination, const char* source, uint32_t capacity)
{
    destination[0] = '\0';
    if (source)
    {
        std::strncpy(destination, source, capacity - 1);
        destination[capacity - 1] = '\0';
    }
}

} // namespace

void Region::Init(unsigned int size, unsigned int alignment, MemPoolEntry*, unsigned int flags, const char* name,
                  const char* description)
{
    muFlags = flags;
    muSize = size;
    muAlignment = alignment;
    CopyText(macName, name, kNameLength);
    CopyText(macDescription, description, kDescriptionLength);
}

void Region::AddRegion(Region* region)
{
    region->mpNext = nullptr;
    region->muIndex = suNumRegions;
    Region** link = &spFirstRegion;
    while (*link)
        link = &(*link)->mpNext;
    *link = region;
    const uintptr_t start = reinterpret_cast<uintptr_t>(region);
    if (region->muSize != 0)
    {
        if (region->muIndex < kMaxIndexed)
            spaIndexed[region->muIndex] = region;
        if (!IndexRegion(region->muIndex, start, start + region->muSize))
            sbUnindexed = true;
    }
    ++suNumRegions;
}

Region* Region::FindRegionFromMem(const void* address)
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(address);
    if (!sbUnindexed)
    {
        const Span* span = FindSpan(p >> kSpanShift, false);
        if (!span)
            return nullptr;
        const uint8_t cell = span->granules[(p >> kGranuleShift) & (kGranulesPerSpan - 1)];
        if (cell == 0)
            return nullptr;
        if (cell != kShared)
        {
            Region* region = spaIndexed[cell - 1];
            const uintptr_t start = reinterpret_cast<uintptr_t>(region);
            return p >= start && p - start < region->muSize ? region : nullptr;
        }
    }
    return SearchList(spFirstRegion, reinterpret_cast<const uint8_t*>(address));
}

namespace {

Region* SearchList(Region* first, const uint8_t* p)
{
    for (Region* region = first; region; region = region->GetNext())
    {
        const uint8_t* start = reinterpret_cast<const uint8_t*>(region);
        if (p >= start && p < start + region->GetSize())
            return region;
    }
    return nullptr;
}

} // namespace

void Region::PrintAllRegionSummary()
{
    for (Region* region = spFirstRegion; region; region = region->mpNext)
    {
        region->PrintUsedBlocksSummary();
        region->PrintPoolsSummary();
    }
}

} // namespace Memory
} // namespace Qorv
