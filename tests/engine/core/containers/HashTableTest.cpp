/*
 * Tests the string hash and the chained hash table built on it: bucket choice, replacement,
 * collisions, chain order and running out of entries. Tables take their entries from an allocator
 * or a fixed pool passed in by pointer, so that object is declared before the table and outlives
 * it. Walk lists values in iteration order, which is compared exactly just where a single bucket
 * makes it equal to chain order.
 */
#include "engine/core/containers/HashTable.h"
#include "engine/core/containers/HashTableEntryPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Qorv::Memory::Token sHashToken(Qorv::Memory::kTransient, "HashTableTest", Qorv::Memory::kCategoryNone, 0);

using Entry = Qorv::HashTableEntry<const char*, int>;
using Allocator = Qorv::HashTableEntryAllocator<Entry>;
using Table29 = Qorv::HashTable<const char*, int, 29>;
using Table1 = Qorv::HashTable<const char*, int, 1>;

template <class Table>
std::vector<int> Walk(const Table& table)
{
    std::vector<int> out;
    for (Qorv::HashTableIterator<Table> it(table); !it.IsDone(); it.Advance())
        out.push_back(it.GetValue());
    return out;
}

} // namespace

// Character i is multiplied by 5 to the power i: "ab" is 97 + 490 = 587 and "ba" is 98 + 485 =
// 583. The byte 0xff counts as -1, so alone it wraps to 0xFFFFFFFF, and after "a" it gives 97 - 5
// = 92.
TEST(StringHash, WeighsCharactersByPowersOfFiveAsSignedBytes)
{
    struct Case
    {
        const char* key;
        uint32_t hash;
    };
    const Case cases[] = {
        {"", 0}, {"a", 97}, {"ab", 97 + 98 * 5}, {"ba", 98 + 97 * 5}, {"\xff", 0xFFFFFFFFu}, {"a\xff", 97u - 5u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hash, Qorv::StringHash::Hash(c.key)) << c.key;
}

TEST(HashTable, TwentyNineBucketsPlaceAKeyInHashModuloTwentyNine)
{
    Allocator allocator(&sHashToken);
    Table29 table(&allocator);
    ASSERT_TRUE(table.Add("ab", 1, false));
    // 587 mod 29 is 7; a mask of 31 would give 11.
    EXPECT_EQ(7u, Table29::BucketOf("ab"));
    // Fatal on null because the next line dereferences the chain's head.
    ASSERT_NE(nullptr, table.GetChain(7));
    EXPECT_STREQ("ab", table.GetChain(7)->key);
}

TEST(HashTable, ReplaceRulesAndKeysComparedByText)
{
    Allocator allocator(&sHashToken);
    Table29 table(&allocator);
    const char* names[] = {"alpha", "beta", "gamma", "delta"};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(table.Add(names[i], i, false));
    std::string copy = "beta"; // another pointer, same text
    EXPECT_FALSE(table.Add(copy.c_str(), 10, false));
    int value = -1;
    EXPECT_TRUE(table.Find("beta", value));
    EXPECT_EQ(1, value);
    EXPECT_TRUE(table.Add("beta", 11, true));
    // Looks up all four names after the replacement, since relinking one entry must not lose
    // others sharing its chain.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(table.Find(names[i], value)) << names[i];
    EXPECT_TRUE(table.Find("beta", value));
    EXPECT_EQ(11, value);
    table.Remove("omega"); // missing: unchanged
    table.Remove("gamma");
    EXPECT_FALSE(table.Find("gamma", value));
    // Four names minus "gamma" leaves three, which also shows that replacing "beta" did not add a
    // second entry.
    EXPECT_EQ(3u, Walk(table).size());
}

// Both keys hash to 555, 70 + 485 and 65 + 490, and so share bucket 4 (555 mod 29). Only comparing
// the text can tell them apart.
TEST(HashTable, KeysOfEqualHashStayApart)
{
    // 'F' + 5 * 'a' == 'A' + 5 * 'b'
    ASSERT_EQ(Qorv::StringHash::Hash("Fa"), Qorv::StringHash::Hash("Ab"));
    Allocator allocator(&sHashToken);
    Table29 table(&allocator);
    ASSERT_TRUE(table.Add("Fa", 1, false));
    ASSERT_TRUE(table.Add("Ab", 2, false));
    EXPECT_FALSE(table.Add("Fa", 3, false));
    int value = 0;
    EXPECT_TRUE(table.Find("Fa", value));
    EXPECT_EQ(1, value);
    EXPECT_TRUE(table.Find("Ab", value));
    EXPECT_EQ(2, value);
    EXPECT_FALSE(table.Find("Ac", value));
    // Removal has to match the text too; going by hash alone could unlink "Ab" instead.
    table.Remove("Fa");
    EXPECT_FALSE(table.Find("Fa", value));
    EXPECT_TRUE(table.Find("Ab", value));
    EXPECT_EQ(2, value);
}

TEST(HashTable, ChainsReturnTheNewestOrLastReplacedEntryFirst)
{
    Allocator allocator(&sHashToken);
    // With one bucket every key lands in the same chain, so the walk shows the chain's order
    // directly.
    Table1 table(&allocator);
    EXPECT_TRUE(Walk(table).empty());
    table.Add("a", 1, false);
    table.Add("b", 2, false);
    table.Add("c", 3, false);
    EXPECT_EQ((std::vector<int>{3, 2, 1}), Walk(table));
    table.Add("a", 4, true); // moves to the front
    EXPECT_EQ((std::vector<int>{4, 3, 2}), Walk(table));
    // 3 sits in the middle of 4 3 2, so its neighbours have to be joined.
    table.Remove("c");
    EXPECT_EQ((std::vector<int>{4, 2}), Walk(table));
}

TEST(HashTable, AnEmptyEntryPoolFailsTheAddAndLeavesTheTableUnchanged)
{
    using Pool = Qorv::HashTableEntryPool<Entry, 2>;
    using PooledTable =
        Qorv::HashTable<const char*, int, 4, Qorv::BasicCompare<const char*>, Qorv::BasicHash<const char*>, Pool>;
    // Declared outside the inner block so that it is still there when the table's destructor hands
    // its entries back, and can be inspected afterwards.
    Pool pool;
    {
        PooledTable table(&pool);
        EXPECT_TRUE(table.Add("x", 1, false));
        EXPECT_TRUE(table.Add("y", 2, false));
        // Both pool entries are in use, so the add fails, and "x" and "y" stay as they were.
        EXPECT_FALSE(table.Add("z", 3, false));
        EXPECT_TRUE(table.Add("x", 5, true)); // a replace needs no entry
        int value;
        EXPECT_FALSE(table.Find("z", value));
        EXPECT_EQ(2u, Walk(table).size());
    }
    EXPECT_EQ(2u, pool.GetFreeCount()); // the destructor released both
}
