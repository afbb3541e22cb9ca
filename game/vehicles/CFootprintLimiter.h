#pragma once
// Thins out the mech's footprint decals: a footprint is refused while a live
// one lies within the minimum distance on the ground plane, and a full table
// gives up the record with the least time left. Records age with Update.
#include <cstdint>

class CFootprintLimiter
{
public:
    CFootprintLimiter() = default;
    ~CFootprintLimiter();
    CFootprintLimiter(const CFootprintLimiter&) = delete;
    CFootprintLimiter& operator=(const CFootprintLimiter&) = delete;

    // count records, all free; an earlier table is let go.
    void Init(unsigned count, float minDistance);
    void Clear();
    // Live records lose dt.
    void Update(float dt);
    // True when the footprint at (x, z) is taken into a record for lifetime.
    bool AddOrDenyFootprint(float x, float z, float lifetime);

    unsigned GetCount() const { return muCount; }
    // The time left of record i (0 or less: free).
    float GetTimeLeft(unsigned i) const { return i < muCount ? mpRecords[i].mfTimeLeft : -1.0f; }

private:
    struct SRecord
    {
        float mfX;
        float mfZ;
        float mfTimeLeft;
    };

    SRecord* mpRecords = nullptr;
    unsigned muCount = 0;
    float mfMinDistanceSquared = 0.0f;
};
