/*
 * Decides whether a new footprint may be placed, refusing one too close to a footprint that is
 * still alive. A fixed set of records holds position and time left; Update ages them, and a record
 * with no time left counts as free. Init must succeed before any footprint is accepted.
 */
#include "game/vehicles/CFootprintLimiter.h"

#include "engine/core/memory/Memory.h"

namespace {

Qorv::Memory::Token sFootprintToken(Qorv::Memory::kTransient, "CFootprintLimiter & friends",
                                    Qorv::Memory::kCategoryScopeDefault, 0);
constexpr uint32_t kFootprintAlignment = 4;
// Above any footprint's life: the first live record found is the least so far.
constexpr float kFootprintNoneLeft = 9999.0f;

} // namespace

CFootprintLimiter::~CFootprintLimiter()
{
    Qorv::Memory::Free(mpRecords);
}

void CFootprintLimiter::Init(unsigned count, float minDistance)
{
    // Init may be called again: the old records go first, and the count stays 0 until new ones
    // exist.
    Qorv::Memory::Free(mpRecords);
    mpRecords = nullptr;
    muCount = 0;
    if (count > 0)
        mpRecords =
            static_cast<SRecord*>(Qorv::Memory::Malloc(sizeof(SRecord) * count, &sFootprintToken, kFootprintAlignment));
    // Out of memory leaves no records: every footprint is then refused.
    if (mpRecords)
        muCount = count;
    // The fresh memory holds no valid records until this marks them all free.
    Clear();
    // Kept squared so that the distance test needs no square root.
    mfMinDistanceSquared = minDistance * minDistance;
}

void CFootprintLimiter::Clear()
{
    for (unsigned i = 0; i < muCount; ++i)
        mpRecords[i] = SRecord{0.0f, 0.0f, -1.0f};
}

void CFootprintLimiter::Update(float dt)
{
    for (unsigned i = 0; i < muCount; ++i)
        if (mpRecords[i].mfTimeLeft > 0.0f)
            mpRecords[i].mfTimeLeft -= dt;
}

bool CFootprintLimiter::AddOrDenyFootprint(float x, float z, float lifetime)
{
    if (muCount == 0)
        return false;
    SRecord* freeRecord = nullptr;
    SRecord* leastLeft = nullptr;
    float least = kFootprintNoneLeft;
    for (unsigned i = 0; i < muCount; ++i)
    {
        SRecord& record = mpRecords[i];
        if (record.mfTimeLeft > 0.0f)
        {
            const float dx = x - record.mfX;
            const float dz = z - record.mfZ;
            // A footprint exactly at the minimum distance is refused too. With a minimum of 2 the
            // limit is 4, so an offset of (1, 1) gives 2 and is refused.
            if (dx * dx + dz * dz <= mfMinDistanceSquared)
                return false;
            if (record.mfTimeLeft < least)
            {
                least = record.mfTimeLeft;
                leastLeft = &record;
            }
        }
        else if (!freeRecord)
            freeRecord = &record;
    }
    // Reached only after every record passed the distance test. If all are live, the one closest
    // to expiring is overwritten: of 5, 2 and 8 seconds left, the 2 goes.
    SRecord* target = freeRecord ? freeRecord : leastLeft;
    // Every live record outlasting 9999 s leaves none to give up.
    if (!target)
        return false;
    *target = SRecord{x, z, lifetime};
    return true;
}
