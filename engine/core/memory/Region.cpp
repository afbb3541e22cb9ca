#include "engine/core/memory/Region.h"

#include <cstring>

namespace Qorv {
namespace Memory {

Region* Region::spFirstRegion = nullptr;
uint32_t Region::suNumRegions = 0;

namespace {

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
    ++suNumRegions;
}

Region* Region::FindRegionFromMem(const void* address)
{
    const uint8_t* p = static_cast<const uint8_t*>(address);
    for (Region* region = spFirstRegion; region; region = region->mpNext)
    {
        const uint8_t* start = reinterpret_cast<const uint8_t*>(region);
        if (p >= start && p < start + region->muSize)
            return region;
    }
    return nullptr;
}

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
