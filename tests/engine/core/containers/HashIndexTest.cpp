/*
 * Compares a hash index with std::map over long random sequences, once with the default hash and
 * once with a hash that piles keys together. A further test covers zero and null, as keys and as a
 * stored value. The shared helper applies the same operation to index and map, then compares
 * counts and looks up the whole key range.
 */
#include "engine/core/containers/HashIndex.h"
#include "engine/core/math/Random.h"
#include "engine/core/memory/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace {

Qorv::Memory::Token sIndexToken(Qorv::Memory::kTransient, "HashIndexTest", Qorv::Memory::kCategoryNone, 0);

// Few homes for many keys: long probe runs that wrap around the table's end,
// so removal must shift the right entries back.
struct FewHomes
{
    // Multiples of 3 hash to 63 and the rest to 0 through 4: 9 gives 63 and 7 gives 2. That leaves
    // six distinct hashes for 700 keys.
    static uint64_t Hash(const uint64_t& key) { return key % 3 == 0 ? 63 : key % 5; }
};

// The generator is seeded inside, so both indexes passed in see the same sequence of operations.
template <class Index>
void MatchesAMapUnderRandomAddsAndRemovals(Index& index)
{
    std::map<uint64_t, int> model;
    Qorv::Random random(7);
    for (int i = 0; i < 6000; ++i)
    {
        const uint64_t key = random.urand(700);
        // 0 removes, 1 adds with replacement, and 2 or 3 add without it, so an existing key is
        // sometimes overwritten and sometimes refused.
        const unsigned int action = random.urand(4);
        if (action == 0)
        {
            index.Remove(key);
            model.erase(key);
        }
        else
        {
            const bool replace = action == 1;
            const bool fresh = model.count(key) == 0;
            EXPECT_EQ(fresh || replace, index.Add(key, i, replace)) << key;
            // The map changes just when Add should have succeeded. Storing the step number i as
            // the value exposes a refused add that overwrote anyway.
            if (fresh || replace)
                model[key] = i;
        }
    }
    EXPECT_EQ(model.size(), index.GetCount());
    int value = 0;
    for (uint64_t key = 0; key < 700; ++key)
    {
        const auto found = model.find(key);
        ASSERT_EQ(found != model.end(), index.Find(key, value)) << key;
        if (found != model.end())
            EXPECT_EQ(found->second, value) << key;
    }
}

} // namespace

TEST(HashIndex, MatchesAMapUnderRandomAddsAndRemovals)
{
    Qorv::HashIndex<uint64_t, int> spread(&sIndexToken);
    MatchesAMapUnderRandomAddsAndRemovals(spread);
    Qorv::HashIndex<uint64_t, int, FewHomes> colliding(&sIndexToken);
    MatchesAMapUnderRandomAddsAndRemovals(colliding);
}

TEST(HashIndex, KeyZeroAndNullAreKeysLikeAnyOther)
{
    Qorv::HashIndex<uint64_t, void*> ids(&sIndexToken);
    // Starts non-null so that the null read back shows Find delivered the stored value.
    void* value = &ids;
    EXPECT_FALSE(ids.Find(0, value));
    EXPECT_TRUE(ids.Add(0, nullptr, false));
    EXPECT_TRUE(ids.Find(0, value));
    EXPECT_EQ(nullptr, value);

    Qorv::HashIndex<void*, int> objects(&sIndexToken);
    int number = 0;
    // A null key must be found and removed like another, so an empty slot cannot be recognised by
    // its key being null.
    EXPECT_TRUE(objects.Add(nullptr, 4, false));
    EXPECT_TRUE(objects.Find(nullptr, number));
    EXPECT_EQ(4, number);
    objects.Remove(nullptr);
    EXPECT_FALSE(objects.Find(nullptr, number));
    EXPECT_EQ(0u, objects.GetCount());

    objects.RemoveAll();
    EXPECT_TRUE(objects.Add(&number, 1, false)) << "usable again after RemoveAll";
}
