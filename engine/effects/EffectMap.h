#pragma once
// Finds live effect instances by id: 150 buckets of 4 slots, the bucket being
// id mod 150. Ids count up from 1 and skip 0 when they wrap, so the id of a
// removed instance finds nothing until the counter comes round again.
#include <cstdint>

namespace Qorv {

class EffectInstance;

class EffectMap
{
public:
    static constexpr unsigned int kBucketCount = 150;
    static constexpr unsigned int kSlotsPerBucket = 4;

    EffectMap() = default;
    EffectMap(const EffectMap&) = delete;
    EffectMap& operator=(const EffectMap&) = delete;

    // Maps the instance under a new id and returns it; 0 when no id was had in 150 tries.
    uint32_t Add(EffectInstance* instance);
    void Remove(uint32_t id);
    // The instance of the id, or null.
    EffectInstance* GetEffectInstance(uint32_t id) const;

    uint32_t GetNextId() const { return muNextId; }
    void SetNextId(uint32_t id) { muNextId = id == 0 ? 1 : id; } // lets tests reach the wrap

private:
    struct SSlot
    {
        uint32_t muId = 0; // 0: empty
        EffectInstance* mpInstance = nullptr;
    };

    SSlot maSlots[kBucketCount][kSlotsPerBucket];
    uint32_t muNextId = 1;
};

} // namespace Qorv
